#pragma once
// What the player makes of the option files behind the watermark, the
// carried fonts and files and the watch over listed programs. The files'
// lines and their fallbacks belong to the records in format/.
#include "format/OptionRecords.h"

#include <QColor>
#include <QFont>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

namespace ff::player {

enum class WatermarkForm { None, Text, Image };
enum class WatermarkPlacement { Custom, Relative, Random };

// wateroptions.dll
struct WatermarkOptions {
    WatermarkForm form = WatermarkForm::None;
    QString address;                      // opened by a click when not blank
    // Text form
    QString text;
    QRect box{10, 10, 10, 10};            // custom place and the size of the box
    bool transparent = false;             // no background fill
    QFont font;
    QColor textColour = Qt::black;
    QColor background = Qt::white;
    WatermarkPlacement placement = WatermarkPlacement::Custom;
    int horizontal = 0;                   // relative placement: 0 left, 1 centre, 2 right
    int vertical = 0;                     // 0 top, 1 centre, 2 bottom
    // Image form
    QPoint imagePosition{10, 10};

    static WatermarkOptions fromRecord(const format::WaterOptions& record);
};

// trmacke1.dll: the carried font files, by file name, each once; empty when fonts are off.
QStringList CarriedFontNames(const format::FontList& list);

// addias.dll: archive names of the additional files, each once, blank lines dropped.
QStringList AdditionalFileNames(const format::AdditionalList& list);

// applists.dll and apptime.dll
struct ProgramWatch {
    QStringList names;        // upper-case executable names
    int intervalSeconds = 10;

    static ProgramWatch fromRecords(const format::AppList& list, const format::AppTime& time);
};

} // namespace ff::player
