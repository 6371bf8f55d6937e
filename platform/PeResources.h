#pragma once
// Our resource service: reads and rewrites the resources of an executable the
// way the Windows resource functions do (load as data file, find, enumerate
// languages, begin / update / end update).
//
// Two kinds of executable carry resources:
//  - PE images (32- and 64-bit): the resource section is parsed and, on commit,
//    rebuilt from the resource records; the headers are fixed up.
//  - Our Linux player: an ELF program has no resource section, so the build
//    appends a resource block at the end of the player image (layout below).
//
// Resource block layout (all integers little-endian):
//
//   offset 0       resource tree, in the PE resource directory encoding
//                  (directory tables, entries, name strings, data entries,
//                  data); every data entry's address is an offset from the
//                  first byte of the block
//   ...            zero padding to a multiple of 8
//   L - 16         Int64 L: length of the whole block, footer included
//   L - 8          8 bytes kBlockMagic
//
// The block is the last thing in the player image. In a bare player it ends the
// file; in an output executable the image ends where the PDF section begins.
//
// Failures set a Windows error code (lastError()), so messages read the same
// as on Windows.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ff::platform {

// ---- Error codes ------------------------------------------------------------
namespace winerr {
constexpr uint32_t kFileNotFound = 2;
constexpr uint32_t kAccessDenied = 5;
constexpr uint32_t kNotEnoughMemory = 8;
constexpr uint32_t kInvalidData = 13;
constexpr uint32_t kWriteFault = 29;
constexpr uint32_t kReadFault = 30;
constexpr uint32_t kSharingViolation = 32;
constexpr uint32_t kNotSupported = 50;
constexpr uint32_t kInvalidParameter = 87;
constexpr uint32_t kBadExeFormat = 193;
constexpr uint32_t kResourceDataNotFound = 1812;
constexpr uint32_t kResourceTypeNotFound = 1813;
constexpr uint32_t kResourceNameNotFound = 1814;
constexpr uint32_t kResourceLangNotFound = 1815;
} // namespace winerr

// The calling thread's last error code.
uint32_t lastError();
void setLastError(uint32_t code);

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

// ---- Appended resource block -------------------------------------------------
constexpr char kBlockMagic[8] = {'Z', 'F', 'F', 'R', 'S', 'R', 'C', '1'};
constexpr size_t kBlockFooterSize = 16;

std::vector<uint8_t> buildResourceBlock(const ResourceTable& table);
// The length of the block that ends at imageEnd, or nullopt when none does.
std::optional<uint64_t> resourceBlockLength(const uint8_t* image, size_t imageEnd);
// Reads the block that ends at imageEnd of the file (imageEnd < 0: the file's
// end) without reading the rest of the file.
bool readResourceBlock(const std::string& path, int64_t imageEnd, ResourceTable& out);

// ---- Executable images --------------------------------------------------------
// One executable's bytes with its resources parsed.
class ExecutableImage {
public:
    enum class Kind { Pe, ResourceBlock };

    // False (with an error code) when the bytes are neither a PE image nor an
    // image ending with a resource block, or the resources are malformed.
    bool parse(std::vector<uint8_t> bytes);
    Kind kind() const { return m_kind; }
    const ResourceTable& resources() const { return m_table; }
    const std::vector<uint8_t>& bytes() const { return m_bytes; }
    // The whole file with the given resources in place of the old ones. Every
    // other byte keeps its meaning: for PE images only the resource section,
    // sections moved behind it, and the size, directory and checksum fields of
    // the headers change.
    bool rebuild(const ResourceTable& table, std::vector<uint8_t>& out) const;

private:
    struct Section {
        uint32_t virtualSize, virtualAddress, rawSize, rawPointer;
    };
    bool parsePe();
    bool rebuildPe(const ResourceTable& table, std::vector<uint8_t>& out) const;

    Kind m_kind = Kind::Pe;
    std::vector<uint8_t> m_bytes;
    ResourceTable m_table;
    // PE layout
    size_t m_optHeader = 0, m_sectionTable = 0, m_dataDirs = 0;
    uint32_t m_dataDirCount = 0;
    bool m_pe32Plus = false;
    std::vector<Section> m_sections;
    int m_rsrcSection = -1; // -1: none
    // Block layout
    size_t m_blockStart = 0;
};

// ---- The Windows-style service -------------------------------------------------
// LoadLibraryEx(..., LOAD_LIBRARY_AS_DATAFILE): the resources of a file, read
// once; no code runs.
class ResourceModule {
public:
    bool load(const std::string& path);
    bool isLoaded() const { return m_loaded; }
    const ResourceTable& resources() const { return m_image.resources(); }
    // FindResource: the resource in the neutral language, else US English,
    // else the first language listed. nullptr with 1813 / 1814 when missing.
    const ResourceRecord* find(const ResId& type, const ResId& name) const;
    // EnumResourceLanguages: calls back with each language in directory order
    // until the callback returns false. False with 1813 / 1814 when the
    // resource does not exist.
    bool enumLanguages(const ResId& type, const ResId& name,
                       const std::function<bool(uint16_t language)>& callback) const;

private:
    ExecutableImage m_image;
    bool m_loaded = false;
};

// BeginUpdateResource / UpdateResource / EndUpdateResource. The pending update
// is discarded unless commit() succeeds; the file stays untouched until then.
class ResourceUpdate {
public:
    ResourceUpdate() = default;
    ~ResourceUpdate() { discard(); }
    ResourceUpdate(const ResourceUpdate&) = delete;
    ResourceUpdate& operator=(const ResourceUpdate&) = delete;

    // Reads the file; deleteExisting starts from an empty resource table.
    bool begin(const std::string& path, bool deleteExisting = false);
    bool isActive() const { return m_active; }
    // Adds or replaces a resource; no data (nullptr, 0) deletes it. Deleting a
    // resource that does not exist changes nothing and succeeds.
    bool update(const ResId& type, const ResId& name, uint16_t language, const void* data, size_t size);
    // Writes the rebuilt file (through a temporary file in the same folder that
    // replaces it, keeping its permissions). On failure the file is unchanged.
    bool commit();
    void discard();
    const ResourceTable& pending() const { return m_table; }

private:
    std::string m_path;
    ExecutableImage m_image;
    ResourceTable m_table;
    bool m_active = false;
};

// Whole-file helpers.
bool readWholeFile(const std::string& path, std::vector<uint8_t>& out);

// Removes a resource block at the end of the file, if any, and appends a new
// block holding the table (the build uses this on the player).
bool writeResourceBlock(const std::string& path, const ResourceTable& table);

} // namespace ff::platform
