#include "player/FeatureOptions.h"

#include "player/PlayerOptions.h"
#include "settings/FontDescriptor.h"

#include <QGuiApplication>
#include <QPalette>

namespace ff::player {

namespace {
struct Lines {
    const QStringList& l;
    bool has(int n) const { return n >= 1 && n <= l.size(); }
    QString text(int n) const { return has(n) ? l[n - 1] : QString(); }
    bool flag(int n) const { return text(n).trimmed() == QLatin1String("1"); }
    int number(int n, int fallback) const
    {
        int v = fallback;
        return has(n) && ParseWholeNumber(l[n - 1], v) ? v : fallback;
    }
};

// A colour value keeps red in its lowest byte; a negative one names a system
// colour by its index in the lowest byte.
QColor ColourOf(int32_t value)
{
    if (value >= 0)
        return ToQColor(value);
    const QPalette pal = QGuiApplication::palette();
    switch (value & 0xFF) {
    case 5: return pal.color(QPalette::Base);            // window
    case 8: return pal.color(QPalette::Text);            // window text
    case 13: return pal.color(QPalette::Highlight);
    case 14: return pal.color(QPalette::HighlightedText);
    case 15: return pal.color(QPalette::Button);         // button face
    case 18: return pal.color(QPalette::ButtonText);
    case 24: return pal.color(QPalette::ToolTipBase);
    case 23: return pal.color(QPalette::ToolTipText);
    default: return pal.color(QPalette::Window);
    }
}
} // namespace

WatermarkOptions WatermarkOptions::fromLines(const QStringList& lines)
{
    const Lines in{lines};
    WatermarkOptions w;
    const QString form = in.text(1).trimmed();
    if (form == QLatin1String("1"))
        w.form = WatermarkForm::Text;
    else if (form == QLatin1String("2"))
        w.form = WatermarkForm::Image;
    else
        return w;
    w.address = in.text(2).trimmed();
    if (w.form == WatermarkForm::Image) {
        w.imagePosition = QPoint(in.number(3, 10), in.number(4, 10));
        return w;
    }
    w.text = in.text(3);
    w.box = QRect(in.number(4, 10), in.number(5, 10), std::max(0, in.number(6, 10)), std::max(0, in.number(7, 10)));
    w.transparent = in.flag(8);
    FontRecord font;
    font.name = QGuiApplication::font().family();
    font.size = 12;
    try {
        DescriptorToFont(in.text(9).trimmed(), font);
    } catch (const FontFormatError&) {
        // The fields read before the bad one stay.
    }
    w.font = ToQFont(font);
    w.textColour = ColourOf(font.colour);
    int32_t back = 0xFFFFFF;
    if (!ParseHex32(in.text(10).trimmed().left(8), back))
        back = 0xFFFFFF;
    w.background = ColourOf(back);
    switch (in.number(11, 0)) {
    case 1: w.placement = WatermarkPlacement::Relative; break;
    case 2: w.placement = WatermarkPlacement::Random; break;
    default: w.placement = WatermarkPlacement::Custom; break;
    }
    // -1 (nothing chosen) and anything unknown take the first choice.
    w.horizontal = std::clamp(in.number(13, 0), 0, 2);
    w.vertical = std::clamp(in.number(14, 0), 0, 2);
    return w;
}

QStringList CarriedFontNames(const QStringList& lines)
{
    const Lines in{lines};
    QStringList names;
    if (!in.flag(1))
        return names;
    for (int n = 2; n <= lines.size(); ++n)
        if (const QString name = in.text(n).trimmed(); !name.isEmpty() && !names.contains(name))
            names << name;
    return names;
}

QStringList AdditionalFileNames(const QStringList& lines)
{
    QStringList names;
    for (const QString& l : lines)
        if (!l.trimmed().isEmpty() && !names.contains(l))
            names << l;
    return names;
}

ProgramWatch ProgramWatch::fromLines(const QStringList& listLines, const QStringList& timeLines)
{
    ProgramWatch w;
    for (const QString& l : listLines)
        if (const QString name = l.trimmed(); !name.isEmpty())
            w.names << name;
    const Lines t{timeLines};
    w.intervalSeconds = t.number(1, 10);
    if (w.intervalSeconds < 1)
        w.intervalSeconds = 10;
    return w;
}

} // namespace ff::player
