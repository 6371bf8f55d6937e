// Any bytes in a defaults file: the load applies what it can and never crashes.
#include "settings/DefaultsStore.h"
#include "settings/JsonText.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString text = QString::fromUtf8(bytes);
    for (ff::DefaultsPage page : {ff::DefaultsPage::General, ff::DefaultsPage::Logo, ff::DefaultsPage::Watermark,
                                  ff::DefaultsPage::ExcludeApp}) {
        ff::ConversionSettings s;
        int toggles = 0;
        ff::ApplyDefaultsText(page, text, s, [&](ff::Toggle) { ++toggles; });
        (void)ff::DefaultsText(page, s);
    }
    if (auto v = ff::json::Parse(bytes))
        (void)v->asText();
    return 0;
}
