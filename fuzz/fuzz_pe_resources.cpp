// Feeds arbitrary bytes to the executable resource parser. It must reject them
// or read them; what it reads must survive a rebuild unchanged.
#include "platform/PeResources.h"

#include <cstdlib>

using namespace ff::platform;

namespace {
bool same(const ResourceTable& a, const ResourceTable& b)
{
    ResourceTable x = a, y = b;
    x.normalize();
    y.normalize();
    if (x.records.size() != y.records.size())
        return false;
    for (size_t i = 0; i < x.records.size(); ++i) {
        const auto &r = x.records[i], &s = y.records[i];
        if (!(r.type == s.type) || !(r.name == s.name) || r.language != s.language || r.data != s.data)
            return false;
    }
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ExecutableImage image;
    if (!image.parse(std::vector<uint8_t>(data, data + size)))
        return 0;
    ResourceTable table = image.resources();
    table.set(ResId::number(RT_ICON), ResId::number(1), kLangEnglishUS, {1, 2, 3});
    std::vector<uint8_t> out;
    if (!image.rebuild(table, out))
        return 0;
    ExecutableImage again;
    if (!again.parse(out) || !same(again.resources(), table))
        std::abort();
    return 0;
}
