/*
 * Reads and writes a resource tree laid out like PE resource directories, in three levels: type,
 * name, then language. Each table is a 16-byte header, with counts of named and numeric entries at
 * offsets 12 and 14, followed by 8-byte entries. Language entries point to 16-byte data entries
 * holding address, size and code page. TreeParser walks the tree recursively into the flat records
 * of a ResourceTable, asking a DataResolver to fetch each data range; buildResourceTree() does the
 * reverse after sorting. ResId compares names ignoring ASCII case, and ResourceTable looks up and
 * edits records by type, name and language.
 */
#include "platform/ResourceTree.h"

#include "platform/ResourceBytes.h"

#include <cstring>
#include <set>

namespace ff::platform {

using namespace detail;

namespace {
struct TreeParser {
    View v;
    const DataResolver& resolve;
    ResourceTable& out;
    // Cap on the sum of data sizes, from dataLimit(): the larger of 16 MiB and eight times the
    // tree size.
    uint64_t limit;
    uint64_t total = 0;
    std::set<uint32_t> seen; // tables and data entries reached so far

    bool readId(uint32_t raw, ResId& id)
    {
        // With the high bit set, the low 31 bits are the offset of a length-prefixed UTF-16 name;
        // 0x80000040, for example, names a string at offset 0x40.
        if (raw & 0x80000000u) {
            const uint32_t off = raw & 0x7FFFFFFFu;
            uint16_t len;
            // The whole name, two bytes per unit, must lie inside the view.
            if (!v.u16(off, len) || !v.has(uint64_t(off) + 2, uint64_t(len) * 2))
                return false;
            id.isName = true;
            id.name.resize(len);
            for (uint16_t i = 0; i < len; ++i) {
                uint16_t c = 0;
                // The range was checked above, so this read succeeds.
                v.u16(uint64_t(off) + 2 + 2 * i, c);
                id.name[i] = char16_t(c);
            }
            return true;
        }
        // A numeric id must fit in 16 bits.
        if (raw > 0xFFFF)
            return false;
        id = ResId::number(uint16_t(raw));
        return true;
    }

    // Reads the table at off: depth 0 holds types, 1 holds names and 2 holds languages, with the
    // type and name carried down from the levels above. Any bad entry fails the whole parse.
    bool table(uint32_t off, int depth, const ResId* type, const ResId* name)
    {
        // Reaching a table offset a second time means a cycle or a shared table, and it is
        // refused.
        if (!seen.insert(off).second)
            return false;
        uint16_t named, ids;
        if (!v.u16(uint64_t(off) + 12, named) || !v.u16(uint64_t(off) + 14, ids))
            return false;
        const uint32_t count = uint32_t(named) + ids;
        // All entries are checked to be in range before any is read, so the unchecked u32 reads
        // below stay in bounds.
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
            // Upper levels must point to further tables (high bit set); the target offset is the
            // low 31 bits.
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
            uint32_t address, size, codePage;
            // The whole 16-byte entry must be in range, although only its first three fields are
            // read.
            if (!v.u32(target, address) || !v.u32(uint64_t(target) + 4, size) ||
                !v.u32(uint64_t(target) + 8, codePage) || !v.has(target, 16))
                return false;
            // With a 16 MiB limit, for example, data entries of 10 MiB and 7 MiB fail at the
            // second.
            total += size;
            if (total > limit)
                return false;
            ResourceRecord r;
            r.type = *type;
            r.name = *name;
            // The language is the numeric id, which readId() has limited to 16 bits.
            r.language = id.id;
            r.codePage = codePage;
            // The resolver decides where address points and copies the bytes; if it refuses, the
            // parse fails.
            if (!resolve(address, size, r.data))
                return false;
            out.records.push_back(std::move(r));
        }
        return true;
    }
};

} // namespace

// ---- ResId / ResourceTable ------------------------------------------------------
ResId ResId::named(const char* ascii)
{
    // Each byte becomes the UTF-16 code unit of the same value, so bytes above 0x7F are read as
    // Latin-1.
    std::u16string s;
    for (; *ascii; ++ascii)
        s.push_back(char16_t(uint8_t(*ascii)));
    return named(std::move(s));
}

// A name never equals a number; two names compare ignoring ASCII case only.
bool ResId::operator==(const ResId& o) const
{
    if (isName != o.isName)
        return false;
    return isName ? compareNames(name, o.name) == 0 : id == o.id;
}

// Names order before numbers, so after normalize() each level lists its named entries first,
// matching the counts in its header.
bool ResId::operator<(const ResId& o) const
{
    if (isName != o.isName)
        return isName;
    return isName ? compareNames(name, o.name) < 0 : id < o.id;
}

// Linear search that returns the first match, or nullptr when there is none.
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

// Replaces the data of a matching record and keeps its code page; a new record gets code page 0.
void ResourceTable::set(const ResId& type, const ResId& name, uint16_t language, std::vector<uint8_t> data)
{
    for (auto& r : records)
        if (r.type == type && r.name == name && r.language == language) {
            r.data = std::move(data);
            return;
        }
    records.push_back(ResourceRecord{type, name, language, 0, std::move(data)});
}

// Removes every matching record; returns true when at least one went.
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
    // stable_sort keeps records with equal keys in their current order.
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
    // out is cleared on entry and again on failure, so it never holds a partial table.
    out.records.clear();
    // The data limit follows from the tree size; a 4 MiB tree, for example, allows 32 MiB of
    // resource data.
    TreeParser p{View(tree, size), resolve, out, dataLimit(size), 0, {}};
    if (!p.table(0, 0, nullptr, nullptr)) {
        out.records.clear();
        return failWith(winerr::kBadExeFormat);
    }
    return true;
}

std::vector<uint8_t> buildResourceTree(const ResourceTable& input, uint32_t baseAddress)
{
    // Works on a sorted copy, so the caller's table is left unchanged and equal types and names
    // lie next to each other.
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
    // Groups the sorted records into types, each with its names, and each name with the record
    // indexes of its languages.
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
    // Data entries follow all tables, one 16-byte entry per record, in record order.
    const size_t dataEntries = pos;
    pos += 16 * recs.size();
    std::vector<std::pair<const std::u16string*, size_t>> strings;
    // A number is written as is; a name gets space for its string after the data entries and an id
    // with the high bit set that points to it.
    auto addString = [&](const ResId& id) -> uint32_t {
        if (!id.isName)
            return id.id;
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
        // Each resource's data starts on an 8-byte boundary, and the total is rounded up to 8 as
        // well, which the block footer relies on.
        pos = alignUp(pos, 8);
        dataAt[i] = pos;
        pos += recs[i].data.size();
    }
    std::vector<uint8_t> out(alignUp(pos, 8), 0);

    // Fills a table's named and numeric counts and its entries. Items must already list named ids
    // ahead of numeric ones, which normalize() ensures.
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
    writeTable(
        0, types, [&](size_t i) { return typeIds[i]; }, [&](size_t i) { return uint32_t(typeTable[i]) | 0x80000000u; });
    size_t nameIdx = 0;
    for (size_t t = 0; t < types.size(); ++t) {
        const size_t first = nameIdx;
        writeTable(
            typeTable[t], types[t].names, [&](size_t i) { return nameIds[first + i]; },
            [&](size_t i) { return uint32_t(nameTable[t][i]) | 0x80000000u; });
        nameIdx += types[t].names.size();
        for (size_t n = 0; n < types[t].names.size(); ++n) {
            const auto& langs = types[t].names[n].langs;
            const size_t at = nameTable[t][n];
            // Language tables hold numeric ids only, so the named count at offset 12 stays zero.
            put16(out, at + 14, uint16_t(langs.size()));
            for (size_t l = 0; l < langs.size(); ++l) {
                put32(out, at + 16 + 8 * l, recs[langs[l]].language);
                // Each language entry points at its record's data entry, with the high bit clear
                // to mark data rather than a table.
                put32(out, at + 20 + 8 * l, uint32_t(dataEntries + 16 * langs[l]));
            }
        }
    }
    for (size_t i = 0; i < recs.size(); ++i) {
        const size_t e = dataEntries + 16 * i;
        // baseAddress shifts data addresses; base 0x1000 and data at 0x80, for example, give
        // 0x1080. The appended block uses base 0.
        put32(out, e, uint32_t(baseAddress + dataAt[i]));
        put32(out, e + 4, uint32_t(recs[i].data.size()));
        put32(out, e + 8, recs[i].codePage);
        if (!recs[i].data.empty())
            std::memcpy(out.data() + dataAt[i], recs[i].data.data(), recs[i].data.size());
    }
    for (const auto& [s, at] : strings) {
        // Each name string is written as a 16-bit unit count followed by its units, little-endian.
        put16(out, at, uint16_t(s->size()));
        for (size_t i = 0; i < s->size(); ++i)
            put16(out, at + 2 + 2 * i, uint16_t((*s)[i]));
    }
    return out;
}

} // namespace ff::platform
