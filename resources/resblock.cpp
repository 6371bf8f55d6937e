// Build tool: gives the player its resources. Appends (or replaces) the
// resource block at the end of the player with the icon file as its
// "MAINICON" icon group, the way a resource compiler lays out an icon.
#include "platform/PeResources.h"

#include <cstdio>

using namespace ff::platform;

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: resblock PROGRAM ICONFILE\n");
        return 2;
    }
    std::vector<uint8_t> ico;
    if (!readWholeFile(argv[2], ico) || ico.size() < 6) {
        std::fprintf(stderr, "resblock: cannot read %s\n", argv[2]);
        return 1;
    }
    auto le = [&](size_t at, int width) {
        uint32_t v = 0;
        for (int i = width - 1; i >= 0; --i)
            v = v << 8 | ico[at + size_t(i)];
        return v;
    };
    const size_t n = le(4, 2);
    if (6 + 16 * n > ico.size()) {
        std::fprintf(stderr, "resblock: %s is not an icon file\n", argv[2]);
        return 1;
    }
    ResourceTable table;
    std::vector<uint8_t> group(6 + 14 * n);
    group[2] = 1; // type: icon
    group[4] = uint8_t(n);
    group[5] = uint8_t(n >> 8);
    for (size_t j = 0; j < n; ++j) {
        const size_t e = 6 + 16 * j;
        const uint64_t size = le(e + 8, 4), offset = le(e + 12, 4);
        if (offset + size > ico.size()) {
            std::fprintf(stderr, "resblock: %s is not an icon file\n", argv[2]);
            return 1;
        }
        std::copy(ico.begin() + ptrdiff_t(e), ico.begin() + ptrdiff_t(e + 12), group.begin() + ptrdiff_t(6 + 14 * j));
        group[6 + 14 * j + 12] = uint8_t(j + 1);
        group[6 + 14 * j + 13] = uint8_t((j + 1) >> 8);
        table.set(ResId::number(RT_ICON), ResId::number(uint16_t(j + 1)), kLangEnglishUS,
                  std::vector<uint8_t>(ico.begin() + ptrdiff_t(offset), ico.begin() + ptrdiff_t(offset + size)));
    }
    table.set(ResId::number(RT_GROUP_ICON), ResId::named("MAINICON"), kLangEnglishUS, group);
    if (!writeResourceBlock(argv[1], table)) {
        std::fprintf(stderr, "resblock: cannot write %s (error %u)\n", argv[1], lastError());
        return 1;
    }
    return 0;
}
