#pragma once
// The option files of the package, one typed record per file. Each record
// knows its lines: toLines() writes them for the converter, fromLines() reads
// them as the player does, taking the player's fallback for a line that is
// missing or does not hold what it should. The line positions live here and
// nowhere else.
//
// A record written by toLines() reads back to the same record, and its lines
// to the same lines. A one-line value never carries a line break into a file:
// each CR LF, CR or LF inside it is written as one space.
#include "format/ArchiveNames.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>

namespace ff::format {

// ---- Text of an option file ---------------------------------------------------

// Every line followed by CR LF, in the ANSI code page.
QByteArray EncodeLines(const QStringList& lines);
// Decodes an option file (ANSI unless it starts with a byte-order mark) and
// splits it into lines at CR LF, CR or LF. An empty file has no lines.
QStringList OptionFileLines(const QByteArray& bytes);
// Creates or replaces the file with the encoded lines; raises IoError.
void WriteOptionFile(const QString& path, const QStringList& lines);

// The value with each CR LF, CR or LF replaced by one space.
QString OneLine(const QString& value);
// A line read as a whole number (spaces around it allowed).
bool ParseWholeNumber(const QString& line, int32_t& value);

// A number kept as the author typed it: the converter writes the text, the
// player takes the whole number it holds or the line's fallback.
struct TypedNumber {
    QString text;
    int32_t value = 0; // filled by fromLines()

    static TypedNumber typed(const QString& text) { return {text, 0}; }
    static TypedNumber read(const QString& line, int32_t fallback);
};

// ---- The records ----------------------------------------------------------------

// winsetbrower.dll: general switches; flags "1"/"0".
struct WinSetBrower {
    enum Line { DocumentName, Reserved2, StartImage, EndImage, Reserved5, Identifier, Reserved7, ClosePrograms, LineCount };
    static constexpr const char* kFileName = kWinSetBrowerFile;

    QString extension;          // of the source document, dot included; may be empty
    bool startImage = false;    // trmack1.dll is carried
    bool endImage = false;      // trmack2.dll is carried
    QString identifier;         // fresh for every output; not used by the player
    bool closePrograms = false; // applists.dll is carried

    // "~~~~~" followed by the extension: the document's name in the working folder.
    QString documentName() const;

    QStringList toLines() const;
    static WinSetBrower fromLines(const QStringList& lines);
    static QString fileName() { return QLatin1String(kFileName); }
    static QString archiveName() { return OptionArchiveName(kFileName); }
    bool operator==(const WinSetBrower&) const = default;
};

// wateroptions.dll: the watermark, one of three forms.
struct WaterOptions {
    enum class Form { None, Text, Image };
    enum TextLine {
        TextForm, TextAddress, Text, Left, Top, Width, Height, TransparentBackground, Font, BackColour, Placement,
        AppearCycle, Horizontal, Vertical, TextLineCount
    };
    enum ImageLine { ImageForm, ImageAddress, ImageLeft, ImageTop, ImageReserved, ImageLineCount };
    static constexpr const char* kFileName = kWaterOptionsFile;
    static constexpr int32_t kPositionFallback = 10;    // box and image position, box size
    static constexpr int32_t kBackColourFallback = 0x00FFFFFF;

    Form form = Form::None;
    QString address;             // opened by a click on the watermark; blank: none
    // Text form.
    QString text;
    TypedNumber left, top;       // also the image form's position
    TypedNumber width, height;
    bool transparentBackground = false;
    QString fontDescriptor;      // the font and its colour
    int32_t backColour = kBackColourFallback;
    int32_t placement = 0;       // 0 custom, 1 relative, 2 random
    bool appearCycle = false;    // not read by the player
    int32_t horizontal = 0;      // 0 left, 1 centre, 2 right, -1 none
    int32_t vertical = 0;        // 0 top, 1 centre, 2 bottom, -1 none

    QStringList toLines() const;
    static WaterOptions fromLines(const QStringList& lines);
    static QString fileName() { return QLatin1String(kFileName); }
    static QString archiveName() { return OptionArchiveName(kFileName); }
    static QString imageArchiveName() { return OptionArchiveName(kWaterImageFile); }
};

// winoptions.dll: the viewer window; flags "1"/"2".
struct WinOptions {
    enum Line {
        Title, MaxPrints, Reserved3, AllowPrint, OpenOnClose, CloseAddress, ShowPrintButton, Navigate, FullScreen,
        BlockCopies, NavigateAddress, PrintCountKey, AdditionalFiles, StatusText, OpenMode, OutlineFontSize, LineCount
    };
    static constexpr const char* kFileName = kWinOptionsFile;
    static constexpr int32_t kOpenModeFallback = -1;    // fit to width
    static constexpr int32_t kOutlineFontSizeFallback = 8;

    QString title;
    int32_t maxPrints = 0;          // 0: no limit
    bool maxPrintsValid = true;     // false when the line held no whole number
    bool allowPrint = false;
    bool openAddressOnClose = false;
    QString closeAddress;
    bool showPrintButton = false;   // written "2" when on; not read by the player
    bool navigateButton = false;
    bool fullScreenButtons = false;
    bool blockScreenCopies = false;
    QString navigateAddress;
    QString printCountKey;          // fresh for every output
    bool restoreAdditionalFiles = false;
    QString statusText;
    int32_t openMode = 0;           // 0 actual size, 1 whole page, other: fit to width
    int32_t outlineFontSize = kOutlineFontSizeFallback;

    QStringList toLines() const;
    static WinOptions fromLines(const QStringList& lines);
    static QString fileName() { return QLatin1String(kFileName); }
    static QString archiveName() { return OptionArchiveName(kFileName); }
};

// trmack1.dll (start image) and trmack2.dll (end image); flags "1"/"0".
struct ImageOptions {
    enum Line { ImageName, FadeIn, AutoClose, Seconds, UntilClick, FadeOut, LineCount };

    ImageSlot slot = ImageSlot::Start; // which file; not a line
    QString imageName;      // the image's archive name
    bool fadeIn = false;
    bool autoClose = false; // closes after `seconds`; otherwise stays until a click
    TypedNumber seconds;
    bool untilClick = false; // not read by the player: autoClose decides
    bool fadeOut = false;

    QString fileName() const;
    QString archiveName() const { return OptionArchiveName(fileName()); }
    QStringList toLines() const;
    // An auto-close time that is no whole number of seconds leaves the image
    // until a click.
    static ImageOptions fromLines(const QStringList& lines, ImageSlot slot);
};

// trmacke1.dll (font file names) and trmacke2.dll (their archive names).
struct FontList {
    enum class Kind { FileNames, ArchiveNames };
    enum Line { Embedded, FirstFont };

    Kind kind = Kind::FileNames; // which file; not a line
    bool embedded = false;
    QStringList fonts; // file names without folder, in list order

    QString fileName() const;
    QString archiveName() const { return OptionArchiveName(fileName()); }
    QStringList toLines() const;
    // With line 1 "1": every further line, trimmed, empty ones skipped.
    static FontList fromLines(const QStringList& lines, Kind kind);
};

// addias.dll: the archive names of the carried additional files.
struct AdditionalList {
    static constexpr const char* kFileName = kAdditionalListFile;

    QStringList archiveNames;

    QStringList toLines() const;
    static AdditionalList fromLines(const QStringList& lines);
    static QString fileName() { return QLatin1String(kFileName); }
    static QString archiveName() { return OptionArchiveName(kFileName); }
};

// applists.dll: the programs the player closes, upper-case file names.
struct AppList {
    static constexpr const char* kFileName = kAppListsFile;

    QStringList programs;

    QStringList toLines() const;
    static AppList fromLines(const QStringList& lines);
    static QString fileName() { return QLatin1String(kFileName); }
    static QString archiveName() { return OptionArchiveName(kFileName); }
};

// apptime.dll: seconds between two checks for the listed programs.
struct AppTime {
    enum Line { Seconds, LineCount };
    static constexpr const char* kFileName = kAppTimeFile;
    static constexpr int32_t kSecondsFallback = 10;

    int32_t seconds = kSecondsFallback;

    QStringList toLines() const;
    // Missing, no whole number or less than 1: 10 seconds.
    static AppTime fromLines(const QStringList& lines);
    static QString fileName() { return QLatin1String(kFileName); }
    static QString archiveName() { return OptionArchiveName(kFileName); }
};

} // namespace ff::format
