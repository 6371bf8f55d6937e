#include "conversion/ConvertBatch.h"

#include "conversion/OptionFiles.h"
#include "util/UnitCommentfunctions.h"

#include <QFileInfo>

namespace ff {

namespace {
QString missing(const QString& path) { return QStringLiteral("File ") + path + QStringLiteral(" does not exists!"); }
QString locked(const QString& path)
{
    return QStringLiteral("File ") + path + QStringLiteral("is being opened by other applications, please close it!");
}
QString badName(const QString& path)
{
    return QStringLiteral("File ") + path +
           QStringLiteral(" has a name with \"|\" or a line break, which cannot be packaged, please rename it!");
}
QString folderInTheWay(const QString& target)
{
    return QStringLiteral("The output folder holds a folder named ") + options::FileName(target) +
           QStringLiteral(", so the program ") + target +
           QStringLiteral(" cannot be written, please rename that folder or choose another output folder!");
}
QString targetIsSource(const QString& source)
{
    return QStringLiteral("File ") + source +
           QStringLiteral(" would be replaced by its own program, please give it the extension .pdf or choose another "
                          "output folder!");
}
} // namespace

QString TargetPathFor(const QString& outputFolder, const QString& sourcefile)
{
    QString folder = outputFolder;
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    const QString name = options::FileName(sourcefile);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A Linux program has no extension: Report.pdf becomes Report.
    return folder + (dot < 0 ? name : name.left(dot));
}

bool IsPackageableName(const QString& path)
{
    return !path.contains(QLatin1Char('|')) && !path.contains(QLatin1Char('\r')) && !path.contains(QLatin1Char('\n'));
}

BatchResult ConvertBatch(BatchHost& host)
{
    const ConversionSettings& s = host.settings();
    const auto refuse = [&](const QString& text) {
        host.message(text);
        return BatchResult::Refused;
    };

    if (s.watertype == 2 && !NamesExistingFile(s.waterimagefile)) {
        host.message(QStringLiteral("Please select watermark image!"));
        host.showWatermarkPage();
        return BatchResult::Refused;
    }
    if (s.sourcefiles.isEmpty()) {
        host.message(QStringLiteral("Please select the PDF source file!"));
        host.addFilesClick();
        return BatchResult::Refused;
    }
    if (!QFileInfo(s.outputfolder).isDir()) {
        host.message(QStringLiteral("Please select the EXE output folder!"));
        host.outputFolderClick();
        return BatchResult::Refused;
    }
    for (const QString& source : s.sourcefiles) {
        if (!NamesExistingFile(source))
            return refuse(missing(source));
        if (IsFileLocked(source))
            return refuse(locked(source));
        if (!IsPackageableName(source))
            return refuse(badName(source));
        const QString target = TargetPathFor(s.outputfolder, source);
        if (QFileInfo(target).isDir())
            return refuse(folderInTheWay(target));
        if (QFileInfo(target) == QFileInfo(source))
            return refuse(targetIsSource(source));
        if (QFileInfo::exists(target) && IsFileLocked(target))
            return refuse(locked(target));
    }
    for (const QString& file : s.additionalfiles) {
        if (!NamesExistingFile(file))
            return refuse(missing(file));
        if (IsFileLocked(file))
            return refuse(locked(file));
        if (!IsPackageableName(file))
            return refuse(badName(file));
    }
    // Fonts and images travel in the package under their own names or extensions.
    QStringList carried = options::CarriedFonts(s);
    if (options::StartImageInEffect(s))
        carried << s.showimagebeforedetails.imagefile;
    if (options::EndImageInEffect(s))
        carried << s.showimageafterdetails.imagefile;
    for (const QString& file : carried)
        if (!IsPackageableName(file))
            return refuse(badName(file));

    QStringList failures;
    const QStringList sources = s.sourcefiles;
    const QString folder = s.outputfolder;
    for (const QString& source : sources) {
        const QString target = TargetPathFor(folder, source);
        const JobOutcome outcome = host.runJob(source, target);
        if (outcome.cancled)
            return BatchResult::Cancelled;
        if (!outcome.F || !outcome.t)
            failures << target;
    }
    if (failures.isEmpty())
        host.message(QStringLiteral("Convert finished!"));
    else
        host.showErrorLog(failures);
    host.enableOpenOutputFolder();
    return failures.isEmpty() ? BatchResult::Finished : BatchResult::FinishedWithFailures;
}

} // namespace ff
