#pragma once
// Hexadecimal fields of the font descriptor, the defaults files and the
// option files.
#include <QString>
#include <cstdint>

namespace ff {

// The value in upper-case hexadecimal digits, padded with zeros to `width`.
QString HexText(uint32_t value, int width);
// A colour as exactly 8 upper-case hexadecimal digits (two's complement when negative).
QString ColourToHex(int32_t colour);
// 1 to 8 hexadecimal digits, either case; 8 digits read as a 32-bit two's complement.
bool ParseHex32(const QString& text, int32_t& value);

} // namespace ff
