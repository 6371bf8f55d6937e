/*
 * Checks every input of the Convert command before anything is written, then converts each source
 * PDF through the BatchHost. The checks run in a fixed order: the settings as a whole (watermark
 * image, source list, output folder), then each source, the additional files, the carried fonts
 * and images, and finally the watermark image and the icon. The first problem is shown as a
 * message and ends the command with Refused. Only when every check passes does the second loop
 * call runJob for each source with its TargetPathFor target. That loop stops at once on cancel and
 * collects failed targets for the error log.
 */
#include "conversion/ConvertBatch.h"

#include "conversion/OptionFiles.h"
#include "platform/SafeFiles.h"
#include "util/UnitCommentfunctions.h"

#include <QFileInfo>
#include <QHash>

namespace ff {

using WatermarkForm = format::WaterOptions::Form;
using options::WatermarkFormOf;

namespace {
QString missing(const QString& path) { return QStringLiteral("File ") + path + QStringLiteral(" does not exists!"); }
QString locked(const QString& path)
{
    return QStringLiteral("File ") + path + QStringLiteral("is being opened by other applications, please close it!");
}
QString badName(const QString& path)
{
    return QStringLiteral("File ") + path +
           QStringLiteral(" has a name with \"|\", \"\\\" or a line break, which cannot be packaged, please rename it!");
}
QString notRegular(const QString& path)
{
    return QStringLiteral("File ") + path + QStringLiteral(" is not a regular file, please choose a file!");
}
QString sameTarget(const QString& first, const QString& second, const QString& target)
{
    return QStringLiteral("Files ") + first + QStringLiteral(" and ") + second +
           QStringLiteral(" would both be converted to ") + target +
           QStringLiteral(", please rename one of them or convert them separately!");
}
QString writeProtected(const QString& path)
{
    return QStringLiteral("File ") + path +
           QStringLiteral(" is write-protected, please remove the protection or choose another output folder!");
}
// Empty and Locked get their own texts; NotPdf and any other state fall to the generic "not a PDF
// or damaged" text.
QString unusablePdf(const QString& path, PdfState state)
{
    switch (state) {
    case PdfState::Empty: return QStringLiteral("File ") + path + QStringLiteral(" is empty!");
    case PdfState::Locked:
        return QStringLiteral("File ") + path +
               QStringLiteral(" is protected by a password, please remove the password and convert it again!");
    default:
        return QStringLiteral("File ") + path + QStringLiteral(" is not a PDF document or is damaged!");
    }
}
QString folderInTheWay(const QString& target)
{
    return QStringLiteral("The output folder holds a folder named ") + format::FileName(target) +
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
    // The slash is added only when it is missing, so "/out" and "/out/" give the same target.
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    const QString name = format::FileName(sourcefile);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A Linux program has no extension: Report.pdf becomes Report.
    return folder + (dot < 0 ? name : name.left(dot));
}

BatchResult ConvertBatch(BatchHost& host)
{
    const ConversionSettings& s = host.settings();
    // Shows the text and yields Refused, so that each check below can end the command in one line.
    const auto refuse = [&](const QString& text) {
        host.message(text);
        return BatchResult::Refused;
    };

    // Checks the raw watermark type. Type 2 with no existing image sends the user to the Watermark
    // page instead of silently dropping the watermark.
    if (s.watertype == 2 && !NamesExistingFile(s.waterimagefile)) {
        host.message(QStringLiteral("Please select watermark image!"));
        host.showWatermarkPage();
        return BatchResult::Refused;
    }
    // The host acts as if the button had been clicked, so the user can fix the input straight
    // away.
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
    // Maps each target to the first source that produces it. For example, a/Report.pdf and
    // b/Report.pdf both become out/Report and are refused together with both names.
    QHash<QString, QString> sourceOfTarget;
    for (const QString& source : s.sourcefiles) {
        // Existence is checked first, and then regular-file status, before anything is opened for
        // locking or parsing.
        if (!NamesExistingFile(source))
            return refuse(missing(source));
        // A FIFO or device would make every later open wait for ever.
        if (!platform::isRegularFile(source))
            return refuse(notRegular(source));
        if (IsFileLocked(source))
            return refuse(locked(source));
        if (!IsPackageableName(source))
            return refuse(badName(source));
        if (const PdfState pdf = CheckPdfSource(source); pdf != PdfState::Usable)
            return refuse(unusablePdf(source, pdf));
        const QString target = TargetPathFor(s.outputfolder, source);
        if (QFileInfo(target).isDir())
            return refuse(folderInTheWay(target));
        // Catches a source that would overwrite itself, such as "/out/Report" with no extension
        // converted into the folder "/out".
        if (platform::isSameFile(source, target))
            return refuse(targetIsSource(source));
        if (const auto it = sourceOfTarget.constFind(target); it != sourceOfTarget.constEnd())
            return refuse(sameTarget(*it, source, target));
        sourceOfTarget.insert(target, source);
        // A target that already exists must be replaceable. A target that does not exist yet skips
        // both of these checks.
        if (QFileInfo::exists(target) && IsFileLocked(target))
            return refuse(locked(target));
        if (QFileInfo::exists(target) && platform::isWriteProtected(target))
            return refuse(writeProtected(target));
    }
    // The additional files are checked whether or not their packaging is switched on, but they get
    // no PDF check.
    for (const QString& file : s.additionalfiles) {
        if (!NamesExistingFile(file))
            return refuse(missing(file));
        if (!platform::isRegularFile(file))
            return refuse(notRegular(file));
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
    for (const QString& file : carried) {
        if (!platform::isRegularFile(file))
            return refuse(notRegular(file));
        if (!IsPackageableName(file))
            return refuse(badName(file));
    }
    // The watermark image and the icon travel under fixed names, but are read all the same.
    if (WatermarkFormOf(s) == WatermarkForm::Image && !platform::isRegularFile(s.waterimagefile))
        return refuse(notRegular(s.waterimagefile));
    // An icon that does not exist is not refused here; only an existing path that is not a regular
    // file is.
    if (s.useicon && NamesExistingFile(s.iconfile) && !platform::isRegularFile(s.iconfile))
        return refuse(notRegular(s.iconfile));

    QStringList failures;
    // The loop works on copies taken now, so changes made to the settings while jobs run cannot
    // change which sources are converted or where they go.
    const QStringList sources = s.sourcefiles;
    const QString folder = s.outputfolder;
    for (const QString& source : sources) {
        const QString target = TargetPathFor(folder, source);
        const JobOutcome outcome = host.runJob(source, target);
        // Cancelling ends the batch at once. The remaining sources are not run, and neither a
        // message nor the error log is shown.
        if (outcome.cancled)
            return BatchResult::Cancelled;
        // Each failed target with the reason, once.
        if (!outcome.F || !outcome.t)
            failures << (outcome.reason.isEmpty() ? target : target + QStringLiteral(": ") + outcome.reason);
    }
    if (failures.isEmpty())
        host.message(QStringLiteral("Convert finished!"));
    else
        host.showErrorLog(failures);
    host.enableOpenOutputFolder();
    return failures.isEmpty() ? BatchResult::Finished : BatchResult::FinishedWithFailures;
}

} // namespace ff
