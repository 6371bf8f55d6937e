/*
 * Reads and writes resource trees, either in the resource section of a PE executable or in a block
 * appended to any other file and marked by a footer. parseResourceTree walks the three table
 * levels (type, name, language) through a bounds-checked View and hands each data entry's address
 * to a resolver that maps it to bytes for its container; buildResourceTree lays a ResourceTable
 * out again in sorted order. ExecutableImage picks the container by a leading MZ and rebuilds the
 * file around a new table. ResourceModule answers lookups on a loaded file, and ResourceUpdate
 * gathers changes between begin and commit, then writes a temporary file that replaces the
 * original. Failures leave a Windows-style code in a per-thread value that lastError returns.
 */
#include "platform/PeResources.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace ff::platform {

namespace {
// Per thread, so a failure on one thread does not overwrite the code another thread reads.
thread_local uint32_t t_lastError = 0;

// Stores the code and returns false, so callers can fail in one statement.
bool failWith(uint32_t code)
{
    t_lastError = code;
    return false;
}

// Any errno not listed is reported as a read fault.
uint32_t errnoToWin(int e)
{
    switch (e) {
    case ENOENT:
    case ENOTDIR:
        return winerr::kFileNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
        return winerr::kAccessDenied;
    case ETXTBSY:
    case EBUSY:
        return winerr::kSharingViolation;
    case ENOMEM:
        return winerr::kNotEnoughMemory;
    default:
        return winerr::kReadFault;
    }
}

// Every field of a file is read through here: offset and width are checked in
// 64-bit arithmetic against the buffer.
class View {
public:
    View(const uint8_t* p, size_t n) : m_p(p), m_n(n) {}
    size_t size() const { return m_n; }
    const uint8_t* data() const { return m_p; }
    // Written as len <= n - off after off <= n, so nothing can overflow: off 10 with len 2^64 - 1
    // on a 16-byte buffer fails instead of wrapping.
    bool has(uint64_t off, uint64_t len) const { return off <= m_n && len <= m_n - off; }
    bool u16(uint64_t off, uint16_t& v) const
    {
        if (!has(off, 2))
            return false;
        v = uint16_t(m_p[off] | (m_p[off + 1] << 8));
        return true;
    }
    bool u32(uint64_t off, uint32_t& v) const
    {
        if (!has(off, 4))
            return false;
        v = uint32_t(m_p[off]) | uint32_t(m_p[off + 1]) << 8 | uint32_t(m_p[off + 2]) << 16 |
            uint32_t(m_p[off + 3]) << 24;
        return true;
    }
    // Little-endian: the low word is at off and the high word at off + 4.
    bool u64(uint64_t off, uint64_t& v) const
    {
        uint32_t lo, hi;
        if (!u32(off, lo) || !u32(off + 4, hi))
            return false;
        v = uint64_t(hi) << 32 | lo;
        return true;
    }

private:
    const uint8_t* m_p;
    size_t m_n;
};

// These write into bytes already present; callers size the buffer first.
void put16(std::vector<uint8_t>& b, size_t off, uint16_t v)
{
    b[off] = uint8_t(v);
    b[off + 1] = uint8_t(v >> 8);
}
void put32(std::vector<uint8_t>& b, size_t off, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[off + i] = uint8_t(v >> (8 * i));
}
void put64(std::vector<uint8_t>& b, size_t off, uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        b[off + i] = uint8_t(v >> (8 * i));
}

// Rounds up to a multiple of a, e.g. 13 to 16 for a = 8; a must not be zero.
uint64_t alignUp(uint64_t v, uint64_t a) { return (v + a - 1) / a * a; }

// Only ASCII letters are folded, so names compare case-insensitively in ASCII alone.
char16_t upper(char16_t c) { return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c; }

int compareNames(const std::u16string& a, const std::u16string& b)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const char16_t x = upper(a[i]), y = upper(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    // A name that is a prefix of the other sorts first: "AB" before "abc".
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool writeFileReplacing(const std::string& path, const std::vector<uint8_t>& bytes)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return failWith(errnoToWin(errno));
    // A short name of fixed length beside the file, whatever the file's own length.
    const size_t slash = path.rfind('/');
    std::string tmp = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + ".ffresXXXXXX";
    // mkstemp fills in the XXXXXX in place; the file lies in the same folder as the target, so the
    // later rename stays within one file system.
    const int fd = ::mkstemp(tmp.data());
    if (fd < 0)
        return failWith(errnoToWin(errno));
    bool ok = true;
    size_t done = 0;
    while (ok && done < bytes.size()) {
        const ssize_t w = ::write(fd, bytes.data() + done, bytes.size() - done);
        // An interrupted write is retried; a write of zero bytes ends the loop as a failure.
        if (w < 0 && errno == EINTR)
            continue;
        ok = w > 0;
        if (ok)
            done += size_t(w);
    }
    // The new file takes the original's permission bits, since mkstemp creates it with owner-only
    // access.
    ok = ok && ::fchmod(fd, st.st_mode & 07777) == 0;
    // The descriptor is closed even after a failed write, and a failed close also fails the whole
    // write.
    ok = ::close(fd) == 0 && ok;
    if (ok && ::rename(tmp.c_str(), path.c_str()) == 0)
        return true;
    // errno is kept before unlink can change it; a full disk is reported as a write fault.
    const int e = errno;
    ::unlink(tmp.c_str());
    return failWith(e == ENOSPC ? winerr::kWriteFault : errnoToWin(e));
}

// Total resource bytes a tree may yield: bounds memory use when data entries
// of a damaged file overlap.
uint64_t dataLimit(size_t fileSize) { return std::max<uint64_t>(uint64_t(16) << 20, uint64_t(fileSize) * 8); }

// One recursive walk over a tree: depth 0 is the type table, 1 the name tables, 2 the language
// tables whose entries point at data entries. seen, total and limit belong to the whole walk, so a
// table or data entry reached twice, a cycle, or too many bytes in all stops the parse.
struct TreeParser {
    View v;
    const DataResolver& resolve;
    ResourceTable& out;
    uint64_t limit;
    uint64_t total = 0;
    std::set<uint32_t> seen; // tables and data entries reached so far

    // With the high bit set, the rest is an offset in the tree to a 16-bit length and that many
    // UTF-16 units; otherwise the value is a number that must fit in 16 bits.
    bool readId(uint32_t raw, ResId& id)
    {
        if (raw & 0x80000000u) {
            const uint32_t off = raw & 0x7FFFFFFFu;
            uint16_t len;
            if (!v.u16(off, len) || !v.has(uint64_t(off) + 2, uint64_t(len) * 2))
                return false;
            id.isName = true;
            id.name.resize(len);
            for (uint16_t i = 0; i < len; ++i) {
                uint16_t c = 0;
                // Within range by the has check just made, so the result is not tested.
                v.u16(uint64_t(off) + 2 + 2 * i, c);
                id.name[i] = char16_t(c);
            }
            return true;
        }
        if (raw > 0xFFFF)
            return false;
        id = ResId::number(uint16_t(raw));
        return true;
    }

    // type and name point at the ids of the enclosing entries, which live as long as the caller's
    // loop iteration.
    bool table(uint32_t off, int depth, const ResId* type, const ResId* name)
    {
        // A table offset reached before means a loop or a shared subtree, and fails the whole
        // parse.
        if (!seen.insert(off).second)
            return false;
        uint16_t named, ids;
        if (!v.u16(uint64_t(off) + 12, named) || !v.u16(uint64_t(off) + 14, ids))
            return false;
        // Named and numbered entries are read as one run; both counts are 16-bit, so at most
        // 131070 entries.
        const uint32_t count = uint32_t(named) + ids;
        if (!v.has(uint64_t(off) + 16, uint64_t(count) * 8))
            return false;
        for (uint32_t i = 0; i < count; ++i) {
            const uint64_t e = uint64_t(off) + 16 + 8 * uint64_t(i);
            uint32_t rawId = 0, target = 0;
            v.u32(e, rawId);
            v.u32(e + 4, target);
            ResId id;
            if (!readId(rawId, id))
                return false;
            const bool isDir = (target & 0x80000000u) != 0;
            // Above the language level every entry must point at another table, which the high bit
            // marks.
            if (depth < 2) {
                if (!isDir)
                    return false;
                if (!(depth == 0 ? table(target & 0x7FFFFFFFu, 1, &id, nullptr)
                                 : table(target & 0x7FFFFFFFu, 2, type, &id)))
                    return false;
                continue;
            }
            // Language level: a data entry.
            if (isDir || id.isName || !seen.insert(target).second)
                return false;
            // A data entry is 16 bytes: address, size, code page and a reserved word. The address
            // is not an offset in the tree; only the resolver knows how to map it.
            uint32_t address, size, codePage;
            if (!v.u32(target, address) || !v.u32(uint64_t(target) + 4, size) ||
                !v.u32(uint64_t(target) + 8, codePage) || !v.has(target, 16))
                return false;
            // Sizes add up over the whole tree, so entries that point at the same bytes still
            // count each time.
            total += size;
            if (total > limit)
                return false;
            ResourceRecord r;
            r.type = *type;
            r.name = *name;
            // The language is the numeric id of the language-level entry; named language entries
            // were rejected above.
            r.language = id.id;
            r.codePage = codePage;
            // A resolver failure, such as an address in no section, fails the whole tree.
            if (!resolve(address, size, r.data))
                return false;
            out.records.push_back(std::move(r));
        }
        return true;
    }
};

} // namespace

// The Windows-style code of this thread's last failure; a call that succeeds leaves it as it was.
uint32_t lastError() { return t_lastError; }
void setLastError(uint32_t code) { t_lastError = code; }

// ---- ResId / ResourceTable ------------------------------------------------------
ResId ResId::named(const char* ascii)
{
    // Each byte widens to one UTF-16 unit, so only ASCII names keep their meaning.
    std::u16string s;
    for (; *ascii; ++ascii)
        s.push_back(char16_t(uint8_t(*ascii)));
    return named(std::move(s));
}

bool ResId::operator==(const ResId& o) const
{
    if (isName != o.isName)
        return false;
    return isName ? compareNames(name, o.name) == 0 : id == o.id;
}

bool ResId::operator<(const ResId& o) const
{
    // Named ids sort before numbered ones, so in every table the named entries come first, as the
    // named and numbered counts written by buildResourceTree assume.
    if (isName != o.isName)
        return isName;
    return isName ? compareNames(name, o.name) < 0 : id < o.id;
}

// Linear scan; if records repeat, the first match is returned.
const ResourceRecord* ResourceTable::find(const ResId& type, const ResId& name, uint16_t language) const
{
    for (const auto& r : records)
        if (r.type == type && r.name == name && r.language == language)
            return &r;
    return nullptr;
}

bool ResourceTable::hasType(const ResId& type) const
{
    return std::any_of(records.begin(), records.end(), [&](const ResourceRecord& r) { return r.type == type; });
}

std::vector<uint16_t> ResourceTable::languages(const ResId& type, const ResId& name) const
{
    std::vector<uint16_t> out;
    for (const auto& r : records)
        if (r.type == type && r.name == name)
            out.push_back(r.language);
    return out;
}

// A replaced record keeps its place and code page; a new one gets code page 0 and goes to the end.
void ResourceTable::set(const ResId& type, const ResId& name, uint16_t language, std::vector<uint8_t> data)
{
    for (auto& r : records)
        if (r.type == type && r.name == name && r.language == language) {
            r.data = std::move(data);
            return;
        }
    records.push_back(ResourceRecord{type, name, language, 0, std::move(data)});
}

bool ResourceTable::remove(const ResId& type, const ResId& name, uint16_t language)
{
    const auto it = std::remove_if(records.begin(), records.end(), [&](const ResourceRecord& r) {
        return r.type == type && r.name == name && r.language == language;
    });
    const bool removed = it != records.end();
    records.erase(it, records.end());
    return removed;
}

void ResourceTable::normalize()
{
    // Stable, so records with equal type, name and language keep their relative order.
    std::stable_sort(records.begin(), records.end(), [](const ResourceRecord& a, const ResourceRecord& b) {
        if (!(a.type == b.type))
            return a.type < b.type;
        if (!(a.name == b.name))
            return a.name < b.name;
        return a.language < b.language;
    });
}

// ---- Tree encoding -------------------------------------------------------------
bool parseResourceTree(const uint8_t* tree, size_t size, const DataResolver& resolve, ResourceTable& out)
{
    out.records.clear();
    // The byte limit grows with the tree's size.
    TreeParser p{View(tree, size), resolve, out, dataLimit(size), 0, {}};
    if (!p.table(0, 0, nullptr, nullptr)) {
        // Records read before the failure are dropped, so out is empty after any failure.
        out.records.clear();
        return failWith(winerr::kBadExeFormat);
    }
    return true;
}

// Grouping relies on the sort: each type, and each name within it, forms one contiguous run of
// records.
std::vector<uint8_t> buildResourceTree(const ResourceTable& input, uint32_t baseAddress)
{
    ResourceTable table = input;
    table.normalize();
    const auto& recs = table.records;

    struct Name {
        ResId id;
        std::vector<size_t> langs; // record indexes
    };
    struct Type {
        ResId id;
        std::vector<Name> names;
    };
    std::vector<Type> types;
    for (size_t i = 0; i < recs.size(); ++i) {
        if (types.empty() || !(types.back().id == recs[i].type))
            types.push_back(Type{recs[i].type, {}});
        auto& names = types.back().names;
        if (names.empty() || !(names.back().id == recs[i].name))
            names.push_back(Name{recs[i].name, {}});
        names.back().langs.push_back(i);
    }

    // Layout: root table, type-level tables, name-level tables, data entries,
    // name strings, data.
    size_t pos = 16 + 8 * types.size();
    // Every offset is fixed before anything is written; a table is a 16-byte header plus 8 bytes
    // per entry. Example: one type with one name in two languages puts the root at 0, the type
    // table at 24, the name table at 48, data entries at 80 and 96, and strings from 112.
    std::vector<size_t> typeTable(types.size());
    std::vector<std::vector<size_t>> nameTable(types.size());
    for (size_t t = 0; t < types.size(); ++t) {
        typeTable[t] = pos;
        pos += 16 + 8 * types[t].names.size();
    }
    for (size_t t = 0; t < types.size(); ++t)
        for (const auto& n : types[t].names) {
            nameTable[t].push_back(pos);
            pos += 16 + 8 * n.langs.size();
        }
    const size_t dataEntries = pos;
    pos += 16 * recs.size();
    std::vector<std::pair<const std::u16string*, size_t>> strings;
    // A numbered id goes in as it is; a name is placed at the current position as a length word
    // plus UTF-16 units, and its entry gets that offset with the high bit set.
    auto addString = [&](const ResId& id) -> uint32_t {
        if (!id.isName)
            return id.id;
        // Points into table.records, which is not changed again before the strings are written.
        strings.push_back({&id.name, pos});
        const size_t at = pos;
        pos += 2 + 2 * id.name.size();
        return uint32_t(at) | 0x80000000u;
    };
    std::vector<uint32_t> typeIds, nameIds;
    for (const auto& t : types) {
        typeIds.push_back(addString(t.id));
        for (const auto& n : t.names)
            nameIds.push_back(addString(n.id));
    }
    std::vector<size_t> dataAt(recs.size());
    for (size_t i = 0; i < recs.size(); ++i) {
        // Each resource's data starts on an 8-byte boundary, and the buffer's end is aligned the
        // same way.
        pos = alignUp(pos, 8);
        dataAt[i] = pos;
        pos += recs[i].data.size();
    }
    // Zero-filled, so padding and the header fields that are never set stay zero.
    std::vector<uint8_t> out(alignUp(pos, 8), 0);

    // Writes a table's named and numbered counts and its entries; the counts hold only if named
    // items come first, which the sort ensures.
    auto writeTable = [&](size_t at, const auto& items, auto idOf, auto targetOf) {
        uint16_t named = 0, ids = 0;
        for (size_t i = 0; i < items.size(); ++i)
            (items[i].id.isName ? named : ids)++;
        put16(out, at + 12, named);
        put16(out, at + 14, ids);
        for (size_t i = 0; i < items.size(); ++i) {
            put32(out, at + 16 + 8 * i, idOf(i));
            put32(out, at + 20 + 8 * i, targetOf(i));
        }
    };
    writeTable(0, types, [&](size_t i) { return typeIds[i]; },
               [&](size_t i) { return uint32_t(typeTable[i]) | 0x80000000u; });
    // nameIds holds the names of all types in order, so nameIdx marks where this type's names
    // start.
    size_t nameIdx = 0;
    for (size_t t = 0; t < types.size(); ++t) {
        const size_t first = nameIdx;
        writeTable(typeTable[t], types[t].names, [&](size_t i) { return nameIds[first + i]; },
                   [&](size_t i) { return uint32_t(nameTable[t][i]) | 0x80000000u; });
        nameIdx += types[t].names.size();
        for (size_t n = 0; n < types[t].names.size(); ++n) {
            const auto& langs = types[t].names[n].langs;
            const size_t at = nameTable[t][n];
            // Language tables have numbered entries alone, so their named count stays zero.
            put16(out, at + 14, uint16_t(langs.size()));
            for (size_t l = 0; l < langs.size(); ++l) {
                put32(out, at + 16 + 8 * l, recs[langs[l]].language);
                // Each language entry points at the data entry of its record's index; data entries
                // follow record order.
                put32(out, at + 20 + 8 * l, uint32_t(dataEntries + 16 * langs[l]));
            }
        }
    }
    for (size_t i = 0; i < recs.size(); ++i) {
        const size_t e = dataEntries + 16 * i;
        // The address is baseAddress plus the data's offset in the tree: the section address for a
        // PE, 0 for an appended block.
        put32(out, e, uint32_t(baseAddress + dataAt[i]));
        put32(out, e + 4, uint32_t(recs[i].data.size()));
        put32(out, e + 8, recs[i].codePage);
        if (!recs[i].data.empty())
            std::memcpy(out.data() + dataAt[i], recs[i].data.data(), recs[i].data.size());
    }
    for (const auto& [s, at] : strings) {
        put16(out, at, uint16_t(s->size()));
        for (size_t i = 0; i < s->size(); ++i)
            put16(out, at + 2 + 2 * i, uint16_t((*s)[i]));
    }
    return out;
}

// ---- Appended resource block ---------------------------------------------------
std::vector<uint8_t> buildResourceBlock(const ResourceTable& table)
{
    // Addresses in an appended block are offsets from the block's start, hence base address 0.
    std::vector<uint8_t> block = buildResourceTree(table, 0);
    const size_t treeEnd = block.size(); // already a multiple of 8
    block.resize(treeEnd + kBlockFooterSize, 0);
    // The stored length covers the whole block, footer included, so a reader finds the start by
    // subtracting it from the end.
    put64(block, treeEnd, block.size());
    std::memcpy(block.data() + treeEnd + 8, kBlockMagic, 8);
    return block;
}

// Reads the magic from the last 8 bytes and the length from the 8 before them; imageEnd is where
// the block ends, which need not be the end of the file.
std::optional<uint64_t> resourceBlockLength(const uint8_t* image, size_t imageEnd)
{
    const View v(image, imageEnd);
    uint64_t len;
    if (imageEnd < kBlockFooterSize || std::memcmp(image + imageEnd - 8, kBlockMagic, 8) != 0 ||
        !v.u64(imageEnd - kBlockFooterSize, len))
        return std::nullopt;
    // At least an empty root table and the footer.
    if (len < 16 + kBlockFooterSize || len > imageEnd)
        return std::nullopt;
    return len;
}

namespace {
bool parseBlock(const uint8_t* block, size_t treeSize, ResourceTable& out)
{
    const View tree(block, treeSize);
    return parseResourceTree(block, treeSize,
                             [&](uint32_t address, uint32_t size, std::vector<uint8_t>& data) {
                                 // Addresses are offsets within the tree bytes, footer excluded.
                                 if (!tree.has(address, size))
                                     return false;
                                 data.assign(block + address, block + address + size);
                                 return true;
                             },
                             out);
}
} // namespace

bool readResourceBlock(const std::string& path, int64_t imageEnd, ResourceTable& out)
{
    out.records.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return failWith(errnoToWin(errno));
    // Reads exactly n bytes or fails; reaching the end of the file early counts as failure.
    auto readAt = [fd](int64_t pos, void* buf, size_t n) {
        size_t done = 0;
        while (done < n) {
            const ssize_t r = ::pread(fd, static_cast<char*>(buf) + done, n - done, pos + int64_t(done));
            if (r < 0 && errno == EINTR)
                continue;
            if (r <= 0)
                return false;
            done += size_t(r);
        }
        return true;
    };
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0;
    // A negative imageEnd means the block ends where the file does.
    if (ok && imageEnd < 0)
        imageEnd = st.st_size;
    uint8_t footer[kBlockFooterSize];
    ok = ok && imageEnd <= st.st_size && imageEnd >= int64_t(kBlockFooterSize) &&
         readAt(imageEnd - int64_t(kBlockFooterSize), footer, kBlockFooterSize);
    uint64_t len = 0;
    if (ok) {
        // The length is the little-endian 64-bit value in the footer's first 8 bytes.
        for (int i = 7; i >= 0; --i)
            len = len << 8 | footer[i];
        // A block is small; the cap keeps a damaged length from asking for much.
        ok = std::memcmp(footer + 8, kBlockMagic, 8) == 0 && len >= 16 + kBlockFooterSize &&
             len <= uint64_t(imageEnd) && len <= (uint64_t(64) << 20);
    }
    std::vector<uint8_t> block;
    if (ok) {
        block.resize(size_t(len));
        ok = readAt(imageEnd - int64_t(len), block.data(), block.size());
    }
    ::close(fd);
    // A failed stat, read or footer check reports resource data not found rather than an I/O
    // error.
    if (!ok)
        return failWith(winerr::kResourceDataNotFound);
    // Only the tree is parsed; the footer is cut off.
    return parseBlock(block.data(), block.size() - kBlockFooterSize, out);
}

bool readWholeFile(const std::string& path, std::vector<uint8_t>& out)
{
    out.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return failWith(errnoToWin(errno));
    struct stat st {};
    // Only regular files are read; a folder or a device fails as a read fault.
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (ok) {
        out.resize(size_t(st.st_size));
        size_t done = 0;
        while (ok && done < out.size()) {
            const ssize_t r = ::read(fd, out.data() + done, out.size() - done);
            if (r < 0 && errno == EINTR)
                continue;
            // A read of zero bytes before the expected size, such as when the file shrank
            // meanwhile, fails.
            ok = r > 0;
            if (ok)
                done += size_t(r);
        }
    }
    ::close(fd);
    if (!ok) {
        out.clear();
        return failWith(winerr::kReadFault);
    }
    return true;
}

bool writeResourceBlock(const std::string& path, const ResourceTable& table)
{
    std::vector<uint8_t> bytes;
    if (!readWholeFile(path, bytes))
        return false;
    // A block already at the end is cut off first, so a rewrite replaces it instead of stacking
    // blocks.
    if (const auto len = resourceBlockLength(bytes.data(), bytes.size()))
        bytes.resize(bytes.size() - *len);
    const auto block = buildResourceBlock(table);
    bytes.insert(bytes.end(), block.begin(), block.end());
    return writeFileReplacing(path, bytes);
}

// ---- Executable images ---------------------------------------------------------
namespace {
// Offsets inside the optional header.
constexpr size_t kOptSectionAlignment = 32, kOptFileAlignment = 36, kOptSizeOfImage = 56,
                 kOptSizeOfHeaders = 60, kOptCheckSum = 64, kOptSizeOfInitData = 8;
constexpr uint32_t kDirSecurity = 4, kDirResource = 2, kDirBaseReloc = 5;
constexpr uint32_t kScnInitializedData = 0x40;

// Adds the file's 16-bit little-endian words, skipping the 4 checksum bytes and folding each carry
// back into the low 16 bits, then adds the file's length; an odd last byte counts as a word with a
// zero high byte.
uint32_t peChecksum(const std::vector<uint8_t>& b, size_t checksumOffset)
{
    uint64_t sum = 0;
    for (size_t i = 0; i < b.size(); i += 2) {
        if (i == checksumOffset || i == checksumOffset + 2)
            continue;
        uint32_t w = b[i];
        if (i + 1 < b.size())
            w |= uint32_t(b[i + 1]) << 8;
        sum += w;
        sum = (sum & 0xFFFF) + (sum >> 16);
    }
    sum = (sum & 0xFFFF) + (sum >> 16);
    return uint32_t(sum + b.size());
}
} // namespace

bool ExecutableImage::parse(std::vector<uint8_t> bytes)
{
    m_bytes = std::move(bytes);
    m_table.records.clear();
    m_sections.clear();
    m_rsrcSection = -1;
    // A file that starts with MZ is parsed as an executable; anything else must end in an appended
    // block.
    if (m_bytes.size() >= 2 && m_bytes[0] == 'M' && m_bytes[1] == 'Z') {
        m_kind = Kind::Pe;
        return parsePe();
    }
    const auto len = resourceBlockLength(m_bytes.data(), m_bytes.size());
    if (!len)
        return failWith(winerr::kBadExeFormat);
    m_kind = Kind::ResourceBlock;
    // The block's start is kept so rebuild can reuse everything before it.
    m_blockStart = m_bytes.size() - *len;
    return parseBlock(m_bytes.data() + m_blockStart, *len - kBlockFooterSize, m_table);
}

bool ExecutableImage::parsePe()
{
    const View v(m_bytes.data(), m_bytes.size());
    uint32_t peOff, sig;
    // The header's offset is read at 0x3C, and the signature there must match.
    if (!v.u32(0x3C, peOff) || !v.u32(peOff, sig) || sig != 0x00004550)
        return failWith(winerr::kBadExeFormat);
    // The COFF header follows the 4-byte signature, and the optional header follows the COFF
    // header's 20 bytes.
    const uint64_t coff = uint64_t(peOff) + 4;
    uint16_t sectionCount, optSize, magic;
    if (!v.u16(coff + 2, sectionCount) || !v.u16(coff + 16, optSize))
        return failWith(winerr::kBadExeFormat);
    const uint64_t opt = coff + 20;
    if (!v.u16(opt, magic) || (magic != 0x10B && magic != 0x20B) || !v.has(opt, optSize))
        return failWith(winerr::kBadExeFormat);
    m_pe32Plus = magic == 0x20B;
    m_optHeader = size_t(opt);
    // Where the directory count and array sit depends on the magic: 0x20B (PE32+) or 0x10B.
    m_dataDirs = size_t(opt + (m_pe32Plus ? 112 : 96));
    uint32_t dirCount;
    if (!v.u32(opt + (m_pe32Plus ? 108 : 92), dirCount))
        return failWith(winerr::kBadExeFormat);
    // At most 16 directories are used, and they must fit in the optional header's declared size.
    m_dataDirCount = std::min<uint32_t>(dirCount, 16);
    if (m_dataDirs + 8 * uint64_t(m_dataDirCount) > opt + optSize)
        return failWith(winerr::kBadExeFormat);
    m_sectionTable = size_t(opt + optSize);
    if (!v.has(m_sectionTable, uint64_t(sectionCount) * 40))
        return failWith(winerr::kBadExeFormat);
    for (uint16_t i = 0; i < sectionCount; ++i) {
        const uint64_t s = m_sectionTable + 40 * uint64_t(i);
        Section sec{};
        // Within range by the has check on the whole table, so the results are not tested.
        v.u32(s + 8, sec.virtualSize);
        v.u32(s + 12, sec.virtualAddress);
        v.u32(s + 16, sec.rawSize);
        v.u32(s + 20, sec.rawPointer);
        m_sections.push_back(sec);
    }

    // Sections may not share addresses (the loader refuses such images).
    std::vector<Section> byVa = m_sections;
    std::sort(byVa.begin(), byVa.end(),
              [](const Section& a, const Section& b) { return a.virtualAddress < b.virtualAddress; });
    for (size_t i = 1; i < byVa.size(); ++i) {
        const Section& prev = byVa[i - 1];
        // A section reaches to its virtual size, or its raw size when that is 0; e.g. one at
        // 0x1000 with size 0x2000 overlaps one that starts at 0x2000.
        if (uint64_t(prev.virtualAddress) + (prev.virtualSize ? prev.virtualSize : prev.rawSize) >
            byVa[i].virtualAddress)
            return failWith(winerr::kBadExeFormat);
    }

    uint32_t rsrcRva = 0;
    if (m_dataDirCount > kDirResource)
        v.u32(m_dataDirs + 8 * kDirResource, rsrcRva);
    // An image without resources parses with an empty table and no resource section.
    if (rsrcRva == 0)
        return true; // no resources
    for (size_t i = 0; i < m_sections.size(); ++i) {
        const Section& s = m_sections[i];
        const uint64_t span = std::max(s.virtualSize, s.rawSize);
        // Here a section's reach is the larger of its two sizes; if several match, the last one in
        // table order is taken.
        if (rsrcRva >= s.virtualAddress && rsrcRva < uint64_t(s.virtualAddress) + span)
            m_rsrcSection = int(i);
    }
    if (m_rsrcSection < 0)
        return failWith(winerr::kBadExeFormat);
    // Maps an address to file bytes: it must lie in the raw data of a section.
    // The resource section is tried first.
    std::vector<Section> order = m_sections;
    // Moves the resource section to the front; the others keep their order.
    std::rotate(order.begin(), order.begin() + m_rsrcSection, order.begin() + m_rsrcSection + 1);
    auto resolve = [&](uint32_t address, uint32_t size, std::vector<uint8_t>& out) {
        for (const Section& s : order) {
            // The whole range must lie in the section's raw data, not merely within its virtual
            // size.
            if (address < s.virtualAddress || uint64_t(address) + size > uint64_t(s.virtualAddress) + s.rawSize)
                continue;
            const uint64_t off = uint64_t(s.rawPointer) + (address - s.virtualAddress);
            if (!v.has(off, size))
                return false;
            out.assign(m_bytes.begin() + ptrdiff_t(off), m_bytes.begin() + ptrdiff_t(off + size));
            return true;
        }
        return false;
    };
    const Section& rs = m_sections[size_t(m_rsrcSection)];
    // The tree runs from the resource address to the end of the section's raw data or of the file,
    // whichever comes first.
    const uint64_t treeOff = uint64_t(rs.rawPointer) + (rsrcRva - rs.virtualAddress);
    const uint64_t rawEnd = std::min<uint64_t>(uint64_t(rs.rawPointer) + rs.rawSize, m_bytes.size());
    if (treeOff >= rawEnd)
        return failWith(winerr::kBadExeFormat);
    return parseResourceTree(m_bytes.data() + treeOff, size_t(rawEnd - treeOff), resolve, m_table);
}

bool ExecutableImage::rebuild(const ResourceTable& table, std::vector<uint8_t>& out) const
{
    if (m_kind == Kind::Pe)
        return rebuildPe(table, out);
    // Appended block: everything before the old block is kept and a new block is put after it.
    out.assign(m_bytes.begin(), m_bytes.begin() + ptrdiff_t(m_blockStart));
    const auto block = buildResourceBlock(table);
    out.insert(out.end(), block.begin(), block.end());
    return true;
}

bool ExecutableImage::rebuildPe(const ResourceTable& table, std::vector<uint8_t>& out) const
{
    // The resource section is rebuilt where it is. Sections behind it in the
    // address space can only be moved when nothing but a directory entry points
    // at them, which holds for the base relocations alone.
    if (m_rsrcSection < 0)
        return failWith(winerr::kNotSupported);
    const View v(m_bytes.data(), m_bytes.size());
    const Section& rs = m_sections[size_t(m_rsrcSection)];
    uint32_t rsrcRva = 0, relocRva = 0, sectAlign = 0, fileAlign = 0, sizeOfHeaders = 0;
    v.u32(m_dataDirs + 8 * kDirResource, rsrcRva);
    if (m_dataDirCount > kDirBaseReloc)
        v.u32(m_dataDirs + 8 * kDirBaseReloc, relocRva);
    v.u32(m_optHeader + kOptSectionAlignment, sectAlign);
    v.u32(m_optHeader + kOptFileAlignment, fileAlign);
    v.u32(m_optHeader + kOptSizeOfHeaders, sizeOfHeaders);
    auto pow2 = [](uint32_t a) { return a != 0 && (a & (a - 1)) == 0; };
    // The resource directory must point at the section's very start, and both alignments must be
    // powers of two.
    if (rsrcRva != rs.virtualAddress || !pow2(sectAlign) || !pow2(fileAlign))
        return failWith(winerr::kNotSupported);

    std::vector<size_t> tail;
    // oldEnd becomes the end of the furthest raw data of any section, or of the headers; bytes
    // past it are kept as data behind the image.
    uint64_t oldEnd = sizeOfHeaders;
    for (size_t i = 0; i < m_sections.size(); ++i) {
        const Section& s = m_sections[i];
        if (s.rawSize && !v.has(s.rawPointer, s.rawSize))
            return failWith(winerr::kBadExeFormat);
        if (s.rawSize)
            oldEnd = std::max<uint64_t>(oldEnd, uint64_t(s.rawPointer) + s.rawSize);
        if (i == size_t(m_rsrcSection))
            continue;
        // A section above the resource section in address space must be the relocation section,
        // with its raw data after the resource data; a section below must end in the file before
        // the resource data starts.
        if (s.virtualAddress > rs.virtualAddress) {
            if (s.virtualAddress != relocRva || (s.rawSize && s.rawPointer < rs.rawPointer))
                return failWith(winerr::kNotSupported);
            tail.push_back(i);
        } else if (s.rawSize && uint64_t(s.rawPointer) + s.rawSize > rs.rawPointer) {
            return failWith(winerr::kNotSupported);
        }
    }
    // The headers we fix up lie before the resource section's data.
    if (rs.rawPointer > m_bytes.size() || oldEnd > m_bytes.size() ||
        m_sectionTable + 40 * m_sections.size() > rs.rawPointer)
        return failWith(winerr::kBadExeFormat);

    const std::vector<uint8_t> tree = buildResourceTree(table, rs.virtualAddress);
    // Example: a 0x1234-byte tree with file alignment 0x200 takes 0x1400 raw bytes.
    const uint64_t newRaw = alignUp(tree.size(), fileAlign);
    if (uint64_t(rs.virtualAddress) + tree.size() > 0xFFFFFFFFu || newRaw > 0xFFFFFFFFu)
        return failWith(winerr::kNotEnoughMemory);

    // Everything before the resource data is copied as it is; header fields are patched in out
    // afterwards.
    out.assign(m_bytes.begin(), m_bytes.begin() + rs.rawPointer);
    out.insert(out.end(), tree.begin(), tree.end());
    out.resize(size_t(rs.rawPointer + newRaw), 0);
    // The tail, in address order, right behind.
    std::sort(tail.begin(), tail.end(),
              [&](size_t a, size_t b) { return m_sections[a].virtualAddress < m_sections[b].virtualAddress; });
    // Moved sections get addresses starting at the first section-aligned address after the new
    // tree; an empty tree still counts as one byte, so that address moves past the section's
    // start.
    uint64_t nextVa = alignUp(uint64_t(rs.virtualAddress) + std::max<uint64_t>(tree.size(), 1), sectAlign);
    std::vector<Section> fixed = m_sections;
    fixed[size_t(m_rsrcSection)].virtualSize = uint32_t(tree.size());
    fixed[size_t(m_rsrcSection)].rawSize = uint32_t(newRaw);
    for (size_t i : tail) {
        const Section& s = m_sections[i];
        Section& f = fixed[i];
        f.virtualAddress = uint32_t(nextVa);
        if (s.rawSize) {
            // Each moved section's raw data starts on a file-alignment boundary.
            out.resize(size_t(alignUp(out.size(), fileAlign)), 0);
            f.rawPointer = uint32_t(out.size());
            out.insert(out.end(), m_bytes.begin() + s.rawPointer, m_bytes.begin() + s.rawPointer + s.rawSize);
        }
        nextVa = alignUp(nextVa + std::max<uint64_t>(std::max(s.virtualSize, s.rawSize), 1), sectAlign);
        if (nextVa > 0xFFFFFFFFu)
            return failWith(winerr::kNotEnoughMemory);
    }
    const uint64_t newEnd = out.size();
    // shift is how far the data behind the image moved, and is negative when the new layout is
    // shorter.
    out.insert(out.end(), m_bytes.begin() + ptrdiff_t(oldEnd), m_bytes.end()); // data behind the image
    const int64_t shift = int64_t(newEnd) - int64_t(oldEnd);

    for (size_t i = 0; i < fixed.size(); ++i) {
        const size_t h = m_sectionTable + 40 * i;
        // The section table lies before the resource data, as checked above, so these writes land
        // in copied header bytes.
        put32(out, h + 8, fixed[i].virtualSize);
        put32(out, h + 12, fixed[i].virtualAddress);
        put32(out, h + 16, fixed[i].rawSize);
        put32(out, h + 20, fixed[i].rawPointer);
    }
    // The resource directory's size becomes the tree's size; its address stays the section's
    // start.
    put32(out, m_dataDirs + 8 * kDirResource + 4, uint32_t(tree.size()));
    for (size_t i : tail)
        if (m_sections[i].virtualAddress == relocRva)
            put32(out, m_dataDirs + 8 * kDirBaseReloc, fixed[i].virtualAddress);
    // File offsets that point behind the image move with it.
    auto shiftOffset = [&](size_t field) {
        uint32_t off;
        // Zero means absent; only offsets at or past oldEnd point at data behind the image and
        // move with it.
        if (View(out.data(), out.size()).u32(field, off) && off != 0 && off >= oldEnd)
            put32(out, field, uint32_t(int64_t(off) + shift));
    };
    if (m_dataDirCount > kDirSecurity)
        shiftOffset(m_dataDirs + 8 * kDirSecurity);
    // The COFF header starts 20 bytes before the optional header, and its symbol table pointer is
    // at offset 8 in it.
    shiftOffset(m_optHeader - 20 + 8); // COFF symbol table pointer
    uint64_t imageSize = 0;
    // The image size is the highest section end, each rounded up to the section alignment, but
    // never less than the aligned headers.
    for (const Section& s : fixed)
        imageSize = std::max(imageSize, alignUp(uint64_t(s.virtualAddress) + std::max(s.virtualSize, s.rawSize), sectAlign));
    imageSize = std::max<uint64_t>(imageSize, alignUp(sizeOfHeaders, sectAlign));
    put32(out, m_optHeader + kOptSizeOfImage, uint32_t(imageSize));
    uint32_t characteristics = 0, initData = 0;
    v.u32(m_sectionTable + 40 * size_t(m_rsrcSection) + 36, characteristics);
    v.u32(m_optHeader + kOptSizeOfInitData, initData);
    // The initialized data size changes by the raw size difference only when the resource section
    // is marked as initialized data.
    if (characteristics & kScnInitializedData)
        put32(out, m_optHeader + kOptSizeOfInitData, uint32_t(int64_t(initData) + int64_t(newRaw) - rs.rawSize));
    uint32_t checksum = 0;
    v.u32(m_optHeader + kOptCheckSum, checksum);
    // A zero checksum stays zero; otherwise it is computed anew over the finished bytes.
    if (checksum != 0)
        put32(out, m_optHeader + kOptCheckSum, peChecksum(out, m_optHeader + kOptCheckSum));
    return true;
}

// ---- The service -----------------------------------------------------------------
bool ResourceModule::load(const std::string& path)
{
    // Cleared first, so after a failed load every lookup fails instead of answering from an
    // earlier file.
    m_loaded = false;
    std::vector<uint8_t> bytes;
    if (!readWholeFile(path, bytes) || !m_image.parse(std::move(bytes)))
        return false;
    m_loaded = true;
    return true;
}

const ResourceRecord* ResourceModule::find(const ResId& type, const ResId& name) const
{
    const ResourceTable& t = m_image.resources();
    // An unloaded module and a missing type give the same error.
    if (!m_loaded || !t.hasType(type)) {
        setLastError(winerr::kResourceTypeNotFound);
        return nullptr;
    }
    const auto langs = t.languages(type, name);
    if (langs.empty()) {
        setLastError(winerr::kResourceNameNotFound);
        return nullptr;
    }
    // Language neutral is preferred, then US English, and otherwise the first language in table
    // order.
    for (uint16_t preferred : {kLangNeutral, kLangEnglishUS})
        if (const ResourceRecord* r = t.find(type, name, preferred))
            return r;
    return t.find(type, name, langs.front());
}

bool ResourceModule::enumLanguages(const ResId& type, const ResId& name,
                                   const std::function<bool(uint16_t)>& callback) const
{
    const ResourceTable& t = m_image.resources();
    if (!m_loaded || !t.hasType(type))
        return failWith(winerr::kResourceTypeNotFound);
    const auto langs = t.languages(type, name);
    if (langs.empty())
        return failWith(winerr::kResourceNameNotFound);
    // The callback returns false to stop early, and stopping still counts as success.
    for (uint16_t l : langs)
        if (!callback(l))
            break;
    return true;
}

bool ResourceUpdate::begin(const std::string& path, bool deleteExisting)
{
    // Any pending update is dropped first.
    discard();
    std::vector<uint8_t> bytes;
    if (!readWholeFile(path, bytes) || !m_image.parse(std::move(bytes)))
        return false;
    m_path = path;
    m_table = m_image.resources();
    // With deleteExisting, every resource of the file is dropped, and only those later passed to
    // update make up the new table.
    if (deleteExisting)
        m_table.records.clear();
    m_active = true;
    return true;
}

bool ResourceUpdate::update(const ResId& type, const ResId& name, uint16_t language, const void* data, size_t size)
{
    if (!m_active)
        return failWith(winerr::kInvalidParameter);
    // Null data with size 0 deletes the resource; deleting one that is absent still succeeds.
    if (!data) {
        if (size != 0)
            return failWith(winerr::kInvalidParameter);
        m_table.remove(type, name, language);
        return true;
    }
    const auto* p = static_cast<const uint8_t*>(data);
    // The bytes are copied, so the caller's buffer need not outlive the call.
    m_table.set(type, name, language, std::vector<uint8_t>(p, p + size));
    return true;
}

bool ResourceUpdate::commit()
{
    if (!m_active)
        return failWith(winerr::kInvalidParameter);
    std::vector<uint8_t> out;
    // The file is written only after a successful rebuild, and the update ends whether or not it
    // succeeded.
    const bool ok = m_image.rebuild(m_table, out) && writeFileReplacing(m_path, out);
    discard();
    return ok;
}

void ResourceUpdate::discard()
{
    m_active = false;
    m_table.records.clear();
    m_image = ExecutableImage();
    m_path.clear();
}

} // namespace ff::platform
