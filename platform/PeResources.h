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
//
// The code is split by concern: WinError (error codes), ResourceTree (records
// and the directory encoding), ResourceBlock (the appended block), and here the
// PE images and the Windows-style service.
#include "platform/ResourceBlock.h"
#include "platform/ResourceTree.h"
#include "platform/WinError.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ff::platform {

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

} // namespace ff::platform
