#pragma once
// Resources as plain records (type, name or id, language, bytes) and the PE
// resource directory encoding that stores them: parsed with every range
// checked, and rebuilt from the records.
#include "platform/WinError.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ff::platform {

// ---- Resource records -------------------------------------------------------
constexpr uint16_t RT_ICON = 3;
constexpr uint16_t RT_RCDATA = 10;
constexpr uint16_t RT_GROUP_ICON = 14;
constexpr uint16_t kLangNeutral = 0;
constexpr uint16_t kLangEnglishUS = 1033;

// A resource type or name: a number or a string. Strings compare ignoring the
// case of ASCII letters, as the Windows lookup does.
struct ResId {
    bool isName = false;
    uint16_t id = 0;
    std::u16string name;

    static ResId number(uint16_t n) { return ResId{false, n, {}}; }
    static ResId named(std::u16string s) { return ResId{true, 0, std::move(s)}; }
    static ResId named(const char* ascii);
    bool operator==(const ResId& o) const;
    // Order of the directory encoding: names first (by upper-case code units),
    // then numbers ascending.
    bool operator<(const ResId& o) const;
};

struct ResourceRecord {
    ResId type;
    ResId name;
    uint16_t language = 0;
    uint32_t codePage = 0;
    std::vector<uint8_t> data;
};

class ResourceTable {
public:
    std::vector<ResourceRecord> records; // in directory order after normalize()

    const ResourceRecord* find(const ResId& type, const ResId& name, uint16_t language) const;
    bool hasType(const ResId& type) const;
    // The languages of (type, name) in directory order.
    std::vector<uint16_t> languages(const ResId& type, const ResId& name) const;
    // Adds or replaces.
    void set(const ResId& type, const ResId& name, uint16_t language, std::vector<uint8_t> data);
    // True when something was removed.
    bool remove(const ResId& type, const ResId& name, uint16_t language);
    // Sorts into directory order.
    void normalize();
};

// ---- Tree encoding ----------------------------------------------------------
// Resolves a data entry's address to bytes; false when it lies outside the image.
using DataResolver = std::function<bool(uint32_t address, uint32_t size, std::vector<uint8_t>& out)>;

// Parses a resource tree that starts at tree[0]. Every table, entry, string and
// data range is bounds-checked; tables nest exactly type / name / language, and
// no table or data entry may be reached twice. False (with an error code) on
// anything malformed.
bool parseResourceTree(const uint8_t* tree, size_t size, const DataResolver& resolve, ResourceTable& out);
// Encodes the table; data entry addresses are baseAddress + offset in the tree.
std::vector<uint8_t> buildResourceTree(const ResourceTable& table, uint32_t baseAddress);

} // namespace ff::platform
