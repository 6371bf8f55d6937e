#pragma once
// The option files behind the watermark, the carried fonts and files and the
// watch over listed programs, read into typed values. Every line index of
// these files lives in FeatureOptions.cpp alone.
#include <QColor>
#include <QFont>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

namespace ff::player {

inline const QString kWatermarkOptionsName = QStringLiteral("option\\wateroptions.dll");
inline const QString kWatermarkImageName = QStringLiteral("option\\wateroptionimage.dll");
inline const QString kFontListName = QStringLiteral("option\\trmacke1.dll");
inline const QString kAdditionalFilesName = QStringLiteral("option\\addias.dll");
inline const QString kProgramListName = QStringLiteral("option\\applists.dll");
inline const QString kProgramIntervalName = QStringLiteral("option\\apptime.dll");
// Folder of the carried fonts, in the package and in the working folder.
inline const QString kFontFolder = QStringLiteral("myfont");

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

    static WatermarkOptions fromLines(const QStringList& lines);
};

// trmacke1.dll: the carried font files, by file name; empty when fonts are off.
QStringList CarriedFontNames(const QStringList& lines);

// addias.dll: archive names of the additional files, blank lines dropped.
QStringList AdditionalFileNames(const QStringList& lines);

// applists.dll and apptime.dll
struct ProgramWatch {
    QStringList names;        // upper-case executable names
    int intervalSeconds = 10;

    static ProgramWatch fromLines(const QStringList& listLines, const QStringList& timeLines);
};

} // namespace ff::player
