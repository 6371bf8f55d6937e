#pragma once
// Icon files (.ico) and icon group resources, read with every field
// bounds-checked. The icon replacement, the window icon and the build's
// resource block all go through here.
//
// An icon file: a 6-byte header (reserved, type, count), one 16-byte directory
// entry per image (12 bytes of description, then the image's size and its
// offset in the file), then the images. An icon group resource has the same
// header and 14-byte entries: the 12 bytes of description, then the number of
// the RT_ICON resource holding the image.
#include "platform/PeResources.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace ff::platform {

// Width, height, colour count, reserved, planes, bit count, bytes in image.
using IconDescription = std::array<uint8_t, 12>;

struct IconFile {
    struct Image {
        IconDescription description{};
        std::vector<uint8_t> data;
    };
    uint16_t reserved = 0;
    uint16_t type = 1;
    std::vector<Image> images;
};

// False when the bytes are no icon file: shorter than the header, a program
// ("MZ"), or a directory or image reaching past the end.
bool parseIconFile(const uint8_t* data, size_t size, IconFile& out);
// An icon file of the images; each entry's image size is the size of its data.
std::vector<uint8_t> buildIconFile(const IconFile& icon);

struct IconGroup {
    struct Member {
        IconDescription description{};
        uint16_t iconId = 0;
    };
    uint16_t reserved = 0;
    uint16_t type = 1;
    std::vector<Member> members;
};

// False when the header or an entry it counts is missing.
bool parseIconGroup(const std::vector<uint8_t>& data, IconGroup& out);
std::vector<uint8_t> buildIconGroup(const IconGroup& group);

// The group of an icon file whose images become RT_ICON resources numbered
// 1, 2, ... in file order; the group keeps the header fields given.
IconGroup groupForIconFile(const IconFile& icon, uint16_t reserved, uint16_t type);
// Sets the group and its images in the table.
void setIconResources(ResourceTable& table, const ResId& groupName, uint16_t language, const IconFile& icon,
                      const IconGroup& group);

} // namespace ff::platform
