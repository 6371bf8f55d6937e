/*
 * Converts a font between a fixed-width hexadecimal descriptor, the FontRecord it encodes, and the
 * QFont plus QColor that widgets use. The descriptor has 32 characters of fields (colour, height,
 * size, resolution, pitch, charset, style, name length) followed by the face name. Colours keep
 * red in the low byte in both directions.
 */
#include "settings/FontDescriptor.h"

#include <cstdlib>

namespace ff {

namespace {
QString hex(int64_t value, int width) { return HexText(uint32_t(value), width); }

// Reads a hexadecimal field.
int32_t field(const QString& d, int pos1, int width)
{
    // pos1 is 1-based, so field(d, 9, 8) reads the characters at indexes 8 through 15.
    const QString text = d.mid(pos1 - 1, width);
    int32_t v = 0;
    if (!ParseHex32(text, v))
        throw FontFormatError(QStringLiteral("'$%1' is not a valid integer value").arg(text).toStdString());
    return v;
}

// size × ppi / 72, rounded to nearest with halves away from zero.
int32_t scaleRounded(int64_t a, int64_t b)
{
    const int64_t n = a * b;
    // Doubling and adding half the divisor rounds to nearest: 15 points at 96 gives 1440,
    // (2880+72)/144 = 20, and 11 points gives 1056, (2112+72)/144 = 15.
    const int64_t q = (std::llabs(n) * 2 + 72) / 144;
    return int32_t(n < 0 ? -q : q);
}
} // namespace

void FontRecord::setSize(int32_t points) { height = -scaleRounded(points, pixelsPerInch); size = points; }

QString FontToDescriptor(const FontRecord& f)
{
    // Widths 8+8+4+4+1+2+1+4 add up to 32 characters, which is the offset where the name starts.
    return hex(f.colour, 8) + hex(f.height, 8) + hex(f.size, 4) + hex(f.pixelsPerInch, 4) + hex(f.pitch, 1) +
           hex(f.charset, 2) + hex(f.style, 1) + hex(f.name.size(), 4) + f.name;
}

void DescriptorToFont(const QString& d, FontRecord& f)
{
    if (d.size() <= 32)
        throw FontFormatError("Error Font Format String");
    f.colour = field(d, 1, 8);
    f.height = field(d, 9, 8);
    f.setSize(field(d, 17, 4));
    f.pixelsPerInch = field(d, 21, 4);
    f.pitch = field(d, 25, 1);
    f.charset = field(d, 26, 2);
    f.style = field(d, 28, 1);
    const int32_t n = field(d, 29, 4);
    // A zero length or a truncated descriptor gives an empty or shorter name; an empty name keeps
    // the record's existing face.
    const QString name = d.mid(32, n);
    if (!name.isEmpty())
        f.name = name;
}

QFont ToQFont(const FontRecord& f)
{
    QFont q(f.name);
    if (f.size > 0)
        q.setPointSize(f.size);
    q.setBold(f.style & 1);
    q.setItalic(f.style & 2);
    q.setUnderline(f.style & 4);
    q.setStrikeOut(f.style & 8);
    if (f.pitch == 2)
        q.setFixedPitch(true);
    return q;
}

// Colour values keep red in the lowest byte.
QColor ToQColor(int32_t colour)
{
    const auto c = uint32_t(colour);
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

int32_t FromQColor(const QColor& colour)
{
    return int32_t(uint32_t(colour.red()) | (uint32_t(colour.green()) << 8) | (uint32_t(colour.blue()) << 16));
}

void ApplyQFont(const QFont& q, const QColor& colour, FontRecord& f)
{
    f.colour = FromQColor(colour);
    if (!q.family().isEmpty())
        f.name = q.family();
    if (q.pointSize() > 0)
        f.setSize(q.pointSize());
    // All four style bits are rebuilt from the QFont, so style bits other than 1, 2, 4 and 8 are
    // dropped.
    f.style = (q.bold() ? 1 : 0) | (q.italic() ? 2 : 0) | (q.underline() ? 4 : 0) | (q.strikeOut() ? 8 : 0);
}

} // namespace ff
