/*
 * Runs one conversion: option records are staged in a private folder, and the output is built
 * under a short working name beside the target. The stub is copied in, then the PDF and the
 * package are appended, and the output is committed under the target name only if all of this
 * succeeded. Progress is counted in kilobytes: prosize is the total, oldprosize the finished
 * parts, and m_position the value shown. CSjiaprogress and CsProgress drive the view from these.
 * errorMessage keeps the first failure reason given.
 */
#include "conversion/Unit2.h"

#include "format/COMPRESSFUNCTION.h"
#include "conversion/OptionFiles.h"
#include "conversion/UnitChangeIcon.h"
#include "platform/Platform.h"
#include "platform/PrivateTemp.h"
#include "platform/SafeFiles.h"
#include "util/UnitCommentfunctions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <vector>

namespace ff {

using namespace ff::options;

namespace {
int64_t sizeOf(const QString& path)
{
    const QFileInfo fi(path);
    // A missing path or a folder counts as 0 bytes.
    return fi.exists() && !fi.isDir() ? fi.size() : 0;
}

// Rounds numerator / denominator (both non-negative) to the nearest integer,
// a half to the even neighbour.
int64_t roundHalfEven(int64_t numerator, int64_t denominator)
{
    // For 1536/1024, q=1 and r=512, an exact half with odd q, so the result is 2. For 2560/1024,
    // q=2 is even, so the result stays 2. The denominator must be above zero.
    const int64_t q = numerator / denominator, r = numerator % denominator;
    if (2 * r > denominator || (2 * r == denominator && (q & 1)))
        return q + 1;
    return q;
}

// Makes the current job point at this one for the duration of a run.
class CurrentJobScope {
public:
    // Keeps the previous job and restores it in the destructor, even when an exception leaves the
    // run.
    explicit CurrentJobScope(JobHooks* job) : m_previous(currentJob()) { setCurrentJob(job); }
    ~CurrentJobScope() { setCurrentJob(m_previous); }
    CurrentJobScope(const CurrentJobScope&) = delete;
    CurrentJobScope& operator=(const CurrentJobScope&) = delete;

private:
    JobHooks* m_previous;
};

// While it is built, an output that needs a name has a short one of fixed
// length beside the target, whatever the target's length.
QString workingNameFor(const QString& target, const QString& unique)
{
    // For example, unique "ABCDEF0123456789" and target "/out/Report" give
    // "/out/.ffabcdef012345.tmp". A unique name shorter than 12 characters is used whole.
    return QFileInfo(target).absolutePath() + QStringLiteral("/.ff") + unique.left(12).toLower() + QStringLiteral(".tmp");
}

// Copies the finished stub into the output.
bool copyStub(const QString& stub, const QString& work, QString& why)
{
    platform::ExclusiveFile in, out;
    if (!in.open(stub, platform::ExclusiveFile::ReadOnly)) {
        why = QStringLiteral("Cannot open \"%1\": %2").arg(stub, in.errorString());
        return false;
    }
    if (!out.open(work, platform::ExclusiveFile::ReadWrite)) {
        why = QStringLiteral("Cannot open \"%1\": %2").arg(work, out.errorString());
        return false;
    }
    std::vector<char> buf(1 << 20);
    for (;;) {
        // A negative count is a read error and zero is the end of the stub. Each chunk holds at
        // most 1 MiB.
        const int64_t n = in.read(buf.data(), int64_t(buf.size()));
        if (n < 0) {
            why = QStringLiteral("Read error \"%1\": %2").arg(stub, in.errorString());
            return false;
        }
        if (n == 0)
            return true;
        if (!out.writeAll(buf.data(), n)) {
            why = QStringLiteral("Write error \"%1\": %2").arg(work, out.errorString());
            return false;
        }
    }
}
} // namespace

// Appends path and name together, so the same index pairs them. A counted file adds its size in
// bytes to total.
void PackageLists::add(const QString& path, const QString& name, bool counted)
{
    paths << path;
    names << name;
    if (counted)
        total += sizeOf(path);
}

void WritePackageFiles(const ConversionSettings& s, const QString& sourcefile, const QString& staging,
                       const QStringList& exclusion, PackageLists& lists, const std::function<void()>& beforeStartImage)
{
    // Each record becomes a new file in staging named by fileName() and is queued under
    // archiveName(). Only the additional-files list passes counted as false.
    const auto write = [&](const auto& record, bool counted = true) {
        const QString path = staging + QLatin1Char('/') + QString(record.fileName());
        // Staging files are new: nothing in their place is followed or reused.
        QString why;
        if (!platform::createNewFile(path, format::EncodeLines(record.toLines()), &why))
            throw IoError(why.toStdString());
        lists.add(path, record.archiveName(), counted);
    };

    // The order of the calls below is the order of the package lists. Each image is queued just
    // before its record, and the hook runs between the closing records and the start image.
    write(WinSetBrowerRecord(s, sourcefile, exclusion, NewUniqueName()));
    const format::WaterOptions water = WaterOptionsRecord(s);
    if (water.form == format::WaterOptions::Form::Image)
        lists.add(s.waterimagefile, format::WaterOptions::imageArchiveName());
    write(water);
    write(WinOptionsRecord(s, sourcefile, NewUniqueName()));
    if (EndImageInEffect(s)) {
        const format::ImageOptions end = ImageOptionsRecord(s.showimageafterdetails, format::ImageSlot::End);
        lists.add(s.showimageafterdetails.imagefile, end.imageName);
        write(end);
    }
    if (ClosingInEffect(s, exclusion)) {
        write(AppListRecord(exclusion));
        write(AppTimeRecord(s));
    }
    if (beforeStartImage)
        beforeStartImage();
    if (StartImageInEffect(s)) {
        const format::ImageOptions start = ImageOptionsRecord(s.showimagebeforedetails, format::ImageSlot::Start);
        lists.add(s.showimagebeforedetails.imagefile, start.imageName);
        write(start);
    }
    for (const QString& font : CarriedFonts(s))
        lists.add(font, format::FontArchiveName(font));
    write(FontListRecord(s, format::FontList::Kind::FileNames));
    write(FontListRecord(s, format::FontList::Kind::ArchiveNames));
    if (AdditionalFilesInEffect(s))
        for (const QString& file : s.additionalfiles)
            lists.add(file, format::AdditionalArchiveName(file));
    // The list of additional files is the one record not counted in the progress total.
    write(AdditionalListRecord(s), false);
}

// Negative sizes count as 0. For example, 1536 bytes give 2 and 512 bytes give 0.
int32_t KilobytesOf(int64_t bytes) { return int32_t(roundHalfEven(std::max<int64_t>(bytes, 0), 1024)); }

int32_t PercentOf(int64_t done, int64_t total)
{
    // A total of 0 or less gives 0. For example, 50 of 200 gives 25.
    return total <= 0 ? 0 : int32_t(roundHalfEven(std::max<int64_t>(done, 0) * 100, total));
}

ConversionJob::ConversionJob(ConversionSettings& settings, JobView& view)
    : replaceIcon([](const QString& target, const QString& icon) { ReplaceMainIcon(target, icon); }),
      m_settings(settings),
      m_view(view)
{
}

void ConversionJob::RunConversion(const QString& sourcefile, const QString& targetfile)
{
    const QStringList exclusion = ExclusionList(m_settings.excludeapps);
    m_view.setStatus(QStringLiteral("preparing.."));
    m_view.pump();
    // Every flag and counter is reset, so one job object can run source after source.
    cancled = false;
    F = t = false;
    prosize = oldprosize = m_position = 0;
    errorMessage.clear();
    m_view.setStatus(format::FileName(targetfile));

    const CurrentJobScope scope(this);
    // The same unique name is used for the staging folder and for the working name.
    const QString unique = NewUniqueName();
    // Nothing reaches the target's name before the output is complete; an
    // existing target stays as it was until then, and after any failure.
    platform::StagingFolder staging;
    platform::PendingOutput output;
    QString work;
    try {
        QString why;
        if (!staging.create(unique, &why))
            throw IoError(why.toStdString());
        stagingFolder = staging.path();
        const QString workingName = workingNameFor(targetfile, unique);
        staging.recordOutsideFile(workingName);
        if (!output.create(targetfile, workingName, &why))
            throw IoError(why.toStdString());
        work = output.path();
        TrimNavigateAddress(m_settings);
        PackageLists lists;
        // The total starts with the source's size, and each counted file in the lists adds to it.
        lists.total = sizeOf(sourcefile);
        WritePackageFiles(m_settings, sourcefile, stagingFolder, exclusion, lists, [&] {
            // The stub gets its icon in the staging folder, where it can be
            // replaced under a temporary name, then goes into the output.
            // "head2" starts with the launcher and carries the viewer's libraries.
            const QString stub = stagingFolder + QStringLiteral("/stub");
            // Uses "head2" when the runtime is carried and "head1" otherwise. A failed extraction
            // leaves F false, and the copy below is then skipped.
            F = ExtractStubResource(QStringLiteral("exefile"),
                                    m_settings.carryruntime ? QStringLiteral("head2") : QStringLiteral("head1"), stub);
            if (F && m_settings.useicon && NamesExistingFile(m_settings.iconfile) && replaceIcon) {
                // Any exception from the icon replacement is swallowed, so a bad icon never fails
                // the job.
                try {
                    replaceIcon(stub, m_settings.iconfile);
                } catch (const std::exception&) {
                    // The output keeps the player's own icon.
                }
            }
            QString copyWhy;
            if (F && !copyStub(stub, work, copyWhy)) {
                F = false;
                failed(copyWhy);
            }
        });
        // prosize is known only after every package file is listed, so the bar is reset here
        // rather than earlier.
        prosize = KilobytesOf(lists.total);
        m_view.setProgress(0, prosize);
        // Any exception from the steps above lands in the catch, which sets t false and keeps the
        // first reason.
        t = AppendPdfSection(sourcefile, work);
        if (t)
            t = AppendPackage(work, lists.paths, &lists.names);
    } catch (const std::exception& e) {
        t = false;
        failed(QString::fromStdString(e.what()));
    }

    // Commits only when the job was not cancelled and every step succeeded; a failed commit
    // becomes a failure with its reason.
    if (!cancled && t) {
        QString why;
        if (!output.commit(&why)) {
            t = false;
            failed(why);
        }
    }
    if (cancled || !t)
        output.discard();
    // Because every exception is caught above, the staging folder is removed on success, failure
    // and cancel alike.
    staging.remove();
    m_view.setStatus(QString());
    // A cancel clears the reason. A failure without one gets a generic "Cannot write" text naming
    // the target.
    if (cancled || !t) {
        if (cancled)
            errorMessage.clear();
        else if (errorMessage.isEmpty())
            errorMessage = QStringLiteral("Cannot write \"%1\"").arg(targetfile);
    }
    // The output's own path means nothing to the user; its target does.
    if (!work.isEmpty())
        errorMessage.replace(work, targetfile);
}

// The first reason wins; later calls keep it unchanged.
void ConversionJob::failed(const QString& reason)
{
    if (errorMessage.isEmpty())
        errorMessage = reason;
}

void ConversionJob::showWork(int64_t kilobytes)
{
    // The shown position is held between 0 and prosize.
    m_position = int32_t(std::clamp<int64_t>(kilobytes, 0, prosize));
    m_view.setProgress(m_position, prosize);
    m_view.setPercent(QString::number(PercentOf(kilobytes, prosize)) + QLatin1Char('%'));
    m_view.pump();
}

void ConversionJob::CSjiaprogress(int64_t dd1)
{
    if (prosize == 0)
        return;
    // Adds whole kilobytes, truncated, so 1500 bytes add 1. The count still grows after a cancel
    // but is no longer shown. At 99% the view is pumped a second time.
    oldprosize += int32_t(dd1 / 1024);
    if (cancled)
        return;
    showWork(oldprosize);
    if (PercentOf(oldprosize, prosize) == 99)
        m_view.pump();
}

void ConversionJob::CsProgress(int64_t consumed)
{
    if (prosize == 0)
        return;
    // consumed is in bytes and is measured from the finished parts. The bar only moves forward,
    // never back.
    const int64_t v = int64_t(oldprosize) + consumed / 1024;
    if (cancled)
        return;
    if (m_position < v)
        showWork(v);
}

} // namespace ff
