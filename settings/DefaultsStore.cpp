/*
 * Writes one page of ConversionSettings to a flat JSON object, and applies such text back member
 * by member. Nearly every value is stored as a string: flags as "1"/"0", numbers in decimal, the
 * font as a descriptor and the colour as hex. Loading runs a chain of Loader steps joined by &&,
 * so the chain's order is the load order, and the first missing or unusable member stops it.
 * Members applied before that point keep their new values. Each toggle that changes fires the
 * ToggleChanged callback as it is applied.
 */
#include "settings/DefaultsStore.h"

#include "platform/Platform.h"
#include "settings/JsonText.h"
#include "util/UnitCommentfunctions.h"

#include <functional>
#include <optional>

namespace ff {

namespace key {
// general.jsn
constexpr char apptitle[] = "apptitle";
constexpr char apptitleadd[] = "apptitleadd";
constexpr char allowfullscreen[] = "allowfullscreen";
constexpr char allowprint[] = "allowprint";
constexpr char allowshowprintbutton[] = "allowshowprintbutton";
constexpr char statustext[] = "statustext";
constexpr char allowshownavigatebutton[] = "allowshownavigatebutton";
constexpr char avigatebuttontext[] = "avigatebuttontext";
constexpr char allowopenwebsite[] = "allowopenwebsite";
constexpr char allowopenwebsitetext[] = "allowopenwebsitetext";
constexpr char disableprckey[] = "disableprckey";
constexpr char outlinefontsize[] = "outlinefontsize";
constexpr char Maximumprint[] = "Maximumprint";
constexpr char pdfopenmode[] = "pdfopenmode";
constexpr char carryruntime[] = "carryruntime";
// logo.jsn
constexpr char useicon[] = "useicon";
constexpr char iconfile[] = "iconfile";
constexpr char showimagebefore[] = "showimagebefore";
constexpr char showimagebeforedetails[] = "showimagebeforedetails";
constexpr char showimageafter[] = "showimageafter";
constexpr char showimageafterdetails[] = "showimageafterdetails";
constexpr char imagefile[] = "imagefile";
constexpr char transparentapperar[] = "transparentapperar";
constexpr char transparentdisapperar[] = "transparentdisapperar";
constexpr char Autocloseafter[] = "Autocloseafter";
constexpr char notAutocloseafter[] = "notAutocloseafter";
// watermark.jsn
constexpr char watertype[] = "watertype";
constexpr char watertext[] = "watertext";
constexpr char waterleft1[] = "waterleft1";
constexpr char watertop1[] = "watertop1";
constexpr char waterheight1[] = "waterheight1";
constexpr char waterwidth1[] = "waterwidth1";
constexpr char waterimagefile[] = "waterimagefile";
constexpr char waterleft2[] = "waterleft2";
constexpr char watertop2[] = "watertop2";
constexpr char waterweb[] = "waterweb";
constexpr char waterstringlocation[] = "waterstringlocation";
constexpr char waterstringlocationher[] = "waterstringlocationher";
constexpr char waterstringlocationver[] = "waterstringlocationver";
constexpr char waterfont[] = "waterfont";
constexpr char watercolor[] = "watercolor";
// excludeapp.jsn
constexpr char excludeapps[] = "excludeapps";
constexpr char allowapprun[] = "allowapprun";
constexpr char disablenetwork[] = "disablenetwork";
constexpr char checktimes[] = "checktimes";
} // namespace key

namespace {

QString flag(bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); }
QString num(int32_t v) { return QString::number(v); }

// Autocloseafter is saved as the up-down's reported position rather than its raw text, so an
// invalid typed value is saved as the last valid one.
json::ObjectWriter imageDetails(const ImageDetails& d)
{
    json::ObjectWriter w;
    w.add(key::imagefile, d.imagefile)
        .add(key::transparentapperar, flag(d.transparentapperar))
        .add(key::transparentdisapperar, flag(d.transparentdisapperar))
        .add(key::Autocloseafter, num(d.Autocloseafter.currentPosition()))
        .add(key::notAutocloseafter, flag(d.notAutocloseafter));
    return w;
}

// Applies the members of one object in load order; every step returns false
// when the member is missing or its value cannot be applied, and the load
// stops there.
class Loader {
public:
    // The Loader holds references, so it must not outlive the parsed value or the callback; inner
    // loaders made by object() share the same callback.
    Loader(const json::Value& object, const ToggleChanged& changed) : m_object(object), m_changed(changed) {}

    bool text(const char* name, QString& target)
    {
        const json::Value* v = m_object.member(name);
        if (!v)
            return false;
        // A null, object or array member reads as its compact JSON text, for example "null", which
        // then fails the number and flag checks rather than being skipped.
        target = v->asText();
        return true;
    }
    bool flag(const char* name, bool& target, std::optional<Toggle> toggle = {})
    {
        QString t;
        if (!text(name, t))
            return false;
        set(target, t == QLatin1String("1"), toggle);
        return true;
    }
    bool spin(const char* name, int32_t& target, int32_t fallback, int32_t min, int32_t max)
    {
        int32_t v = 0;
        if (!number(name, v, fallback))
            return false;
        // A non-numeric value takes the fallback, and then the range applies: outlinefontsize
        // "abc" gives 8, "200" gives 100 and "2" gives 6.
        target = ClampSpin(v, min, max);
        return true;
    }
    bool upDown(const char* name, UpDownField& target, int32_t fallback)
    {
        int32_t v = 0;
        if (!number(name, v, fallback))
            return false;
        // setPosition clamps the value and rewrites the edit text, so Autocloseafter "0" becomes 1
        // with text "1".
        target.setPosition(v);
        return true;
    }
    bool index(const char* name, int32_t& target, int32_t fallback, int32_t count)
    {
        int32_t v = 0;
        if (!number(name, v, fallback))
            return false;
        // An out-of-range index selects nothing: pdfopenmode "5" becomes -1, while "x" takes the
        // fallback 0.
        target = ComboIndex(v, count);
        return true;
    }
    // Radio groups of three: "0", "1" or "2" selects, anything else leaves
    // the selection as it is.
    bool choice(const char* name, int32_t& target, std::optional<Toggle> toggle = {})
    {
        QString t;
        if (!text(name, t))
            return false;
        // A value such as "3" leaves the selection unchanged and still counts as applied, so the
        // load goes on.
        if (t == QLatin1String("0") || t == QLatin1String("1") || t == QLatin1String("2"))
            set(target, t.toInt(), toggle);
        return true;
    }
    bool object(const char* name, const std::function<bool(Loader&)>& apply)
    {
        const json::Value* v = m_object.member(name);
        // A member that is present but is not an object ends the load just as a missing one does.
        if (!v || v->kind != json::Value::Object)
            return false;
        Loader inner(*v, m_changed);
        return apply(inner);
    }
    bool font(const char* name, FontRecord& target)
    {
        QString t;
        if (!text(name, t))
            return false;
        try {
            // A descriptor that fails part-way has already applied its earlier fields to the
            // target.
            DescriptorToFont(t, target);
        } catch (const FontFormatError&) {
            return false;
        }
        return true;
    }
    // The first 8 characters as a hexadecimal number.
    bool colour(const char* name, int32_t& target)
    {
        QString t;
        if (!text(name, t))
            return false;
        return ParseHex32(t.left(8), target);
    }

private:
    bool number(const char* name, int32_t& v, int32_t fallback)
    {
        QString t;
        if (!text(name, t))
            return false;
        // Only a missing member fails; unparsable text becomes the caller's fallback, which spin,
        // upDown and index then bound in their own way.
        if (!ParseInteger(t, v))
            v = fallback;
        return true;
    }
    template <typename T> void set(T& target, T value, std::optional<Toggle> toggle)
    {
        // The new value is stored before the callback runs, so a click handler sees the loaded
        // state; assigning an equal value fires nothing.
        const bool changes = target != value;
        target = value;
        if (changes && toggle && m_changed)
            m_changed(*toggle);
    }

    const json::Value& m_object;
    const ToggleChanged& m_changed;
};

bool loadImageDetails(Loader& l, ImageDetails& d)
{
    return l.text(key::imagefile, d.imagefile) && l.flag(key::transparentapperar, d.transparentapperar) &&
           l.flag(key::transparentdisapperar, d.transparentdisapperar) &&
           l.upDown(key::Autocloseafter, d.Autocloseafter, 3) && l.flag(key::notAutocloseafter, d.notAutocloseafter);
}

// A member added after the first release: files written before it lack it,
// which keeps the setting as it is and ends the load as a complete one.
bool optionalFlag(Loader& l, const char* name, bool& target)
{
    // The flag is loaded into a copy, so a missing member leaves target untouched.
    bool value = target;
    if (l.flag(name, value))
        target = value;
    return true;
}

bool loadGeneral(Loader& l, ConversionSettings& s)
{
    using namespace range;
    // Members are looked up by name, so this order, not the one DefaultsText writes, decides which
    // settings are applied before a failure and the order in which toggle handlers run.
    return l.text(key::apptitle, s.apptitle) && l.flag(key::apptitleadd, s.apptitleadd) &&
           l.flag(key::allowfullscreen, s.allowfullscreen) && l.flag(key::allowprint, s.allowprint) &&
           l.flag(key::allowshowprintbutton, s.allowshowprintbutton) && l.text(key::statustext, s.statustext) &&
           l.flag(key::allowshownavigatebutton, s.allowshownavigatebutton) &&
           l.text(key::avigatebuttontext, s.avigatebuttontext) && l.flag(key::allowopenwebsite, s.allowopenwebsite) &&
           l.spin(key::Maximumprint, s.Maximumprint, 0, kMaximumprintMin, kMaximumprintMax) &&
           l.text(key::allowopenwebsitetext, s.allowopenwebsitetext) && l.flag(key::disableprckey, s.disableprckey) &&
           l.spin(key::outlinefontsize, s.outlinefontsize, 8, kOutlineMin, kOutlineMax) &&
           l.index(key::pdfopenmode, s.pdfopenmode, 0, kOpenModes) && optionalFlag(l, key::carryruntime, s.carryruntime);
}

bool loadLogo(Loader& l, ConversionSettings& s)
{
    // If the before-image details object is missing, the after-image flag and details are never
    // read.
    return l.flag(key::useicon, s.useicon, Toggle::UseIcon) && l.text(key::iconfile, s.iconfile) &&
           l.flag(key::showimagebefore, s.showimagebefore, Toggle::ShowImageBefore) &&
           l.object(key::showimagebeforedetails,
                    [&](Loader& in) { return loadImageDetails(in, s.showimagebeforedetails); }) &&
           l.flag(key::showimageafter, s.showimageafter, Toggle::ShowImageAfter) &&
           l.object(key::showimageafterdetails,
                    [&](Loader& in) { return loadImageDetails(in, s.showimageafterdetails); });
}

bool loadWatermark(Loader& l, ConversionSettings& s)
{
    using namespace range;
    // Watermark fields go through upDown with their own fallbacks; setPosition then clamps each
    // fallback to that field's range.
    return l.choice(key::watertype, s.watertype, Toggle::WaterType) && l.text(key::watertext, s.watertext) &&
           l.upDown(key::waterleft1, s.waterleft1, 0) && l.upDown(key::watertop1, s.watertop1, 0) &&
           l.upDown(key::waterwidth1, s.waterwidth1, 250) && l.upDown(key::waterheight1, s.waterheight1, 250) &&
           l.text(key::waterimagefile, s.waterimagefile) && l.upDown(key::waterleft2, s.waterleft2, 250) &&
           l.upDown(key::watertop2, s.watertop2, 250) && l.text(key::waterweb, s.waterweb) &&
           l.font(key::waterfont, s.waterfont) && l.colour(key::watercolor, s.watercolor) &&
           l.choice(key::waterstringlocation, s.waterstringlocation) &&
           l.index(key::waterstringlocationher, s.waterstringlocationher, 0, kHorizontalItems) &&
           l.index(key::waterstringlocationver, s.waterstringlocationver, 0, kVerticalItems);
}

bool loadExcludeApp(Loader& l, ConversionSettings& s)
{
    using namespace range;
    return l.text(key::excludeapps, s.excludeapps) && l.flag(key::allowapprun, s.allowapprun, Toggle::AllowAppRun) &&
           l.flag(key::disablenetwork, s.disablenetwork) &&
           l.spin(key::checktimes, s.checktimes, 3, kChecktimesMin, kChecktimesMax);
}

} // namespace

QString DefaultsFileName(DefaultsPage page)
{
    switch (page) {
    case DefaultsPage::General: return QStringLiteral("general.jsn");
    case DefaultsPage::Logo: return QStringLiteral("logo.jsn");
    case DefaultsPage::Watermark: return QStringLiteral("watermark.jsn");
    case DefaultsPage::ExcludeApp: return QStringLiteral("excludeapp.jsn");
    }
    return {};
}

QString DefaultsFolder()
{
    // The trailing slash lets DefaultsFileName be appended directly.
    return GetSpecialFolder(platform::CSIDL_COMMON_APPDATA) + QStringLiteral("/zelmora/folioforgepro/");
}

QString DefaultsText(DefaultsPage page, const ConversionSettings& s)
{
    json::ObjectWriter w;
    switch (page) {
    case DefaultsPage::General:
        w.add(key::apptitle, s.apptitle)
            .add(key::apptitleadd, flag(s.apptitleadd))
            .add(key::allowfullscreen, flag(s.allowfullscreen))
            .add(key::allowprint, flag(s.allowprint))
            .add(key::allowshowprintbutton, flag(s.allowshowprintbutton))
            .add(key::statustext, s.statustext)
            .add(key::allowshownavigatebutton, flag(s.allowshownavigatebutton))
            .add(key::avigatebuttontext, s.avigatebuttontext)
            .add(key::allowopenwebsite, flag(s.allowopenwebsite))
            .add(key::allowopenwebsitetext, s.allowopenwebsitetext)
            .add(key::disableprckey, flag(s.disableprckey))
            .add(key::outlinefontsize, num(s.outlinefontsize))
            .add(key::Maximumprint, num(s.Maximumprint))
            .add(key::pdfopenmode, num(s.pdfopenmode))
            .add(key::carryruntime, flag(s.carryruntime));
        break;
    case DefaultsPage::Logo:
        w.add(key::useicon, flag(s.useicon))
            .add(key::iconfile, s.iconfile)
            .add(key::showimagebefore, flag(s.showimagebefore))
            .add(key::showimagebeforedetails, imageDetails(s.showimagebeforedetails))
            .add(key::showimageafter, flag(s.showimageafter))
            .add(key::showimageafterdetails, imageDetails(s.showimageafterdetails));
        break;
    case DefaultsPage::Watermark:
        // Unlike imageDetails, the watermark up-downs are written as their raw typed text, so an
        // invalid entry is saved as is; on load it fails ParseInteger and takes the fallback.
        w.add(key::watertype, num(s.watertype))
            .add(key::watertext, s.watertext)
            .add(key::waterleft1, s.waterleft1.text)
            .add(key::watertop1, s.watertop1.text)
            .add(key::waterheight1, s.waterheight1.text)
            .add(key::waterwidth1, s.waterwidth1.text)
            .add(key::waterimagefile, s.waterimagefile)
            .add(key::waterleft2, s.waterleft2.text)
            .add(key::watertop2, s.watertop2.text)
            .add(key::waterweb, s.waterweb)
            .add(key::waterstringlocation, num(s.waterstringlocation))
            .add(key::waterstringlocationher, num(s.waterstringlocationher))
            .add(key::waterstringlocationver, num(s.waterstringlocationver))
            .add(key::waterfont, FontToDescriptor(s.waterfont))
            .add(key::watercolor, ColourToHex(s.watercolor));
        break;
    case DefaultsPage::ExcludeApp:
        w.add(key::excludeapps, s.excludeapps)
            .add(key::allowapprun, flag(s.allowapprun))
            .add(key::disablenetwork, flag(s.disablenetwork))
            .add(key::checktimes, num(s.checktimes));
        break;
    }
    return w.text();
}

bool ApplyDefaultsText(DefaultsPage page, const QString& text, ConversionSettings& s, const ToggleChanged& changed)
{
    // An empty text, such as the one read when no file exists, changes nothing and reports
    // failure.
    if (text.isEmpty())
        return false;
    const std::optional<json::Value> root = json::Parse(text.toUtf8());
    // Invalid JSON and a root that is not an object are both rejected before any setting is
    // touched.
    if (!root || root->kind != json::Value::Object)
        return false;
    Loader l(*root, changed);
    switch (page) {
    case DefaultsPage::General: return loadGeneral(l, s);
    case DefaultsPage::Logo: return loadLogo(l, s);
    case DefaultsPage::Watermark: return loadWatermark(l, s);
    case DefaultsPage::ExcludeApp: return loadExcludeApp(l, s);
    }
    return false;
}

void SaveDefaults(const QString& folder, DefaultsPage page, const ConversionSettings& s)
{
    WriteTextFile(folder + DefaultsFileName(page), DefaultsText(page, s));
}

bool LoadDefaults(const QString& folder, DefaultsPage page, ConversionSettings& s, const ToggleChanged& changed)
{
    return ApplyDefaultsText(page, ReadTextFileOrMakeFolder(folder + DefaultsFileName(page)), s, changed);
}

} // namespace ff
