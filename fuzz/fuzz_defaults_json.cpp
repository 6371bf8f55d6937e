// Any bytes in a defaults file: the load applies what it can and never crashes,
// and what it applied is written again as valid JSON. All in memory: the first
// byte picks the page, the rest is the file's text.
#include "settings/DefaultsStore.h"
#include "settings/JsonText.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    static const ff::DefaultsPage pages[] = {ff::DefaultsPage::General, ff::DefaultsPage::Logo,
                                             ff::DefaultsPage::Watermark, ff::DefaultsPage::ExcludeApp};
    const ff::DefaultsPage page = pages[data[0] % 4];
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    ff::ConversionSettings s;
    int toggles = 0;
    ff::ApplyDefaultsText(page, QString::fromUtf8(bytes), s, [&](ff::Toggle) { ++toggles; });
    // Whatever was loaded is saved as JSON that reads back.
    if (!ff::json::Parse(ff::DefaultsText(page, s).toUtf8()))
        std::abort();
    return 0;
}
