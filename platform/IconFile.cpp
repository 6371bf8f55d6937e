/*
 * Converts between icon file bytes and IconFile values, and between icon group resource bytes and
 * IconGroup values, all little-endian. Parsing checks the header, every directory entry and every
 * image range against the input before writing out, so out is left untouched on failure. Building
 * writes the header, then the entries, then any images, so each image offset follows from the
 * entry count and the sizes before it. groupForIconFile and setIconResources join the two formats:
 * images become RT_ICON resources numbered as the group lists them, and the group is stored under
 * its own name.
 */
#include "platform/IconFile.h"

#include <algorithm>

namespace ff::platform {

namespace {
// Byte sizes of the shared header and of one directory entry in each format.
constexpr size_t kHeaderSize = 6, kFileEntrySize = 16, kGroupEntrySize = 14;

uint16_t le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t le32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
void put16(std::vector<uint8_t>& b, uint16_t v)
{
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
void put32(std::vector<uint8_t>& b, uint32_t v)
{
    put16(b, uint16_t(v));
    put16(b, uint16_t(v >> 16));
}
void putHeader(std::vector<uint8_t>& b, uint16_t reserved, uint16_t type, size_t count)
{
    put16(b, reserved);
    put16(b, type);
    put16(b, uint16_t(count));
}
} // namespace

bool parseIconFile(const uint8_t* data, size_t size, IconFile& out)
{
    // Bytes that start with MZ are rejected as a program even if they would parse as an icon.
    if (!data || size < kHeaderSize || (data[0] == 'M' && data[1] == 'Z'))
        return false;
    const size_t count = le16(data + 4);
    // count is at most 65535, so 6 + 16 * count stays far below any size_t limit.
    if (kHeaderSize + kFileEntrySize * count > size)
        return false;
    IconFile icon;
    icon.reserved = le16(data);
    icon.type = le16(data + 2);
    icon.images.resize(count);
    for (size_t j = 0; j < count; ++j) {
        const uint8_t* e = data + kHeaderSize + kFileEntrySize * j;
        // Read into 64 bits so that offset + length cannot wrap: offset 0xFFFFFFF0 with length
        // 0x20 sums past 4 GiB and fails the check.
        const uint64_t length = le32(e + 8), offset = le32(e + 12);
        if (offset + length > size)
            return false;
        // Only the 12 description bytes are kept; the size and offset are worked out again when
        // the file is built.
        std::copy(e, e + 12, icon.images[j].description.begin());
        icon.images[j].data.assign(data + offset, data + offset + length);
    }
    out = std::move(icon);
    return true;
}

std::vector<uint8_t> buildIconFile(const IconFile& icon)
{
    std::vector<uint8_t> b;
    putHeader(b, icon.reserved, icon.type, icon.images.size());
    // The first image starts right after the directory: with 2 images at 6 + 2 * 16 = 38, and each
    // later image right after the previous one's data.
    uint64_t offset = kHeaderSize + kFileEntrySize * icon.images.size();
    for (const IconFile::Image& img : icon.images) {
        // The first 8 description bytes are copied; the 4-byte image size that follows them is
        // written from the data actually held.
        b.insert(b.end(), img.description.begin(), img.description.begin() + 8);
        put32(b, uint32_t(img.data.size()));
        put32(b, uint32_t(offset));
        offset += img.data.size();
    }
    for (const IconFile::Image& img : icon.images)
        b.insert(b.end(), img.data.begin(), img.data.end());
    return b;
}

bool parseIconGroup(const std::vector<uint8_t>& data, IconGroup& out)
{
    if (data.size() < kHeaderSize)
        return false;
    const size_t count = le16(data.data() + 4);
    if (data.size() < kHeaderSize + kGroupEntrySize * count)
        return false;
    IconGroup group;
    group.reserved = le16(data.data());
    group.type = le16(data.data() + 2);
    group.members.resize(count);
    for (size_t j = 0; j < count; ++j) {
        const uint8_t* e = data.data() + kHeaderSize + kGroupEntrySize * j;
        // Unlike the file format, a group entry keeps all 12 description bytes, image size
        // included.
        std::copy(e, e + 12, group.members[j].description.begin());
        group.members[j].iconId = le16(e + 12);
    }
    out = std::move(group);
    return true;
}

std::vector<uint8_t> buildIconGroup(const IconGroup& group)
{
    std::vector<uint8_t> b;
    putHeader(b, group.reserved, group.type, group.members.size());
    for (const IconGroup::Member& m : group.members) {
        b.insert(b.end(), m.description.begin(), m.description.end());
        put16(b, m.iconId);
    }
    return b;
}

IconGroup groupForIconFile(const IconFile& icon, uint16_t reserved, uint16_t type)
{
    IconGroup group;
    group.reserved = reserved;
    group.type = type;
    for (size_t j = 0; j < icon.images.size(); ++j)
        group.members.push_back({icon.images[j].description, uint16_t(j + 1)});
    return group;
}

void setIconResources(ResourceTable& table, const ResId& groupName, uint16_t language, const IconFile& icon,
                      const IconGroup& group)
{
    // Images and members are paired by position, and extras on either side are skipped; each image
    // goes under its member's iconId, then the rebuilt group is stored.
    for (size_t j = 0; j < icon.images.size() && j < group.members.size(); ++j)
        table.set(ResId::number(RT_ICON), ResId::number(group.members[j].iconId), language, icon.images[j].data);
    table.set(ResId::number(RT_GROUP_ICON), groupName, language, buildIconGroup(group));
}

} // namespace ff::platform
