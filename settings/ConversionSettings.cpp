/*
 * Turns typed text into bounded integers the way the window's edits, up-down buttons, spin boxes
 * and drop-down lists do. ParseInteger is the single parser underneath: UpDownField, SpinValue and
 * the defaults loader each add their own range rule on top of it. The file also builds the initial
 * settings from prompt texts and constants, and derives which panels the toggles show.
 */
#include "settings/ConversionSettings.h"

#include "util/Maker.h"

#include <QFileInfo>
#include <algorithm>
#include <limits>

namespace ff {

bool ParseInteger(const QString& text, int32_t& value)
{
    qsizetype i = 0;
    // The sign is remembered here, the digits are summed as a positive 64-bit value, and the
    // result is negated only at the end.
    const bool negative = !text.isEmpty() && text[0] == '-';
    if (!text.isEmpty() && (text[0] == '-' || text[0] == '+'))
        i = 1;
    if (i >= text.size())
        return false;
    int64_t v = 0;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + (c.unicode() - '0');
        // One above the int32 maximum is let through so that "-2147483648" reaches the minimum;
        // "2147483648" passes here but fails the range check below.
        if (v > int64_t(std::numeric_limits<int32_t>::max()) + 1)
            return false;
    }
    if (negative)
        v = -v;
    if (v > std::numeric_limits<int32_t>::max() || v < std::numeric_limits<int32_t>::min())
        return false;
    value = int32_t(v);
    return true;
}

UpDownField UpDownField::make(int32_t min, int32_t max, int32_t initial)
{
    UpDownField f;
    f.min = min;
    f.max = max;
    f.setPosition(initial);
    return f;
}

void UpDownField::setPosition(int32_t value)
{
    position = std::clamp(value, min, max);
    text = QString::number(position);
}

int32_t UpDownField::currentPosition() const
{
    int32_t v = 0;
    // Text that is not a number or lies outside the range falls back to the stored position; with
    // range 1..32767, text "0" reports the last valid position.
    if (ParseInteger(text, v) && v >= min && v <= max)
        return v;
    return position;
}

int32_t ClampSpin(int64_t value, int32_t min, int32_t max) { return int32_t(std::clamp<int64_t>(value, min, max)); }

int32_t SpinValue(const QString& text, int32_t min, int32_t max)
{
    int32_t v = 0;
    // Surrounding spaces are ignored: with range 6..100, " 50 " gives 50, "200" gives 100 and
    // "abc" gives 6.
    return ParseInteger(text.trimmed(), v) ? ClampSpin(v, min, max) : min;
}

int32_t ComboIndex(int32_t index, int32_t count) { return index >= 0 && index < count ? index : -1; }

namespace initial {
FontRecord waterFont()
{
    FontRecord f;
    f.name = QStringLiteral("Tahoma");
    f.colour = 0x00808000; // teal
    f.style = 1;           // bold
    f.setSize(15);         // height -20 at 96 pixels per inch
    return f;
}
} // namespace initial

ConversionSettings::ConversionSettings()
    : outputfolder(initial::kOutputFolderPrompt),
      apptitle(initial::kAppTitle),
      statustext(maker::kCopyright),
      avigatebuttontext(maker::kWebsite),
      allowopenwebsitetext(maker::kWebsite),
      iconfile(initial::kIconPrompt),
      watertext(initial::kWaterText),
      waterfont(initial::waterFont()),
      waterimagefile(initial::kWaterImagePrompt),
      waterweb(maker::kWebsite),
      excludeapps(initial::kExcludeApps)
{
    showimagebeforedetails.imagefile = initial::kStartImagePrompt;
    showimageafterdetails.imagefile = initial::kEndImagePrompt;
}

bool NamesExistingFile(const QString& text)
{
    if (text.isEmpty())
        return false;
    const QFileInfo fi(text);
    return fi.exists() && !fi.isDir();
}

PanelVisibility VisibilityOf(const ConversionSettings& s)
{
    PanelVisibility v;
    v.Panel3 = s.useicon;
    v.Panel2 = s.showimagebefore;
    v.Panel4 = s.showimageafter;
    v.Panel16 = s.embedfonts;
    v.Panel10 = s.watertype == 1;
    v.Panel11 = s.watertype == 2;
    // The link label and edit are shown for either watermark type and hidden for type 0.
    v.Label63 = v.Edit31 = s.watertype == 1 || s.watertype == 2;
    v.Panel6 = s.allowapprun;
    return v;
}

} // namespace ff
