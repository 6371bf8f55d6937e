// The conversion job and the Convert command, end to end: real option files,
// real output executables read back and run.
#include "conversion/ConvertBatch.h"
#include "conversion/OptionFiles.h"
#include "format/PackageReader.h"
#include "conversion/Unit2.h"
#include "platform/Platform.h"
#include "resources/CarriedStub.h"
#include "util/UnitCommentfunctions.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include "tests/support/PaddedPdf.h"
#include "tests/support/TestFiles.h"
#include "TestPaths.h"

using namespace ff;
using ff::testing::randomBytes;
using ff::testing::writeFile;

namespace {

// Creates the parent folder first so the writer can open the path. A new page starts before every
// page except the first, so the file has exactly the given number of pages.
QString makePdf(const QString& path, int pages)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QPdfWriter w(path);
    QPainter p(&w);
    for (int i = 0; i < pages; ++i) {
        if (i)
            w.newPage();
        p.drawText(200, 400, QStringLiteral("Page %1").arg(i + 1));
    }
    return path;
}

// On an open failure this returns one entry with the reader's error, so a list comparison shows
// why instead of an empty list.
QStringList entryNames(const QString& exe)
{
    PackageReader r;
    if (!r.open(exe))
        return {QStringLiteral("<unreadable: %1>").arg(r.errorString())};
    QStringList names;
    for (const auto& e : r.entries())
        names << e.name;
    return names;
}

// Lists only the files directly in the folder whose names start with ".ff". Hidden is needed
// because names beginning with a dot are hidden on Unix.
QStringList tempLeftovers(const QString& folder)
{
    QStringList out;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        const QString f = it.next();
        if (QFileInfo(f).fileName().startsWith(QStringLiteral(".ff")))
            out << f;
    }
    return out;
}

// Records what the job shows; may cancel at a chosen moment.
class RecordingView : public JobView {
public:
    std::function<void(int32_t position)> onProgress;
    QStringList percents, statuses;
    int32_t maximum = -1;
    void setStatus(const QString& text) override { statuses << text; }
    void setProgress(int32_t position, int32_t max) override
    {
        maximum = max;
        if (onProgress && max > 0)
            onProgress(position);
    }
    void setPercent(const QString& text) override { percents << text; }
    void pump() override {}
};

// A copy of the job's public fields after RunConversion, kept because the job itself is gone once
// runJob returns.
struct Outcome {
    bool cancled, F, t;
    int32_t prosize;
    QString staging;
    QString error;
};

// Builds a new job on each call, so every run starts from the given settings without state left by
// an earlier run.
Outcome runJob(ConversionSettings& s, const QString& source, const QString& target, RecordingView& view)
{
    ConversionJob job(s, view);
    job.RunConversion(source, target);
    return {job.cancled, job.F, job.t, job.prosize, job.stagingFolder, job.errorMessage};
}

// Runs an output executable in its report mode and returns the report.
QByteArray playerReport(const QString& exe, const QString& reportPath)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Having this variable set makes the player write its report to the given file.
    env.insert(QStringLiteral("FOLIOFORGE_PLAYER_REPORT"), reportPath);
    // The offscreen platform lets the player run without a display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.start(exe, {});
    // A timeout or a nonzero exit code returns the error text with a prefix, so the startsWith
    // checks fail and show why.
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return "player failed: " + p.readAllStandardError();
    QFile rep(reportPath);
    return rep.open(QIODevice::ReadOnly) ? rep.readAll() : QByteArray("no report");
}

// Returns the first line that starts with "icon ", or fixed text that fails any comparison with a
// real icon line.
QByteArray iconLine(const QByteArray& report)
{
    for (const QByteArray& line : report.split('\n'))
        if (line.startsWith("icon "))
            return line;
    return "no icon line";
}

// The entries, in order, that a run with default settings writes, with no watermark image, images,
// fonts or extra files.
const QStringList kAllOffEntries = {
    QStringLiteral("option\\winsetbrower.dll"), QStringLiteral("option\\wateroptions.dll"),
    QStringLiteral("option\\winoptions.dll"),   QStringLiteral("option\\trmacke1.dll"),
    QStringLiteral("option\\trmacke2.dll"),     QStringLiteral("option\\addias.dll")};

// A scripted main window for the Convert command.
class FakeHost : public BatchHost {
public:
    // The settings that ConvertBatch reads through settings(); each test row edits them before the
    // batch runs.
    ConversionSettings s;
    QStringList log; // every call in order
    // When left unset, runJob answers with the same fixed outcome that the "all good" row expects
    // to end in "Convert finished!".
    std::function<JobOutcome(const QString&, const QString&)> job;
    ConversionSettings& settings() override { return s; }
    void message(const QString& text) override { log << QStringLiteral("message: ") + text; }
    void showWatermarkPage() override { log << QStringLiteral("watermark page"); }
    void addFilesClick() override { log << QStringLiteral("add files"); }
    void outputFolderClick() override { log << QStringLiteral("output folder"); }
    JobOutcome runJob(const QString& source, const QString& target) override
    {
        // Logs only the source's file name and the full target, the form the expected rows use.
        log << QStringLiteral("job: ") + QFileInfo(source).fileName() + QStringLiteral(" -> ") + target;
        return job ? job(source, target) : JobOutcome{false, true, true, {}};
    }
    void showErrorLog(const QStringList& failures) override { log << QStringLiteral("error log: ") + failures.join(';'); }
    void enableOpenOutputFolder() override { log << QStringLiteral("open output folder enabled"); }
};

} // namespace

// Runs whole conversions into one temporary folder shared by all slots, reads the outputs back
// with PackageReader, and runs them in report mode.
class TestJob : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // Joins a relative name onto the temporary folder path with "/".
    QString d(const QString& rel) const { return m_dir.path() + QLatin1Char('/') + rel; }

private slots:
    // QtTest calls initTestCase before any other slot, so the stub is registered before the first
    // job runs.
    void initTestCase() { registerCarriedStub(); }

    void allOffProducesWorkingOutput()
    {
        ConversionSettings s;
        const QString pdf = makePdf(d(QStringLiteral("in/Report.pdf")), 3);
        const QString target = d(QStringLiteral("out/Report.exe"));
        QDir().mkpath(d(QStringLiteral("out")));
        RecordingView view;
        const Outcome first = runJob(s, pdf, target, view);
        QVERIFY(first.F && first.t && !first.cancled);
        // With all options off, only the fixed option entries from kAllOffEntries are packaged, in
        // that order.
        QCOMPARE(entryNames(target), kAllOffEntries);
        QVERIFY(QFileInfo(target).isExecutable());
        // The staging folder is removed after a successful run, and no ".ff" temporary files stay
        // next to the output.
        QVERIFY(!QFileInfo::exists(first.staging));
        QVERIFY(first.staging.startsWith(GetTempFolder() + QStringLiteral("zelmora/temp/")));
        QVERIFY(tempLeftovers(d(QStringLiteral("out"))).isEmpty());
        QVERIFY(first.error.isEmpty());
        // Statuses go from "preparing.." to the target's file name, and end with an empty text
        // that clears the status.
        QCOMPARE(view.statuses.first(), QStringLiteral("preparing.."));
        QCOMPARE(view.statuses.at(1), QStringLiteral("Report.exe"));
        QCOMPARE(view.statuses.last(), QString());

        PackageReader r;
        QVERIFY(r.open(target));
        QFile in(pdf);
        QVERIFY(in.open(QIODevice::ReadOnly));
        // The PDF is carried byte for byte inside the output.
        QCOMPARE(r.readPdf(), in.readAll());
        // With no additional files, the list entry exists but is empty.
        QCOMPARE(r.read(QStringLiteral("option\\addias.dll")), QByteArray());
        const auto win = format::WinOptions::fromLines(format::OptionFileLines(r.read(QStringLiteral("option\\winoptions.dll"))));
        // The default title is the source's base name followed by fixed hint text.
        QCOMPARE(win.title, QStringLiteral("Report-you can setup application title here"));

        // The output runs and finds its own document.
        QFile in2(pdf);
        // The player's report starts with "pdf", the carried PDF's size and a space, which shows
        // it found its own document.
        QVERIFY(playerReport(target, d(QStringLiteral("report.txt"))).startsWith("pdf " + QByteArray::number(in2.size()) + ' '));

        // A second run replaces the output and uses a fresh staging folder.
        RecordingView again;
        const Outcome second = runJob(s, pdf, target, again);
        QVERIFY(second.t);
        // Each run creates a new staging folder rather than reusing the last one, and removes it
        // at the end.
        QVERIFY(second.staging != first.staging);
        QVERIFY(!QFileInfo::exists(second.staging));
    }

    void richMixEntryOrder()
    {
        ConversionSettings s;
        s.watertype = 2;
        s.waterimagefile = writeFile(d(QStringLiteral("rich/mark.jpg")), "jpeg");
        s.showimageafter = true;
        s.showimageafterdetails.imagefile = writeFile(d(QStringLiteral("rich/end.png")), "png");
        s.allowapprun = true;
        // The padding and blank lines are dropped and the name is upper-cased, which gives
        // "CAPTURESCREEN1.EXE\r\n" in applists.dll below.
        s.excludeapps = QStringLiteral(" capturescreen1.exe \r\n\r\n");
        s.showimagebefore = true;
        s.showimagebeforedetails.imagefile = writeFile(d(QStringLiteral("rich/logo.JPG")), "jpg");
        s.embedfonts = true;
        // gone.ttf is never written, and the entry list below holds only myfont\A.ttf, so a
        // missing font is left out.
        s.fontfiles = {writeFile(d(QStringLiteral("rich/f/A.ttf")), "font a"), d(QStringLiteral("rich/gone.ttf"))};
        s.packageadditionalfiles = true;
        s.additionalfiles = {writeFile(d(QStringLiteral("rich/song.mp3")), randomBytes(200000))};
        // The job trims this field in the settings themselves, as checked after the run.
        s.avigatebuttontext = QStringLiteral("  https://example.org  ");
        const QString pdf = makePdf(d(QStringLiteral("rich/Doc.pdf")), 1);
        const QString target = d(QStringLiteral("rich/Doc.exe"));
        RecordingView view;
        const Outcome o = runJob(s, pdf, target, view);
        QVERIFY(o.F && o.t);
        QCOMPARE(s.avigatebuttontext, QStringLiteral("https://example.org")); // written back trimmed
        // The expected order interleaves each image with its option entry; fonts come before the
        // extra file, and addias.dll is always last.
        QCOMPARE(entryNames(target),
                 (QStringList{QStringLiteral("option\\winsetbrower.dll"), QStringLiteral("option\\wateroptionimage.dll"),
                              QStringLiteral("option\\wateroptions.dll"), QStringLiteral("option\\winoptions.dll"),
                              QStringLiteral("option\\2.png"), QStringLiteral("option\\trmack2.dll"),
                              QStringLiteral("option\\applists.dll"), QStringLiteral("option\\apptime.dll"),
                              QStringLiteral("option\\1.JPG"), QStringLiteral("option\\trmack1.dll"),
                              QStringLiteral("myfont\\A.ttf"), QStringLiteral("option\\trmacke1.dll"),
                              QStringLiteral("option\\trmacke2.dll"), QStringLiteral("addi\\song.mp3"),
                              QStringLiteral("option\\addias.dll")}));
        PackageReader r;
        QVERIFY(r.open(target));
        QCOMPARE(r.read(QStringLiteral("option\\applists.dll")), QByteArray("CAPTURESCREEN1.EXE\r\n"));
        QCOMPARE(r.read(QStringLiteral("option\\addias.dll")), QByteArray("addi\\song.mp3\r\n"));
        // The extra file keeps its full 200000 bytes; random content gives it no repeated
        // patterns.
        QCOMPARE(r.read(QStringLiteral("addi\\song.mp3")).size(), 200000);
        QVERIFY(!view.percents.isEmpty());
        // The final percent shown is "100%", so progress reaches the full total.
        QCOMPARE(view.percents.last(), QStringLiteral("100%"));

        // A blank exclusion list writes neither list nor interval.
        s.excludeapps = QStringLiteral("  \r\n \r\n");
        RecordingView blank;
        QVERIFY(runJob(s, pdf, target, blank).t);
        const QStringList names = entryNames(target);
        QVERIFY(!names.contains(QStringLiteral("option\\applists.dll")));
        QVERIFY(!names.contains(QStringLiteral("option\\apptime.dll")));
    }

    void chosenIconReachesTheOutput()
    {
        ConversionSettings s;
        const QString pdf = makePdf(d(QStringLiteral("icon/A.pdf")), 1);
        const QString target = d(QStringLiteral("icon/A.exe"));
        RecordingView view;
        QVERIFY(runJob(s, pdf, target, view).t);
        // This is the player's own icon line, kept as the baseline for the cases below.
        const QByteArray stubIcon = iconLine(playerReport(target, d(QStringLiteral("icon/r0"))));

        s.useicon = true;
        s.iconfile = QStringLiteral(FF_TEST_DATA "/two-images-png.ico");
        QVERIFY(runJob(s, pdf, target, view).t);
        const QByteArray chosen = iconLine(playerReport(target, d(QStringLiteral("icon/r1"))));
        // The chosen icon file's 32x32 image is the one the player reports.
        QVERIFY(chosen.startsWith("icon 32x32 "));
        QVERIFY(chosen != stubIcon);

        // An icon that cannot be used leaves the player's own; the run goes on.
        s.iconfile = writeFile(d(QStringLiteral("icon/bad.ico")), "12345");
        QVERIFY(runJob(s, pdf, target, view).t);
        QCOMPARE(iconLine(playerReport(target, d(QStringLiteral("icon/r2")))), stubIcon);
    }

    void progressRoundsWork()
    {
        // KilobytesOf rounds halves to even, as in the input rules: 512 → 0, 1536 → 2, 2560 → 2.
        QCOMPARE(KilobytesOf(512), 0);
        QCOMPARE(KilobytesOf(513), 1);
        QCOMPARE(KilobytesOf(1536), 2);
        QCOMPARE(KilobytesOf(2560), 2);
        QCOMPARE(PercentOf(1, 8), 12);  // 12.5 -> 12
        QCOMPARE(PercentOf(3, 8), 38);  // 37.5 -> 38
        // A zero total gives 0 rather than dividing by zero.
        QCOMPARE(PercentOf(0, 0), 0);

        // The work total counts the PDF and the listed files except the file list.
        ConversionSettings s;
        const QString pdfOne = writeFile(d(QStringLiteral("small/One.pdf")), "x");
        const QString staging = d(QStringLiteral("small/staging"));
        QDir().mkpath(staging);
        PackageLists lists;
        // The total starts at 1, for the one-byte PDF, so what WritePackageFiles adds is the size
        // of the option files alone.
        lists.total = 1;
        WritePackageFiles(s, pdfOne, staging, options::ExclusionList(s.excludeapps), lists);
        const int64_t optionBytes = lists.total - 1;
        QVERIFY(optionBytes > 0 && optionBytes < 512);
        for (int total : {512, 513}) {
            // The PDF is sized so the PDF plus the option files come to exactly 512 or 513 bytes.
            const QString pdf = writeFile(d(QStringLiteral("small/One.pdf")), QByteArray(total - optionBytes, 'p'));
            RecordingView view;
            const Outcome o = runJob(s, pdf, d(QStringLiteral("small/One.exe")), view);
            QVERIFY(o.t);
            // 512 bytes rounds to 0 KB and no percent is shown; 513 rounds to 1 KB and percents
            // appear.
            QCOMPARE(o.prosize, total == 512 ? 0 : 1);
            QCOMPARE(view.percents.isEmpty(), total == 512);
        }
    }

    // One row cancels while the PDF is being written, the other while the additional file is
    // packaged.
    void cancelLeavesNothing_data()
    {
        QTest::addColumn<bool>("inPackage");
        QTest::newRow("during the PDF section") << false;
        QTest::newRow("during the package") << true;
    }
    void cancelLeavesNothing()
    {
        QFETCH(bool, inPackage);
        ConversionSettings s;
        // 4 MiB of random bytes for both the PDF and the extra file gives enough progress steps
        // for either cancel point.
        const QString pdf = writeFile(d(QStringLiteral("cancel/Big.pdf")), randomBytes(4 << 20));
        s.packageadditionalfiles = true;
        s.additionalfiles = {writeFile(d(QStringLiteral("cancel/extra.bin")), randomBytes(4 << 20))};
        const QString target = d(QStringLiteral("cancel/Big.exe"));
        // A target that already exists must survive a cancelled run unchanged.
        writeFile(target, "an older output"); // stays as it was
        RecordingView view;
        ConversionJob job(s, view);
        // The lower threshold cancels early in the PDF section, and the higher one is passed only
        // later, once packaging has begun.
        view.onProgress = [&](int32_t pos) {
            if (pos > (inPackage ? 4200 : 100))
                job.cancel();
        };
        job.RunConversion(pdf, target);
        QVERIFY(job.cancled);
        QVERIFY(job.F);
        QVERIFY(!job.t);
        // Cancelling leaves the older target untouched, removes staging, leaves no ".ff"
        // temporaries, and sets no error message.
        QCOMPARE(ff::testing::readFile(target), QByteArray("an older output"));
        QVERIFY(!QFileInfo::exists(job.stagingFolder));
        QVERIFY(tempLeftovers(d(QStringLiteral("cancel"))).isEmpty());
        QVERIFY(job.errorMessage.isEmpty());
    }

    void brokenRunEndsCleanly()
    {
        // An additional file that vanished after the checks breaks the package step.
        ConversionSettings s;
        const QString pdf = makePdf(d(QStringLiteral("broken/A.pdf")), 1);
        s.packageadditionalfiles = true;
        // This file is never written, so packaging fails when it tries to read it.
        s.additionalfiles = {d(QStringLiteral("broken/vanished.bin"))};
        const QString target = d(QStringLiteral("broken/A.exe"));
        RecordingView view;
        const Outcome o = runJob(s, pdf, target, view);
        QVERIFY(o.F && !o.t && !o.cancled);
        // The error names the missing file; on failure QVERIFY2 prints the whole message.
        QVERIFY2(o.error.contains(QStringLiteral("vanished.bin")), qPrintable(o.error));
        // A failed run leaves no partial output behind.
        QVERIFY(!QFileInfo::exists(target));
        QVERIFY(!QFileInfo::exists(o.staging));
        QVERIFY(tempLeftovers(d(QStringLiteral("broken"))).isEmpty());

        // A target folder that cannot be written: no stub, no output, no message.
        RecordingView noFolder;
        // Assigning fresh settings first drops the additional files. The target's folder cannot be
        // created under /proc, so the run ends before anything is written.
        const Outcome n = runJob(s = ConversionSettings(), pdf, QStringLiteral("/proc/no-such/A.exe"), noFolder);
        QVERIFY(!n.F && !n.t);
        QVERIFY(!QFileInfo::exists(n.staging));
    }

    // Each row is one check that ConvertBatch makes before any job runs, in the order they are
    // made. %IN% and %OUT% stand for the test's folders and are replaced in the test.
    void convertChecksInOrder_data()
    {
        QTest::addColumn<int>("scenario");
        QTest::addColumn<QStringList>("expected");
        const QString exe = QStringLiteral("%OUT%/a");
        QTest::newRow("watermark image first") << 0 << QStringList{"message: Please select watermark image!", "watermark page"};
        QTest::newRow("no sources") << 1 << QStringList{"message: Please select the PDF source file!", "add files"};
        QTest::newRow("no folder") << 2 << QStringList{"message: Please select the EXE output folder!", "output folder"};
        QTest::newRow("missing source") << 3 << QStringList{"message: File %IN%/missing.pdf does not exists!"};
        // Every source is checked for locks before any job starts, so a lock on the third source
        // still stops the whole batch.
        QTest::newRow("locked third source") << 4 << QStringList{"message: File %IN%/c.pdfis being opened by other applications, please close it!"};
        QTest::newRow("locked target") << 5 << QStringList{"message: File %OUT%/ais being opened by other applications, please close it!"};
        QTest::newRow("missing extra file, packaging off") << 6 << QStringList{"message: File %IN%/gone.bin does not exists!"};
        // Names holding "|", "\" or a line break are refused, because these characters cannot be
        // packaged.
        QTest::newRow("bar in a font name") << 7 << QStringList{"message: File %IN%/a|b.ttf has a name with \"|\", \"\\\" or a line break, which cannot be packaged, please rename it!"};
        QTest::newRow("line break in a source name") << 8 << QStringList{"message: File %IN%/x\ny.pdf has a name with \"|\", \"\\\" or a line break, which cannot be packaged, please rename it!"};
        // With every check passed, the jobs run in source order, then one finish message appears
        // and the output folder is offered.
        QTest::newRow("all good") << 9 << QStringList{"job: a.pdf -> %OUT%/a", "job: b.pdf -> %OUT%/b", "job: c.pdf -> %OUT%/c",
                                                      "message: Convert finished!", "open output folder enabled"};
        // Failed targets are gathered into one error log after all jobs have run, rather than
        // stopping the batch.
        QTest::newRow("failures listed, batch goes on") << 10 << QStringList{"job: a.pdf -> %OUT%/a", "job: b.pdf -> %OUT%/b", "job: c.pdf -> %OUT%/c",
                                                                          "error log: %OUT%/a;%OUT%/c", "open output folder enabled"};
        QTest::newRow("cancel ends the batch silently") << 11 << QStringList{"job: a.pdf -> %OUT%/a", "job: b.pdf -> %OUT%/b"};
        QTest::newRow("folder in place of a target") << 12 << QStringList{
            "message: The output folder holds a folder named b, so the program %OUT%/b cannot be written, please rename that folder or choose another output folder!"};
        // A source with no extension inside the output folder maps to its own path, so converting
        // it would overwrite the source.
        QTest::newRow("source without extension in the output folder") << 13 << QStringList{
            "message: File %OUT%/README would be replaced by its own program, please give it the extension .pdf or choose another output folder!"};
    }
    // Three padded PDFs are the base sources; each scenario changes one thing, and the host's log
    // must match the expected calls exactly.
    void convertChecksInOrder()
    {
        QFETCH(int, scenario);
        QFETCH(QStringList, expected);
        const QString in = d(QStringLiteral("checks/in")), out = d(QStringLiteral("checks/out"));
        QDir().mkpath(out);
        FakeHost h;
        h.s.sourcefiles = {writeFile(in + "/a.pdf", ff::testing::paddedPdf()), writeFile(in + "/b.pdf", ff::testing::paddedPdf()),
                           writeFile(in + "/c.pdf", ff::testing::paddedPdf())};
        h.s.outputfolder = out + QLatin1Char('/');
        // The lock stays open until the slot returns, so ConvertBatch sees the file in use.
        platform::ExclusiveFile lock;
        // m_dir lives as long as the test object, so the folder made by row 12 would affect the
        // later rows.
        QDir(out + "/b").removeRecursively(); // left by the folder row
        switch (scenario) {
        case 0: h.s.watertype = 2; h.s.sourcefiles.clear(); break;
        case 1: h.s.sourcefiles.clear(); break;
        case 2: break;
        case 3: h.s.sourcefiles.insert(1, in + "/missing.pdf"); break;
        case 4: QVERIFY(lock.open(in + "/c.pdf", platform::ExclusiveFile::ReadOnly)); break;
        case 5: QVERIFY(lock.open(writeFile(out + "/a", "old"), platform::ExclusiveFile::ReadOnly)); break;
        case 6: h.s.additionalfiles = {writeFile(in + "/here.bin", "1"), in + "/gone.bin"}; break;
        case 7: h.s.embedfonts = true; h.s.fontfiles = {writeFile(in + "/a|b.ttf", "f")}; break;
        case 8: h.s.sourcefiles << writeFile(in + "/x\ny.pdf", ff::testing::paddedPdf()); break;
        // The sources a.pdf and c.pdf return a failed outcome, so both targets appear in the error
        // log.
        case 10: h.job = [](const QString& src, const QString&) { return JobOutcome{false, true, !src.endsWith("a.pdf") && !src.endsWith("c.pdf"), {}}; }; break;
        case 12: QVERIFY(QDir().mkpath(out + "/b")); break;
        case 13: h.s.sourcefiles << writeFile(out + "/README", ff::testing::paddedPdf()); break;
        // The outcome for b.pdf ends the batch: c.pdf never runs and no message is shown.
        case 11: h.job = [](const QString& src, const QString&) { return JobOutcome{src.endsWith("b.pdf"), true, false, {}}; }; break;
        }
        // The default settings' output folder is what the "no folder" row expects ConvertBatch to
        // refuse.
        if (scenario == 2)
            h.s.outputfolder = ConversionSettings().outputfolder;
        const BatchResult r = ConvertBatch(h);
        for (QString& e : expected)
            e.replace(QStringLiteral("%IN%"), in).replace(QStringLiteral("%OUT%"), out);
        QCOMPARE(h.log, expected);
        // The check rows (0 to 8, 12, 13) are refused before any job; the rows that run jobs are
        // not.
        QCOMPARE(r == BatchResult::Refused, scenario <= 8 || scenario >= 12);
    }

    void targetPathRule()
    {
        // Only the last extension is removed, so "Report.final.PDF" becomes "Report.final", and
        // the folder gets exactly one delimiter with or without a trailing one.
        QCOMPARE(TargetPathFor(QStringLiteral("/out/"), QStringLiteral("/docs/Report.final.PDF")), QStringLiteral("/out/Report.final"));
        QCOMPARE(TargetPathFor(QStringLiteral("/out"), QStringLiteral("/docs/README")), QStringLiteral("/out/README"));
    }
};

QTEST_MAIN(TestJob)
#include "test_job.moc"
