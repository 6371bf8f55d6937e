/*
 * Turns the conversion settings into the format/ records for one conversion. The …InEffect helpers
 * decide which optional parts apply: each needs its switch, and where a file is named, also that
 * the file exists. The record builders use the same helpers, so each record agrees with what
 * WritePackageFiles actually packages.
 */
#include "conversion/OptionFiles.h"

#include "util/UnitCommentfunctions.h"

namespace ff::options {

using namespace ff::format;

// For example, "notepad.exe\r\n\r\nCalc\n" gives ["NOTEPAD.EXE", "CALC"]. CRLF, a lone CR and a
// lone LF each end a line, and blank lines are dropped. Only ASCII a–z are upper-cased, so other
// letters stay as typed.
QStringList ExclusionList(const QString& memoText)
{
    const QString whole = TrimControl(memoText);
    QStringList result;
    qsizetype i = 0;
    while (i < whole.size()) {
        qsizetype j = i;
        while (j < whole.size() && whole[j] != QLatin1Char('\r') && whole[j] != QLatin1Char('\n'))
            ++j;
        QString line = TrimControl(whole.mid(i, j - i));
        if (!line.isEmpty()) {
            for (QChar& c : line)
                if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
                    c = QChar(c.unicode() - 'a' + 'A');
            result << line;
        }
        // A CR followed by LF is consumed as one break, so it does not count as two line ends.
        if (j < whole.size() && whole[j] == QLatin1Char('\r') && j + 1 < whole.size() && whole[j + 1] == QLatin1Char('\n'))
            ++j;
        i = j + 1;
    }
    return result;
}

// Type 2 with a missing image, and any type other than 1 or 2, both give None.
WaterOptions::Form WatermarkFormOf(const ConversionSettings& s)
{
    if (s.watertype == 1)
        return WaterOptions::Form::Text;
    if (s.watertype == 2 && NamesExistingFile(s.waterimagefile))
        return WaterOptions::Form::Image;
    return WaterOptions::Form::None;
}

bool StartImageInEffect(const ConversionSettings& s)
{
    return s.showimagebefore && NamesExistingFile(s.showimagebeforedetails.imagefile);
}

bool EndImageInEffect(const ConversionSettings& s)
{
    return s.showimageafter && NamesExistingFile(s.showimageafterdetails.imagefile);
}

bool ClosingInEffect(const ConversionSettings& s, const QStringList& exclusion)
{
    return s.allowapprun && !exclusion.isEmpty();
}

bool AdditionalFilesInEffect(const ConversionSettings& s)
{
    return s.packageadditionalfiles && !s.additionalfiles.isEmpty();
}

// Keeps the list order and drops fonts that do not exist without any message.
QStringList CarriedFonts(const ConversionSettings& s)
{
    QStringList fonts;
    if (s.embedfonts)
        for (const QString& f : s.fontfiles)
            if (NamesExistingFile(f))
                fonts << f;
    return fonts;
}

QString WindowTitle(const ConversionSettings& s, const QString& sourcefile)
{
    // When apptitleadd is set, the source's BaseName is put directly before the title, with no
    // separator added.
    return s.apptitleadd ? BaseName(sourcefile) + s.apptitle : s.apptitle;
}

void TrimNavigateAddress(ConversionSettings& s) { s.avigatebuttontext = TrimControl(s.avigatebuttontext); }

WinSetBrower WinSetBrowerRecord(const ConversionSettings& s, const QString& sourcefile, const QStringList& exclusion,
                                const QString& id)
{
    WinSetBrower r;
    r.extension = FileExtension(sourcefile);
    r.startImage = StartImageInEffect(s);
    r.endImage = EndImageInEffect(s);
    r.identifier = id;
    r.closePrograms = ClosingInEffect(s, exclusion);
    return r;
}

WaterOptions WaterOptionsRecord(const ConversionSettings& s)
{
    WaterOptions r;
    r.form = WatermarkFormOf(s);
    // Text copies every watermark field. Image copies only the address and the position, leaving
    // the other fields at their defaults.
    switch (r.form) {
    case WaterOptions::Form::None: break;
    case WaterOptions::Form::Text:
        r.address = s.waterweb;
        r.text = s.watertext;
        r.left = TypedNumber::typed(s.waterleft1.text);
        r.top = TypedNumber::typed(s.watertop1.text);
        r.width = TypedNumber::typed(s.waterwidth1.text);
        r.height = TypedNumber::typed(s.waterheight1.text);
        r.transparentBackground = s.waterbacktransparent;
        r.fontDescriptor = FontToDescriptor(s.waterfont);
        r.backColour = s.watercolor;
        r.placement = s.waterstringlocation;
        r.appearCycle = s.waterappearcycle;
        r.horizontal = s.waterstringlocationher;
        r.vertical = s.waterstringlocationver;
        break;
    case WaterOptions::Form::Image:
        r.address = s.waterweb;
        r.left = TypedNumber::typed(s.waterleft2.text);
        r.top = TypedNumber::typed(s.watertop2.text);
        break;
    }
    return r;
}

WinOptions WinOptionsRecord(const ConversionSettings& s, const QString& sourcefile, const QString& id)
{
    // The address is trimmed here too. The navigate button appears only when it is enabled and the
    // trimmed address is not empty, and the address stays blank otherwise.
    const QString address = TrimControl(s.avigatebuttontext);
    WinOptions r;
    r.title = WindowTitle(s, sourcefile);
    r.maxPrints = s.Maximumprint;
    r.allowPrint = s.allowprint;
    r.openAddressOnClose = s.allowopenwebsite;
    r.closeAddress = s.allowopenwebsitetext;
    r.showPrintButton = s.allowshowprintbutton;
    r.navigateButton = s.allowshownavigatebutton && !address.isEmpty();
    r.fullScreenButtons = s.allowfullscreen;
    r.blockScreenCopies = s.disableprckey;
    r.navigateAddress = r.navigateButton ? address : QString();
    r.printCountKey = id;
    r.restoreAdditionalFiles = AdditionalFilesInEffect(s);
    r.statusText = s.statustext;
    r.openMode = s.pdfopenmode;
    r.outlineFontSize = s.outlinefontsize;
    return r;
}

ImageOptions ImageOptionsRecord(const ImageDetails& d, ImageSlot slot)
{
    ImageOptions r;
    r.slot = slot;
    r.imageName = ImageArchiveName(slot, d.imagefile);
    r.fadeIn = d.transparentapperar;
    // autoClose and untilClick come from the same flag, so exactly one of them is true.
    r.autoClose = !d.notAutocloseafter;
    r.seconds = TypedNumber::typed(d.Autocloseafter.text);
    r.untilClick = d.notAutocloseafter;
    r.fadeOut = d.transparentdisapperar;
    return r;
}

AppList AppListRecord(const QStringList& exclusion) { return {exclusion}; }

AppTime AppTimeRecord(const ConversionSettings& s) { return {s.checktimes}; }

FontList FontListRecord(const ConversionSettings& s, FontList::Kind kind)
{
    FontList r;
    r.kind = kind;
    r.embedded = s.embedfonts;
    for (const QString& f : CarriedFonts(s))
        r.fonts << FileName(f);
    return r;
}

AdditionalList AdditionalListRecord(const ConversionSettings& s)
{
    AdditionalList r;
    // When additional files are not in effect, the record is still made, with an empty list.
    if (AdditionalFilesInEffect(s))
        for (const QString& f : s.additionalfiles)
            r.archiveNames << AdditionalArchiveName(f);
    return r;
}

} // namespace ff::options
