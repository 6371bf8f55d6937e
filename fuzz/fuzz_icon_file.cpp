// Feeds arbitrary bytes to the icon file check: it must decide without reading
// past the end; an accepted file's entries must all lie inside it.
#include "conversion/UnitChangeIcon.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> copy(data, data + size); // exact-size heap buffer for ASan
    if (!ff::IsValidIconFile(copy.data(), int64_t(copy.size())))
        return 0;
    const size_t n = size_t(copy[4] | copy[5] << 8);
    for (size_t j = 0; j < n; ++j) {
        const uint8_t* e = copy.data() + 6 + 16 * j;
        const uint64_t len = uint64_t(e[8]) | uint64_t(e[9]) << 8 | uint64_t(e[10]) << 16 | uint64_t(e[11]) << 24;
        const uint64_t off = uint64_t(e[12]) | uint64_t(e[13]) << 8 | uint64_t(e[14]) << 16 | uint64_t(e[15]) << 24;
        if (off + len > size)
            std::abort();
    }
    return 0;
}
