#include "conversion/Unit2.h"

#include "conversion/COMPRESSFUNCTION.h"
#include "conversion/OptionFiles.h"
#include "conversion/UnitChangeIcon.h"
#include "util/UnitCommentfunctions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>

namespace ff {

using namespace ff::options;

namespace {
int64_t sizeOf(const QString& path)
{
    const QFileInfo fi(path);
    return fi.exists() && !fi.isDir() ? fi.size() : 0;
}

// Rounds numerator / denominator (both non-negative) to the nearest integer,
// a half to the even neighbour.
int64_t roundHalfEven(int64_t numerator, int64_t denominator)
{
    const int64_t q = numerator / denominator, r = numerator % denominator;
    if (2 * r > denominator || (2 * r == denominator && (q & 1)))
        return q + 1;
    return q;
}

// Makes the current job point at this one for the duration of a run.
class CurrentJobScope {
public:
    explicit CurrentJobScope(JobHooks* job) : m_previous(currentJob()) { setCurrentJob(job); }
    ~CurrentJobScope() { setCurrentJob(m_previous); }
    CurrentJobScope(const CurrentJobScope&) = delete;
    CurrentJobScope& operator=(const CurrentJobScope&) = delete;

private:
    JobHooks* m_previous;
};

// The output is built under a hidden name beside the target and takes the
// target's name only once it is complete.
QString workingNameFor(const QString& target)
{
    const QFileInfo fi(target);
    return fi.absolutePath() + QStringLiteral("/.") + fi.fileName() + QLatin1Char('.') + NewUniqueName().left(12) +
           QStringLiteral(".part");
}
} // namespace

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
    const auto write = [&](const char* name, const QStringList& lines, bool counted = true) {
        const QString path = staging + QLatin1Char('/') + QLatin1String(name);
        WriteOptionFile(path, lines);
        lists.add(path, OptionArchiveName(name), counted);
    };

    write(kWinSetBrower, WinSetBrowerLines(s, sourcefile, exclusion, NewUniqueName()));
    if (WatermarkFormOf(s) == WatermarkForm::Image)
        lists.add(s.waterimagefile, OptionArchiveName(kWaterImage));
    write(kWaterOptions, WaterOptionsLines(s));
    write(kWinOptions, WinOptionsLines(s, sourcefile, NewUniqueName()));
    if (EndImageInEffect(s)) {
        lists.add(s.showimageafterdetails.imagefile, ImageArchiveName(2, s.showimageafterdetails.imagefile));
        write(kTrmack2, ImageOptionLines(s.showimageafterdetails, 2));
    }
    if (ClosingInEffect(s, exclusion)) {
        write(kAppLists, AppListsLines(exclusion));
        write(kAppTime, AppTimeLines(s));
    }
    if (beforeStartImage)
        beforeStartImage();
    if (StartImageInEffect(s)) {
        lists.add(s.showimagebeforedetails.imagefile, ImageArchiveName(1, s.showimagebeforedetails.imagefile));
        write(kTrmack1, ImageOptionLines(s.showimagebeforedetails, 1));
    }
    for (const QString& font : CarriedFonts(s))
        lists.add(font, FontArchiveName(font));
    write(kTrmacke1, FontListLines(s, false));
    write(kTrmacke2, FontListLines(s, true));
    if (AdditionalFilesInEffect(s))
        for (const QString& file : s.additionalfiles)
            lists.add(file, AdditionalArchiveName(file));
    write(kAddias, AdditionalListLines(s), false);
}

int32_t KilobytesOf(int64_t bytes) { return int32_t(roundHalfEven(std::max<int64_t>(bytes, 0), 1024)); }

int32_t PercentOf(int64_t done, int64_t total)
{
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
    cancled = false;
    F = t = false;
    prosize = oldprosize = m_position = 0;
    errorMessage.clear();
    m_view.setStatus(FileName(targetfile));

    const CurrentJobScope scope(this);
    const QString work = workingNameFor(targetfile);
    stagingFolder = GetTempFolder() + QStringLiteral("zelmora/temp/") + NewUniqueName();
    try {
        if (!QDir().mkpath(stagingFolder))
            throw IoError(QStringLiteral("Cannot create folder \"%1\".").arg(stagingFolder).toStdString());
        TrimNavigateAddress(m_settings);
        PackageLists lists;
        lists.total = sizeOf(sourcefile);
        WritePackageFiles(m_settings, sourcefile, stagingFolder, exclusion, lists, [&] {
            // "head2" starts with the launcher and carries the viewer's libraries.
            F = ExtractStubResource(QStringLiteral("exefile"),
                                    m_settings.carryruntime ? QStringLiteral("head2") : QStringLiteral("head1"), work);
            if (F && m_settings.useicon && NamesExistingFile(m_settings.iconfile) && replaceIcon) {
                try {
                    replaceIcon(work, m_settings.iconfile);
                } catch (const std::exception&) {
                    // The output keeps the player's own icon.
                }
            }
        });
        prosize = KilobytesOf(lists.total);
        m_view.setProgress(0, prosize);
        t = AppendPdfSection(sourcefile, work);
        if (t)
            t = AppendPackage(work, lists.paths, &lists.names);
    } catch (const std::exception& e) {
        t = false;
        errorMessage = QString::fromStdString(e.what());
    }

    DeleteFolderTree(stagingFolder);
    m_view.setStatus(QString());
    if (!cancled && t) {
        QFile::setPermissions(work, QFile::permissions(work) | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther);
        if (std::rename(QFile::encodeName(work).constData(), QFile::encodeName(targetfile).constData()) != 0) {
            t = false;
            errorMessage = QStringLiteral("Cannot write \"%1\".").arg(targetfile);
        }
    }
    if (cancled || !t) {
        QFile::remove(work);
        if (QFileInfo::exists(targetfile))
            QFile::remove(targetfile);
    }
    if (!errorMessage.isEmpty())
        m_view.showError(errorMessage);
}

void ConversionJob::showWork(int64_t kilobytes)
{
    m_position = int32_t(std::clamp<int64_t>(kilobytes, 0, prosize));
    m_view.setProgress(m_position, prosize);
    m_view.setPercent(QString::number(PercentOf(kilobytes, prosize)) + QLatin1Char('%'));
    m_view.pump();
}

void ConversionJob::CSjiaprogress(int64_t dd1)
{
    if (prosize == 0)
        return;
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
    const int64_t v = int64_t(oldprosize) + consumed / 1024;
    if (cancled)
        return;
    if (m_position < v)
        showWork(v);
}

} // namespace ff
