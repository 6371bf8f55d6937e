/*
 * Writes 32-bit values as zero-padded upper-case hexadecimal and reads back 1 to 8 digits of
 * either case.
 */
#include "util/HexText.h"

namespace ff {

QString HexText(uint32_t value, int width)
{
    // rightJustified only pads, never cuts: 0x1FF with a width of 2 stays "1FF".
    return QString::number(value, 16).toUpper().rightJustified(width, QLatin1Char('0'));
}

QString ColourToHex(int32_t colour) { return HexText(uint32_t(colour), 8); }

bool ParseHex32(const QString& text, int32_t& value)
{
    if (text.isEmpty() || text.size() > 8)
        return false;
    for (QChar c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))
            return false;
    value = int32_t(text.toUInt(nullptr, 16));
    return true;
}

} // namespace ff
