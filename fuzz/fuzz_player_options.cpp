// Any bytes as an option file: read as each record the player reads, every
// line also tried as an address and as a name inside the working folder.
// Never a crash; an accepted address is web or mail only; a resolved name
// never leaves the folder.
#include "format/OptionRecords.h"
#include "player/CarriedFiles.h"
#include "player/PlayerOptions.h"
#include "player/WebAddress.h"
#include "player/WorkFolder.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static ff::player::WorkFolder work;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    namespace fm = ff::format;
    const QStringList lines = fm::OptionFileLines(bytes);
    const auto o = ff::player::PlayerOptions::fromRecord(fm::WinOptions::fromLines(lines));
    if (o.outlineFontSize < 1 || o.outlineFontSize > 200 || o.maxPrints < 0)
        std::abort();
    (void)fm::WinSetBrower::fromLines(lines);
    (void)fm::WaterOptions::fromLines(lines);
    (void)fm::ImageOptions::fromLines(lines, fm::ImageSlot::Start);
    (void)fm::FontList::fromLines(lines, fm::FontList::Kind::ArchiveNames);
    (void)fm::AdditionalList::fromLines(lines);
    (void)fm::AppList::fromLines(lines);
    if (fm::AppTime::fromLines(lines).seconds < 1)
        std::abort();
    for (const QString& line : lines) {
        if (const auto url = ff::player::SafeWebAddress(line)) {
            const QString scheme = url->scheme();
            if (scheme != "http" && scheme != "https" && scheme != "mailto")
                std::abort();
        }
        // A link's file name is one plain name, never a way out of the folder.
        if (const auto file = ff::player::RelativeLinkFileName(line)) {
            if (file->isEmpty() || file->contains('/') || file->contains('\\') || *file == "..")
                std::abort();
        }
        if (const auto path = work.resolve(line)) {
            if (!path->startsWith(work.path() + "/") || path->contains("/../") || path->endsWith("/.."))
                std::abort();
        }
    }
    return 0;
}
