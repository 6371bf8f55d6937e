#pragma once
// Everything one conversion reads besides the PDF itself. The main window keeps
// these values in its controls; it fills a ConversionSettings from them when a
// reader needs them and applies one back after a load.
#include "settings/FontDescriptor.h"

#include <QString>
#include <QStringList>
#include <cstdint>

namespace ff {

// Reads decimal text (optional sign, digits only) as a 32-bit integer.
bool ParseInteger(const QString& text, int32_t& value);

// A number held by an edit with an up-down button. The edit's text is taken as
// typed; the up-down position only ever holds a value inside the range.
struct UpDownField {
    int32_t min = 0;
    int32_t max = 0;
    int32_t position = 0;
    QString text;

    static UpDownField make(int32_t min, int32_t max, int32_t initial);
    // Moves the up-down button, which also sets the edit's text.
    void setPosition(int32_t value);
    // The position the up-down button reports: the edit's number when it is a
    // valid number in range, otherwise the last valid position.
    int32_t currentPosition() const;
    bool operator==(const UpDownField&) const = default;
};

// A spin box: an integer clamped to its range; text that is not a number
// reads as the minimum.
int32_t SpinValue(const QString& text, int32_t min, int32_t max);
int32_t ClampSpin(int64_t value, int32_t min, int32_t max);

// A drop-down list holds the selected item's index; an index outside the list
// selects nothing (-1).
int32_t ComboIndex(int32_t index, int32_t count);

struct ImageDetails {
    QString imagefile;
    bool transparentapperar = false;
    bool transparentdisapperar = false;
    UpDownField Autocloseafter = UpDownField::make(1, 32767, 3);
    bool notAutocloseafter = false;
    bool operator==(const ImageDetails&) const = default;
};

namespace initial {
inline const char kOutputFolderPrompt[] = "Please click right button to select the output exe folder->";
inline const char kAppTitle[] = "-you can setup application title here";
inline const char kIconPrompt[] = "Please click right button to select a icon file->";
inline const char kStartImagePrompt[] = "Please click right button to select a image file->";
inline const char kEndImagePrompt[] = "Please click right button to select an image file->";
inline const char kWaterImagePrompt[] = "Please click right button to select a image file->";
inline const char kWaterText[] = "Please input your watermark here!";
inline const char kExcludeApps[] = "CaptureScreen1.exe\r\nCaptureScreen2.exe";
inline constexpr int32_t kWaterColour = 0x0000FFFF; // yellow
FontRecord waterFont();
} // namespace initial

// Ranges of the numbers.
namespace range {
inline constexpr int32_t kMaximumprintMin = 0, kMaximumprintMax = 10000;
inline constexpr int32_t kOutlineMin = 6, kOutlineMax = 100;
inline constexpr int32_t kChecktimesMin = 3, kChecktimesMax = 20;
inline constexpr int32_t kOpenModes = 3, kHorizontalItems = 3, kVerticalItems = 3;
} // namespace range

struct ConversionSettings {
    ConversionSettings();

    // Conversion page
    QString outputfolder;
    QStringList sourcefiles;
    bool packageadditionalfiles = false;
    QStringList additionalfiles;
    // The output carries the viewer's libraries and runs where Qt 6 and
    // Poppler are not installed; off, it is small and uses the system's.
    bool carryruntime = true;

    // Common page
    QString apptitle;
    bool apptitleadd = true;
    bool allowprint = false;
    int32_t Maximumprint = 0;
    int32_t pdfopenmode = 0; // 0 actual size, 1 whole page, 2 fit width
    QString statustext;
    bool allowshownavigatebutton = false;
    QString avigatebuttontext;
    bool allowopenwebsite = false;
    QString allowopenwebsitetext;
    bool allowfullscreen = false;
    bool disableprckey = false;
    int32_t outlinefontsize = 8;

    // Logo page
    bool useicon = false;
    QString iconfile;
    bool showimagebefore = false;
    ImageDetails showimagebeforedetails;
    bool showimageafter = false;
    ImageDetails showimageafterdetails;

    // Embedded fonts page
    bool embedfonts = false;
    QStringList fontfiles;

    // Watermark page
    int32_t watertype = 0; // 0 none, 1 text, 2 image
    QString watertext;
    FontRecord waterfont;
    int32_t watercolor = initial::kWaterColour;
    bool waterbacktransparent = false;
    int32_t waterstringlocation = 0; // 0 custom, 1 relative, 2 random
    UpDownField waterleft1 = UpDownField::make(0, 10000, 0);
    UpDownField watertop1 = UpDownField::make(0, 10000, 0);
    int32_t waterstringlocationher = 0;
    int32_t waterstringlocationver = 0;
    QString waterimagefile;
    UpDownField waterleft2 = UpDownField::make(0, 32767, 0);
    UpDownField watertop2 = UpDownField::make(0, 32767, 0);
    QString waterweb;

    // Exclusion applications page; the memo's lines are separated by CR LF.
    bool allowapprun = false;
    QString excludeapps;
    int32_t checktimes = 5;

    // Not shown; carried by the option and defaults files.
    bool allowshowprintbutton = false;
    bool waterappearcycle = false;
    UpDownField waterwidth1 = UpDownField::make(1, 10000, 275);
    UpDownField waterheight1 = UpDownField::make(1, 10000, 28);
    bool disablenetwork = false;

    bool operator==(const ConversionSettings&) const = default;
};

// A file setting is in effect only when its text names an existing file.
bool NamesExistingFile(const QString& text);

// The panels that the toggles show and hide.
struct PanelVisibility {
    bool Panel3 = false;  // icon row
    bool Panel2 = false;  // start image
    bool Panel4 = false;  // end image
    bool Panel16 = false; // font list
    bool Panel10 = false; // text watermark options
    bool Panel11 = false; // image watermark options
    bool Label63 = false; // watermark link label
    bool Edit31 = false;  // watermark link
    bool Panel6 = false;  // exclusion list
    bool operator==(const PanelVisibility&) const = default;
};
PanelVisibility VisibilityOf(const ConversionSettings& s);

// The toggles whose click handlers the window runs when a change from code
// actually changes their state.
enum class Toggle { UseIcon, ShowImageBefore, ShowImageAfter, EmbedFonts, WaterType, AllowAppRun };

} // namespace ff
