#include "conversion/OptionFiles.h"

#include "platform/Platform.h"
#include "util/UnitCommentfunctions.h"

namespace ff::options {

namespace {
QString flag10(bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); }
QString flag12(bool on) { return on ? QStringLiteral("1") : QStringLiteral("2"); }
} // namespace

QString OptionArchiveName(const char* fileName) { return QLatin1String(kOptionFolder) + QLatin1String(fileName); }

QString FileName(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return path.mid(slash + 1);
}

QString FileExtension(const QString& path)
{
    const QString name = FileName(path);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot);
}

QString BaseName(const QString& path)
{
    const QString name = FileName(path);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

QString ImageArchiveName(int which, const QString& imagePath)
{
    return QLatin1String(kOptionFolder) + QString::number(which) + FileExtension(imagePath);
}

QString FontArchiveName(const QString& fontPath) { return QLatin1String(kFontFolder) + FileName(fontPath); }

QString AdditionalArchiveName(const QString& path) { return QLatin1String(kAdditionalFolder) + FileName(path); }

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
        if (j < whole.size() && whole[j] == QLatin1Char('\r') && j + 1 < whole.size() && whole[j + 1] == QLatin1Char('\n'))
            ++j;
        i = j + 1;
    }
    return result;
}

WatermarkForm WatermarkFormOf(const ConversionSettings& s)
{
    if (s.watertype == 1)
        return WatermarkForm::Text;
    if (s.watertype == 2 && NamesExistingFile(s.waterimagefile))
        return WatermarkForm::Image;
    return WatermarkForm::None;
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
    return s.apptitleadd ? BaseName(sourcefile) + s.apptitle : s.apptitle;
}

void TrimNavigateAddress(ConversionSettings& s) { s.avigatebuttontext = TrimControl(s.avigatebuttontext); }

QStringList WinSetBrowerLines(const ConversionSettings& s, const QString& sourcefile, const QStringList& exclusion,
                              const QString& id)
{
    return {QStringLiteral("~~~~~") + FileExtension(sourcefile),
            QStringLiteral("0"),
            flag10(StartImageInEffect(s)),
            flag10(EndImageInEffect(s)),
            QStringLiteral("0"),
            id,
            QStringLiteral("0"),
            flag10(ClosingInEffect(s, exclusion))};
}

QStringList WaterOptionsLines(const ConversionSettings& s)
{
    switch (WatermarkFormOf(s)) {
    case WatermarkForm::None: return {QStringLiteral("0")};
    case WatermarkForm::Text:
        return {QStringLiteral("1"),
                s.waterweb,
                s.watertext,
                s.waterleft1.text,
                s.watertop1.text,
                s.waterwidth1.text,
                s.waterheight1.text,
                flag10(s.waterbacktransparent),
                FontToDescriptor(s.waterfont),
                ColourToHex(s.watercolor),
                QString::number(s.waterstringlocation),
                flag10(s.waterappearcycle),
                QString::number(s.waterstringlocationher),
                QString::number(s.waterstringlocationver)};
    case WatermarkForm::Image:
        return {QStringLiteral("2"), s.waterweb, s.waterleft2.text, s.watertop2.text, QStringLiteral("100")};
    }
    return {};
}

QStringList WinOptionsLines(const ConversionSettings& s, const QString& sourcefile, const QString& id)
{
    const QString address = TrimControl(s.avigatebuttontext);
    const bool navigate = s.allowshownavigatebutton && !address.isEmpty();
    return {WindowTitle(s, sourcefile),
            QString::number(s.Maximumprint),
            QStringLiteral("0"),
            flag12(s.allowprint),
            flag12(s.allowopenwebsite),
            s.allowopenwebsitetext,
            s.allowshowprintbutton ? QStringLiteral("2") : QStringLiteral("1"),
            flag12(navigate),
            flag12(s.allowfullscreen),
            flag12(s.disableprckey),
            navigate ? address : QString(),
            id,
            flag12(AdditionalFilesInEffect(s)),
            s.statustext,
            QString::number(s.pdfopenmode),
            QString::number(s.outlinefontsize)};
}

QStringList ImageOptionLines(const ImageDetails& d, int which)
{
    return {ImageArchiveName(which, d.imagefile), flag10(d.transparentapperar), flag10(!d.notAutocloseafter),
            d.Autocloseafter.text,                flag10(d.notAutocloseafter), flag10(d.transparentdisapperar)};
}

QStringList AppListsLines(const QStringList& exclusion) { return exclusion; }

QStringList AppTimeLines(const ConversionSettings& s) { return {QString::number(s.checktimes)}; }

QStringList FontListLines(const ConversionSettings& s, bool archiveNames)
{
    QStringList lines{flag10(s.embedfonts)};
    for (const QString& f : CarriedFonts(s))
        lines << (archiveNames ? FontArchiveName(f) : FileName(f));
    return lines;
}

QStringList AdditionalListLines(const ConversionSettings& s)
{
    QStringList lines;
    if (AdditionalFilesInEffect(s))
        for (const QString& f : s.additionalfiles)
            lines << AdditionalArchiveName(f);
    return lines;
}

QByteArray EncodeLines(const QStringList& lines)
{
    QString text;
    for (const QString& l : lines)
        text += l + QLatin1String("\r\n");
    return platform::toAnsi(text);
}

void WriteOptionFile(const QString& path, const QStringList& lines) { WriteBinaryFile(path, EncodeLines(lines)); }

} // namespace ff::options
