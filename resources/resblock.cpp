// Build tool: gives the player its resources. Appends (or replaces) the
// resource block at the end of the player with the icon file as its
// "MAINICON" icon group, the way a resource compiler lays out an icon.
#include "platform/IconFile.h"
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
    IconFile icon;
    if (!parseIconFile(ico.data(), ico.size(), icon)) {
        std::fprintf(stderr, "resblock: %s is not an icon file\n", argv[2]);
        return 1;
    }
    ResourceTable table;
    setIconResources(table, ResId::named("MAINICON"), kLangEnglishUS, icon, groupForIconFile(icon, 0, 1));
    if (!writeResourceBlock(argv[1], table)) {
        std::fprintf(stderr, "resblock: cannot write %s (error %u)\n", argv[1], lastError());
        return 1;
    }
    return 0;
}
