// Any bytes as an option file: every line read as the player reads it, every
// line also tried as an address and as a name inside the working folder.
// Never a crash; an accepted address is web or mail only; a resolved name
// never leaves the folder.
#include "player/PlayerOptions.h"
#include "player/WebAddress.h"
#include "player/WorkFolder.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static ff::player::WorkFolder work;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QStringList lines = ff::player::OptionFileLines(bytes);
    const auto o = ff::player::PlayerOptions::fromLines(lines);
    (void)ff::player::BrowserSwitches::fromLines(lines);
    if (o.outlineFontSize < 1 || o.outlineFontSize > 200 || o.maxPrints < 0)
        std::abort();
    for (const QString& line : lines) {
        if (const auto url = ff::player::SafeWebAddress(line)) {
            const QString scheme = url->scheme();
            if (scheme != "http" && scheme != "https" && scheme != "mailto")
                std::abort();
        }
        if (const auto path = work.resolve(line)) {
            if (!path->startsWith(work.path() + "/") || path->contains("/../") || path->endsWith("/.."))
                std::abort();
        }
    }
    return 0;
}
