#pragma once
// The printable form of a font shared by the defaults files, the option files
// and the player.
#include "util/HexText.h"

#include <QColor>
#include <QFont>
#include <QString>
#include <cstdint>
#include <stdexcept>

namespace ff {

struct FontRecord {
    int32_t colour = 0;
    int32_t height = 0;
    int32_t size = 0;
    int32_t pixelsPerInch = 96;
    int32_t pitch = 0;   // 0 default, 1 variable, 2 fixed
    int32_t charset = 1; // platform character set number
    int32_t style = 0;   // 1 bold, 2 italic, 4 underline, 8 strike-out
    QString name;

    // Sets the size and recomputes the height from the current resolution.
    void setSize(int32_t points);
    bool operator==(const FontRecord&) const = default;
};

// Raised for a descriptor that is too short ("Error Font Format String") or
// holds a field that is not a hexadecimal number.
class FontFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

QString FontToDescriptor(const FontRecord& font);
// Applies the descriptor field by field; on a bad field the earlier ones stay applied.
void DescriptorToFont(const QString& descriptor, FontRecord& font);

// The widgets show a font record as a QFont plus a colour. The record's
// resolution ties its size to its height; pitch and character set are kept by
// the record only.
QFont ToQFont(const FontRecord& font);
QColor ToQColor(int32_t colour);
int32_t FromQColor(const QColor& colour);
// Takes face, size and style from the QFont into the record, keeping its
// resolution, pitch and character set.
void ApplyQFont(const QFont& qfont, const QColor& colour, FontRecord& font);
} // namespace ff
