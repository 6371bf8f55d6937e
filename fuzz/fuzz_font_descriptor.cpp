// Any text as a font descriptor: an error or a font, never a crash.
#include "settings/FontDescriptor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ff::FontRecord f;
    try {
        ff::DescriptorToFont(QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size)), f);
        (void)ff::FontToDescriptor(f);
    } catch (const ff::FontFormatError&) {
    }
    return 0;
}
