// Feeds arbitrary bytes to the package reader: it must reject or read them,
// never crash or read past the end.
#include "format/PackageReader.h"

#include <QBuffer>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto buf = std::make_unique<QBuffer>();
    buf->setData(reinterpret_cast<const char*>(data), qsizetype(size));
    buf->open(QIODevice::ReadOnly);
    ff::PackageReader r;
    if (r.open(std::move(buf))) {
        (void)r.readPdf();
        // Whole in memory only up to the player's option-file cap; larger
        // entries are streamed, as the player extracts them.
        for (const auto& e : r.entries()) {
            (void)r.read(e, 1 << 20);
            (void)r.readInto(e, [](const char*, int64_t) { return true; });
        }
    }
    return 0;
}
