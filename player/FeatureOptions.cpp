/*
 * Turns parsed option records into the player's settings: watermark options with resolved font and
 * colours, de-duplicated font and additional-file name lists, and the watched programs with their
 * check interval. Each function reads only its own record and falls back to defaults for blank or
 * out-of-range values.
 */
#include "player/FeatureOptions.h"

#include "settings/FontDescriptor.h"

#include <QGuiApplication>
#include <QPalette>

namespace ff::player {

namespace {

// A colour value keeps red in its lowest byte; a negative one names a system
// colour by its index in the lowest byte.
QColor ColourOf(int32_t value)
{
    if (value >= 0)
        return ToQColor(value);
    // The palette is read at call time, so system colours follow the theme in use when the options
    // are read, and any unlisted index gives the window colour.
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

WatermarkOptions WatermarkOptions::fromRecord(const format::WaterOptions& r)
{
    using Form = format::WaterOptions::Form;
    WatermarkOptions w;
    // A None form returns the defaults untouched; no text, font or colour field is filled.
    if (r.form == Form::None)
        return w;
    w.form = r.form == Form::Text ? WatermarkForm::Text : WatermarkForm::Image;
    w.address = r.address.trimmed();
    if (w.form == WatermarkForm::Image) {
        w.imagePosition = QPoint(r.left.value, r.top.value);
        return w;
    }
    w.text = r.text;
    // Negative sizes clamp to 0, e.g. left 5, top 5, width -20, height 30 gives a box at 5,5 of
    // size 0 by 30.
    w.box = QRect(r.left.value, r.top.value, std::max(0, r.width.value), std::max(0, r.height.value));
    w.transparent = r.transparentBackground;
    // Starts from the application's font family at size 12, so a blank or partly readable
    // descriptor keeps those defaults.
    FontRecord font;
    font.name = QGuiApplication::font().family();
    font.size = 12;
    try {
        DescriptorToFont(r.fontDescriptor.trimmed(), font);
    } catch (const FontFormatError&) {
        // The fields read before the bad one stay.
    }
    w.font = ToQFont(font);
    // The text colour comes from the descriptor's colour field, not from a record field of its
    // own.
    w.textColour = ColourOf(font.colour);
    w.background = ColourOf(r.backColour);
    switch (r.placement) {
    case 1: w.placement = WatermarkPlacement::Relative; break;
    case 2: w.placement = WatermarkPlacement::Random; break;
    default: w.placement = WatermarkPlacement::Custom; break;
    }
    // -1 (nothing chosen) and anything unknown take the first choice.
    w.horizontal = r.horizontal >= 0 && r.horizontal <= 2 ? r.horizontal : 0;
    w.vertical = r.vertical >= 0 && r.vertical <= 2 ? r.vertical : 0;
    return w;
}

QStringList CarriedFontNames(const format::FontList& list)
{
    QStringList names;
    if (list.embedded)
        for (const QString& f : list.fonts)
            if (const QString name = f.trimmed(); !name.isEmpty() && !names.contains(name))
                names << name;
    return names;
}

QStringList AdditionalFileNames(const format::AdditionalList& list)
{
    QStringList names;
    // Only the blank check trims; names are kept and compared as written, so " a" and "a" both
    // stay.
    for (const QString& l : list.archiveNames)
        if (!l.trimmed().isEmpty() && !names.contains(l))
            names << l;
    return names;
}

ProgramWatch ProgramWatch::fromRecords(const format::AppList& list, const format::AppTime& time)
{
    ProgramWatch w;
    for (const QString& l : list.programs)
        if (const QString name = l.trimmed(); !name.isEmpty())
            w.names << name;
    // Zero, negative or missing intervals fall back to 10 seconds.
    w.intervalSeconds = time.seconds >= 1 ? time.seconds : 10;
    return w;
}

} // namespace ff::player
