#include "platform/PeResources.h"

#include "platform/ResourceBytes.h"

#include <algorithm>
#include <cstring>

namespace ff::platform {

using namespace detail;

// ---- Executable images ---------------------------------------------------------
namespace {
// Offsets inside the optional header.
constexpr size_t kOptSectionAlignment = 32, kOptFileAlignment = 36, kOptSizeOfImage = 56,
                 kOptSizeOfHeaders = 60, kOptCheckSum = 64, kOptSizeOfInitData = 8;
constexpr uint32_t kDirSecurity = 4, kDirResource = 2, kDirBaseReloc = 5;
constexpr uint32_t kScnInitializedData = 0x40;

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
    if (m_bytes.size() >= 2 && m_bytes[0] == 'M' && m_bytes[1] == 'Z') {
        m_kind = Kind::Pe;
        return parsePe();
    }
    const auto len = resourceBlockLength(m_bytes.data(), m_bytes.size());
    if (!len)
        return failWith(winerr::kBadExeFormat);
    m_kind = Kind::ResourceBlock;
    m_blockStart = m_bytes.size() - *len;
    return parseBlockTree(m_bytes.data() + m_blockStart, *len - kBlockFooterSize, m_table);
}

bool ExecutableImage::parsePe()
{
    const View v(m_bytes.data(), m_bytes.size());
    uint32_t peOff, sig;
    if (!v.u32(0x3C, peOff) || !v.u32(peOff, sig) || sig != 0x00004550)
        return failWith(winerr::kBadExeFormat);
    const uint64_t coff = uint64_t(peOff) + 4;
    uint16_t sectionCount, optSize, magic;
    if (!v.u16(coff + 2, sectionCount) || !v.u16(coff + 16, optSize))
        return failWith(winerr::kBadExeFormat);
    const uint64_t opt = coff + 20;
    if (!v.u16(opt, magic) || (magic != 0x10B && magic != 0x20B) || !v.has(opt, optSize))
        return failWith(winerr::kBadExeFormat);
    m_pe32Plus = magic == 0x20B;
    m_optHeader = size_t(opt);
    m_dataDirs = size_t(opt + (m_pe32Plus ? 112 : 96));
    uint32_t dirCount;
    if (!v.u32(opt + (m_pe32Plus ? 108 : 92), dirCount))
        return failWith(winerr::kBadExeFormat);
    m_dataDirCount = std::min<uint32_t>(dirCount, 16);
    if (m_dataDirs + 8 * uint64_t(m_dataDirCount) > opt + optSize)
        return failWith(winerr::kBadExeFormat);
    m_sectionTable = size_t(opt + optSize);
    if (!v.has(m_sectionTable, uint64_t(sectionCount) * 40))
        return failWith(winerr::kBadExeFormat);
    for (uint16_t i = 0; i < sectionCount; ++i) {
        const uint64_t s = m_sectionTable + 40 * uint64_t(i);
        Section sec{};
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
        if (uint64_t(prev.virtualAddress) + (prev.virtualSize ? prev.virtualSize : prev.rawSize) >
            byVa[i].virtualAddress)
            return failWith(winerr::kBadExeFormat);
    }

    uint32_t rsrcRva = 0;
    if (m_dataDirCount > kDirResource)
        v.u32(m_dataDirs + 8 * kDirResource, rsrcRva);
    if (rsrcRva == 0)
        return true; // no resources
    for (size_t i = 0; i < m_sections.size(); ++i) {
        const Section& s = m_sections[i];
        const uint64_t span = std::max(s.virtualSize, s.rawSize);
        if (rsrcRva >= s.virtualAddress && rsrcRva < uint64_t(s.virtualAddress) + span)
            m_rsrcSection = int(i);
    }
    if (m_rsrcSection < 0)
        return failWith(winerr::kBadExeFormat);
    // Maps an address to file bytes: it must lie in the raw data of a section.
    // The resource section is tried first.
    std::vector<Section> order = m_sections;
    std::rotate(order.begin(), order.begin() + m_rsrcSection, order.begin() + m_rsrcSection + 1);
    auto resolve = [&](uint32_t address, uint32_t size, std::vector<uint8_t>& out) {
        for (const Section& s : order) {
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
    if (rsrcRva != rs.virtualAddress || !pow2(sectAlign) || !pow2(fileAlign))
        return failWith(winerr::kNotSupported);

    std::vector<size_t> tail;
    uint64_t oldEnd = sizeOfHeaders;
    for (size_t i = 0; i < m_sections.size(); ++i) {
        const Section& s = m_sections[i];
        if (s.rawSize && !v.has(s.rawPointer, s.rawSize))
            return failWith(winerr::kBadExeFormat);
        if (s.rawSize)
            oldEnd = std::max<uint64_t>(oldEnd, uint64_t(s.rawPointer) + s.rawSize);
        if (i == size_t(m_rsrcSection))
            continue;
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
    const uint64_t newRaw = alignUp(tree.size(), fileAlign);
    if (uint64_t(rs.virtualAddress) + tree.size() > 0xFFFFFFFFu || newRaw > 0xFFFFFFFFu)
        return failWith(winerr::kNotEnoughMemory);

    out.assign(m_bytes.begin(), m_bytes.begin() + rs.rawPointer);
    out.insert(out.end(), tree.begin(), tree.end());
    out.resize(size_t(rs.rawPointer + newRaw), 0);
    // The tail, in address order, right behind.
    std::sort(tail.begin(), tail.end(),
              [&](size_t a, size_t b) { return m_sections[a].virtualAddress < m_sections[b].virtualAddress; });
    uint64_t nextVa = alignUp(uint64_t(rs.virtualAddress) + std::max<uint64_t>(tree.size(), 1), sectAlign);
    std::vector<Section> fixed = m_sections;
    fixed[size_t(m_rsrcSection)].virtualSize = uint32_t(tree.size());
    fixed[size_t(m_rsrcSection)].rawSize = uint32_t(newRaw);
    for (size_t i : tail) {
        const Section& s = m_sections[i];
        Section& f = fixed[i];
        f.virtualAddress = uint32_t(nextVa);
        if (s.rawSize) {
            out.resize(size_t(alignUp(out.size(), fileAlign)), 0);
            f.rawPointer = uint32_t(out.size());
            out.insert(out.end(), m_bytes.begin() + s.rawPointer, m_bytes.begin() + s.rawPointer + s.rawSize);
        }
        nextVa = alignUp(nextVa + std::max<uint64_t>(std::max(s.virtualSize, s.rawSize), 1), sectAlign);
        if (nextVa > 0xFFFFFFFFu)
            return failWith(winerr::kNotEnoughMemory);
    }
    const uint64_t newEnd = out.size();
    out.insert(out.end(), m_bytes.begin() + ptrdiff_t(oldEnd), m_bytes.end()); // data behind the image
    const int64_t shift = int64_t(newEnd) - int64_t(oldEnd);

    for (size_t i = 0; i < fixed.size(); ++i) {
        const size_t h = m_sectionTable + 40 * i;
        put32(out, h + 8, fixed[i].virtualSize);
        put32(out, h + 12, fixed[i].virtualAddress);
        put32(out, h + 16, fixed[i].rawSize);
        put32(out, h + 20, fixed[i].rawPointer);
    }
    put32(out, m_dataDirs + 8 * kDirResource + 4, uint32_t(tree.size()));
    for (size_t i : tail)
        if (m_sections[i].virtualAddress == relocRva)
            put32(out, m_dataDirs + 8 * kDirBaseReloc, fixed[i].virtualAddress);
    // File offsets that point behind the image move with it.
    auto shiftOffset = [&](size_t field) {
        uint32_t off;
        if (View(out.data(), out.size()).u32(field, off) && off != 0 && off >= oldEnd)
            put32(out, field, uint32_t(int64_t(off) + shift));
    };
    if (m_dataDirCount > kDirSecurity)
        shiftOffset(m_dataDirs + 8 * kDirSecurity);
    shiftOffset(m_optHeader - 20 + 8); // COFF symbol table pointer
    uint64_t imageSize = 0;
    for (const Section& s : fixed)
        imageSize = std::max(imageSize, alignUp(uint64_t(s.virtualAddress) + std::max(s.virtualSize, s.rawSize), sectAlign));
    imageSize = std::max<uint64_t>(imageSize, alignUp(sizeOfHeaders, sectAlign));
    put32(out, m_optHeader + kOptSizeOfImage, uint32_t(imageSize));
    uint32_t characteristics = 0, initData = 0;
    v.u32(m_sectionTable + 40 * size_t(m_rsrcSection) + 36, characteristics);
    v.u32(m_optHeader + kOptSizeOfInitData, initData);
    if (characteristics & kScnInitializedData)
        put32(out, m_optHeader + kOptSizeOfInitData, uint32_t(int64_t(initData) + int64_t(newRaw) - rs.rawSize));
    uint32_t checksum = 0;
    v.u32(m_optHeader + kOptCheckSum, checksum);
    if (checksum != 0)
        put32(out, m_optHeader + kOptCheckSum, peChecksum(out, m_optHeader + kOptCheckSum));
    return true;
}

// ---- The service -----------------------------------------------------------------
bool ResourceModule::load(const std::string& path)
{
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
    if (!m_loaded || !t.hasType(type)) {
        setLastError(winerr::kResourceTypeNotFound);
        return nullptr;
    }
    const auto langs = t.languages(type, name);
    if (langs.empty()) {
        setLastError(winerr::kResourceNameNotFound);
        return nullptr;
    }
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
    for (uint16_t l : langs)
        if (!callback(l))
            break;
    return true;
}

bool ResourceUpdate::begin(const std::string& path, bool deleteExisting)
{
    discard();
    std::vector<uint8_t> bytes;
    if (!readWholeFile(path, bytes) || !m_image.parse(std::move(bytes)))
        return false;
    m_path = path;
    m_table = m_image.resources();
    if (deleteExisting)
        m_table.records.clear();
    m_active = true;
    return true;
}

bool ResourceUpdate::update(const ResId& type, const ResId& name, uint16_t language, const void* data, size_t size)
{
    if (!m_active)
        return failWith(winerr::kInvalidParameter);
    if (!data) {
        if (size != 0)
            return failWith(winerr::kInvalidParameter);
        m_table.remove(type, name, language);
        return true;
    }
    const auto* p = static_cast<const uint8_t*>(data);
    m_table.set(type, name, language, std::vector<uint8_t>(p, p + size));
    return true;
}

bool ResourceUpdate::commit()
{
    if (!m_active)
        return failWith(winerr::kInvalidParameter);
    std::vector<uint8_t> out;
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
