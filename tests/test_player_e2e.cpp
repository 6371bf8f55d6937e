// The real player inside a real output executable: built from the carried
// stub, the PDF section and a package of option files, run offscreen, its
// window read back through the state hook. Damaged outputs end in an error.
#include "format/PackageFormat.h"
#include "format/PackageReader.h"
#include "conversion/Unit2.h"
#include "resources/CarriedStub.h"
#include "player/PrintCountStore.h"
#include "tests/support/TestOutput.h"
#include "tests/support/TestPdf.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include "tests/support/TestFiles.h"
#include "TestPaths.h"

using namespace ff;
using ff::testing::readFile;
using ff::testing::writeFile;

namespace {
// Every output built here shares this identifier: it is both the print-count key in the window
// options and the identifier in the browser switches, so counts a test stores under it are the
// ones the player reads.
const QString kId = QStringLiteral("00112233445566778899AABBCCDDEEFF");

using OptionalWinOptions = std::optional<format::WinOptions>;

// The viewer window's options as the converter writes them.
OptionalWinOptions winOptions(const QString& title, int maxPrints, bool allowPrint, bool closeWeb, bool navigate,
                              bool fullScreen, const QString& status, int view, int font)
{
    format::WinOptions o;
    o.title = title;
    o.maxPrints = maxPrints;
    o.allowPrint = allowPrint;
    o.openAddressOnClose = closeWeb;
    o.closeAddress = "example.org/bye";
    o.navigateButton = navigate;
    o.fullScreenButtons = fullScreen;
    // The navigate address is left empty whenever the navigate button is off.
    o.navigateAddress = navigate ? "https://example.com/nav" : "";
    o.printCountKey = kId;
    o.statusText = status;
    o.openMode = view;
    o.outlineFontSize = font;
    return o;
}
} // namespace

class TestPlayerE2e : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    // Every path a test uses lies inside the one temporary folder, which QTemporaryDir removes
    // along with the test object.
    QString p(const QString& n) { return dir.filePath(n); }

    // An output executable as the converter builds it. No options leave
    // winoptions.dll out of the package.
    QString buildOutput(const QString& name, const QByteArray& pdf, const OptionalWinOptions& options)
    {
        testing::TestOutputContents contents;
        contents.pdf = pdf;
        contents.winOptions = options;
        // The identifier is set even when there are no window options, so every output carries
        // one.
        contents.browserSwitches.identifier = kId;
        return testing::BuildTestOutput(p("out"), name, contents);
    }

    // Qt's own runtime folder, kept out of the temporary folder under watch.
    QString runtimeDir()
    {
        // The folder lies under the test's folder rather than under the player's TMPDIR, so it
        // never shows up in the checks that the temporary folder is left empty.
        const QString r = p("runtime");
        QDir().mkpath(r);
        // Owner-only permissions (0700), which Qt expects of an XDG runtime folder.
        QFile::setPermissions(r, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return r;
    }

    struct Run {
        // The defaults describe a run that never finished: a timeout returns this Run unchanged,
        // so it reads as crashed with exit code -1 and no state.
        int exitCode = -1;
        bool crashed = true;
        QMap<QString, QString> state; // first word -> rest of the line
        // Every state line in order, including repeats that the state map drops.
        QStringList lines;
    };
    // Runs an output with its own temporary and settings folders.
    Run run(const QString& exe, const QString& tmp, const QString& config, const QStringList& extraEnv = {})
    {
        // The folder must exist before it is handed to the player as TMPDIR.
        QDir().mkpath(tmp);
        const QString statePath = p("state.txt");
        // Removing the old file keeps a run that writes no state from reading the previous run's
        // lines.
        QFile::remove(statePath);
        QProcess proc;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("FOLIOFORGE_PLAYER_STATE", statePath);
        env.insert("QT_QPA_PLATFORM", "offscreen");
        // The player's work folder goes under this folder, which is why the tests can require it
        // to be empty afterwards.
        env.insert("TMPDIR", tmp);
        // Settings, saved places and print counts are kept under this folder, so runs that share
        // it share them.
        env.insert("XDG_CONFIG_HOME", config);
        env.insert("XDG_RUNTIME_DIR", runtimeDir());
        // Under the sanitizers a finding must not pass for the player's own exit code 1.
        if (env.contains("ASAN_OPTIONS"))
            env.insert("ASAN_OPTIONS", env.value("ASAN_OPTIONS") + ":exitcode=86");
        // Each extra entry is split at its first '=' only; for example
        // "FOLIOFORGE_PLAYER_FIND=section 6.1" gives the key FOLIOFORGE_PLAYER_FIND and the value
        // "section 6.1".
        for (const QString& kv : extraEnv)
            env.insert(kv.section('=', 0, 0), kv.section('=', 1));
        proc.setProcessEnvironment(env);
        proc.start(exe, {});
        Run r;
        // The player gets 60 seconds; after that it is killed and waited for, and the default Run
        // is returned.
        if (!proc.waitForFinished(60000)) {
            proc.kill();
            proc.waitForFinished();
            return r;
        }
        // A death by signal is reported as a crash; a normal exit keeps its exit code.
        r.crashed = proc.exitStatus() != QProcess::NormalExit;
        r.exitCode = proc.exitCode();
        r.lines = QString::fromUtf8(readFile(statePath)).split('\n', Qt::SkipEmptyParts);
        // Only the first line for each key goes into the map. A line such as "zoom whole 0.84"
        // becomes key "zoom" with value "whole 0.84", and later lines with the same key stay only
        // in lines.
        for (const QString& l : r.lines)
            if (!r.state.contains(l.section(' ', 0, 0)))
                r.state.insert(l.section(' ', 0, 0), l.section(' ', 1));
        return r;
    }

private slots:
    void windowFollowsOptionFiles_data()
    {
        QTest::addColumn<OptionalWinOptions>("options");
        QTest::addColumn<int>("printsMade");
        QTest::addColumn<bool>("withOutline");
        QTest::addColumn<QStringList>("expect"); // "key value" lines that must be in the state

        // No prints have been made against a limit of 3, so printing is offered; open mode 1 shows
        // the whole page; the outline font size of 11 is passed through; the close address is
        // opened.
        QTest::newRow("all on, whole page")
            << winOptions(QString::fromUtf8("Report-caf\u00e9 edition"), 3, true, true, true, true, "Welcome reader", 1, 11)
            << 0 << true
            << QStringList{QString::fromUtf8("title Report-caf\u00e9 edition"), "status Welcome reader", "pages 6",
                           "outline 6 font 11", "print 1", "navigate 1", "fullscreen 1",
                           "open https://example.org/bye"};
        // Open mode 0 is actual size. Font size 0 is expected to come out as 8, and with the
        // close-address option off no "open" line may appear.
        QTest::newRow("actual size, print off, font size no font has")
            << winOptions("Plain", 0, false, false, false, false, "", 0, 0) << 0 << true
            << QStringList{"title Plain", "status ", "outline 6 font 8", "print 0", "navigate 0", "fullscreen 0"};
        // Two prints are already stored against a limit of 2, so printing is off even though it is
        // allowed. Open mode -1 falls to fit width, and a PDF without an outline gives "outline
        // 0".
        QTest::newRow("fit width, limit used up, no outline")
            << winOptions("Limited", 2, true, false, false, false, "s", -1, 9) << 2 << false
            << QStringList{"title Limited", "outline 0 font 9", "print 0"};
        // One of two prints is used, so one is left. Open mode 5 is not 0 or 1, so the test
        // expects fit width.
        QTest::newRow("one print left")
            << winOptions("Limited", 2, true, false, false, false, "s", 5, 9) << 1 << true
            << QStringList{"print 1"};
        // Without window options the title comes from the output's name "nowin", and printing is
        // off.
        QTest::newRow("no winoptions.dll") << OptionalWinOptions{} << 0 << true
                                           << QStringList{"title nowin", "status ", "outline 6 font 8", "print 0"};
    }
    void windowFollowsOptionFiles()
    {
        QFETCH(OptionalWinOptions, options);
        QFETCH(int, printsMade);
        QFETCH(bool, withOutline);
        QFETCH(QStringList, expect);
        // The name doubles as the expected title in the row without options.
        const QString name = options ? "doc" : "nowin";
        testing::TestPdfLayout layout;
        layout.pages = 6;
        layout.outline = withOutline;
        const QString exe = buildOutput(name, testing::MakeTestPdf(layout), options);
        QVERIFY(!exe.isEmpty());

        // Folders are named from the hash of the row's tag, so rows never share print counts,
        // saved places or work folders.
        const QString tmp = p("tmp-" + QString::number(qHash(QTest::currentDataTag())));
        const QString config = p("config-" + QString::number(qHash(QTest::currentDataTag())));
        if (printsMade) {
            // The print counts are seeded at the path under XDG_CONFIG_HOME where the player is
            // expected to read them, before the player starts.
            player::PrintCountStore store(config + "/zelmora/folioforge-player-prints");
            for (int i = 0; i < printsMade; ++i)
                store.add(kId);
        }
        const Run r = run(exe, tmp, config);
        QVERIFY2(!r.crashed && r.exitCode == 0, qPrintable(r.lines.join('\n')));
        // A "done" line marks a run that went all the way through.
        QVERIFY2(r.state.contains("done"), qPrintable(r.lines.join('\n')));
        for (const QString& e : expect)
            QVERIFY2(r.lines.contains(e), qPrintable("missing '" + e + "' in\n" + r.lines.join('\n')));
        // An "open" line may appear only in the row that expects one.
        if (!expect.contains("open https://example.org/bye"))
            QVERIFY(!r.state.contains("open"));

        // The zoom mode is the one the options asked for, and it fits as it should.
        const int view = options ? options->openMode : -1;
        // Open mode 0 maps to "actual" and 1 to "whole"; anything else, including -1, 5 and no
        // options, maps to "fit".
        const QString mode = view == 0 ? "actual" : view == 1 ? "whole" : "fit";
        QCOMPARE(r.state.value("zoom").section(' ', 0, 0), mode);
        // The zoom factor is the second field. Actual size must be exactly 1.0; the other modes
        // must land between 0.1 and 5.
        const double zoom = r.state.value("zoom").section(' ', 1).toDouble();
        if (mode == "actual")
            QCOMPARE(zoom, 1.0);
        else
            QVERIFY(zoom > 0.1 && zoom < 5);

        // The first page was rendered, while the window was built, at the scale it shows at.
        const QString keys = r.state.value("first_key");
        // The value has the form "predicted N shown N"; fields 1 and 3 are the two numbers and
        // must be equal.
        QCOMPARE(keys.section(' ', 1, 1), keys.section(' ', 3, 3));

        // The working folder existed while running and is gone afterwards.
        QVERIFY(r.state.value("workfolder").startsWith(tmp));
        // The work folder the player reported while running no longer exists after it exits.
        QVERIFY(!QFileInfo::exists(r.state.value("workfolder")));
        // Hidden entries are listed as well, so nothing at all may be left in the player's
        // temporary folder.
        QCOMPARE(QDir(tmp).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden), QStringList());
    }

    // The whole chain: settings -> conversion job -> output -> player window.
    void convertedByTheJob()
    {
        // A job view that ignores every status, progress and percent report, so the conversion
        // runs with no output.
        class QuietView : public JobView {
            void setStatus(const QString&) override {}
            void setProgress(int32_t, int32_t) override {}
            void setPercent(const QString&) override {}
            void pump() override {}
        } view;
        // The carried stub is registered before the job runs, since the job builds the output from
        // it.
        registerCarriedStub();
        testing::TestPdfLayout layout;
        layout.pages = 6;
        layout.outline = true;
        QDir().mkpath(p("job"));
        const QString pdf = p("job/Handbook.pdf");
        writeFile(pdf, testing::MakeTestPdf(layout));
        ConversionSettings s;
        // The title is appended to the PDF's base name, which gives the expected "title Handbook -
        // Edition 2".
        s.apptitle = QStringLiteral(" - Edition 2");
        s.statustext = QStringLiteral("Read me");
        s.allowprint = true;
        // Open mode 1 makes the player report "whole".
        s.pdfopenmode = 1;
        s.outlinefontsize = 12;
        s.allowfullscreen = true;
        s.useicon = true;
        s.iconfile = QStringLiteral(FF_TEST_DATA "/two-images-png.ico");
        ConversionJob job(s, view);
        job.RunConversion(pdf, p("job/Handbook.exe"));
        // The job must end with job.t set; otherwise its error message is shown.
        QVERIFY2(job.t, qPrintable(job.errorMessage));
        const Run r = run(p("job/Handbook.exe"), p("job/tmp"), p("job/config"));
        QVERIFY2(!r.crashed && r.exitCode == 0, qPrintable(r.lines.join('\n')));
        for (const QString& e : {QStringLiteral("title Handbook - Edition 2"), QStringLiteral("status Read me"),
                                 QStringLiteral("pages 6"), QStringLiteral("outline 6 font 12"), QStringLiteral("print 1"),
                                 QStringLiteral("fullscreen 1"), QStringLiteral("navigate 0")})
            QVERIFY2(r.lines.contains(e), qPrintable("missing '" + e + "' in\n" + r.lines.join('\n')));
        // The zoom state is checked in isolation here, as the expected list above covers only
        // whole lines.
        QCOMPARE(r.state.value("zoom").section(' ', 0, 0), QStringLiteral("whole"));
        // The chosen icon is the window's icon.
        QVERIFY2(r.state.value("icon").startsWith(QStringLiteral("32x32 ")), qPrintable(r.state.value("icon")));
    }

    // Find in the real program; the place it went to is where the same output
    // reopens, with line 15's view only the first time; another output keeps its own.
    void findThenReopenWhereLeft()
    {
        testing::TestPdfLayout layout;
        layout.pages = 8;
        // Open mode 1 (whole page) on an 8-page document, with no print limit and every button
        // off.
        const OptionalWinOptions options = winOptions("Manual", 0, false, false, false, false, "", 1, 8);
        const QString exe = buildOutput("manual", testing::MakeTestPdf(layout), options);
        QVERIFY(!exe.isEmpty());
        // The find hook searches for "section 6.1" once the window is built.
        const Run found = run(exe, p("tmp-find"), p("config-find"), {"FOLIOFORGE_PLAYER_FIND=section 6.1"});
        QVERIFY2(!found.crashed && found.exitCode == 0, qPrintable(found.lines.join('\n')));
        QVERIFY2(found.lines.contains("find page 6 match 1 of 1"), qPrintable(found.lines.join('\n')));
        QCOMPARE(found.state.value("page"), QString("6"));
        QCOMPARE(found.state.value("zoom").section(' ', 0, 0), QString("whole"));

        // This second run uses the same temporary and settings folders and no find hook; it must
        // open on page 6, the place the first run left.
        const Run again = run(exe, p("tmp-find"), p("config-find"));
        QVERIFY2(!again.crashed && again.exitCode == 0, qPrintable(again.lines.join('\n')));
        QCOMPARE(again.state.value("page"), QString("6"));
        QCOMPARE(again.state.value("zoom").section(' ', 0, 0), QString("whole"));

        // This output differs from the first in its print-count key and its open mode (-1, fit
        // width). Even with the same settings folder it must open on page 1 in fit mode, with
        // nothing carried over from the first output.
        OptionalWinOptions otherOptions = options;
        otherOptions->printCountKey = "FFEEDDCCBBAA99887766554433221100"; // another output's identifier
        otherOptions->openMode = -1;
        const QString other = buildOutput("other", testing::MakeTestPdf(layout), otherOptions);
        const Run fresh = run(other, p("tmp-find"), p("config-find"));
        QVERIFY2(!fresh.crashed && fresh.exitCode == 0, qPrintable(fresh.lines.join('\n')));
        QCOMPARE(fresh.state.value("page"), QString("1"));
        QCOMPARE(fresh.state.value("zoom").section(' ', 0, 0), QString("fit"));
    }

    void hiDpiRendersSharp()
    {
        // Actual size on a screen of pixel ratio 2: pages render at twice 96 dpi.
        const QString exe = buildOutput("hidpi", testing::MakeTestPdf({}),
                                        winOptions("T", 0, true, false, false, false, "", 0, 8));
        // QT_SCALE_FACTOR=2 gives the offscreen screen a device pixel ratio of 2.
        const Run r = run(exe, p("tmp-hidpi"), p("config-hidpi"), {"QT_SCALE_FACTOR=2"});
        QVERIFY2(!r.crashed && r.exitCode == 0, qPrintable(r.lines.join('\n')));
        // 2 × 96 = 192 dpi, written with three decimals.
        QCOMPARE(r.state.value("render_dpi"), QString("192.000"));
        // The size predicted before rendering must equal the one shown.
        QCOMPARE(r.state.value("first_key"), QString("predicted 2667 shown 2667"));
    }

    void damagedOutputsShowAnError_data()
    {
        QTest::addColumn<QString>("damage");
        // "cut 1", "cut 10" and "cut 25" drop that many bytes from the end. "cut to pdf" and "cut
        // to stub" have a letter after "cut ", so they fall past the numeric branch.
        for (const char* d : {"bare player", "cut 1", "cut 10", "cut 25", "cut to pdf", "cut to stub", "noise tail",
                              "lying directory", "lying pdf trailer", "garbage pdf", "empty pdf", "damaged entry",
                              "encrypted-looking pdf"})
            QTest::newRow(d) << QString(d);
    }
    void damagedOutputsShowAnError()
    {
        QFETCH(QString, damage);
        // A sound output that every byte-level damage starts from.
        const QString good = buildOutput("good", testing::MakeTestPdf({}), winOptions("T", 0, true, false, false, false, "", 1, 8));
        QVERIFY(!good.isEmpty());
        const QByteArray all = readFile(good);
        // The bare player program, with nothing appended.
        const QByteArray stub = readFile(FF_PLAYER_PATH);
        PackageReader reader;
        QVERIFY(reader.open(good));
        // The file offset of the first package entry, which is where the PDF section ends.
        const qint64 spkg = reader.entries().first().offset;
        QByteArray bad;
        // The generator is seeded with 7, so the noise is the same on every run.
        QRandomGenerator rng(7);
        auto noise = [&](int n) {
            QByteArray b(n, '\0');
            for (auto& c : b)
                c = char(rng.generate());
            return b;
        };
        QString exe = p("bad.exe");
        if (damage == "bare player") {
            bad = stub;
        } else if (damage.startsWith("cut ") && damage[4].isDigit()) {
            // For example, "cut 25" keeps all.size() - 25 bytes.
            bad = all.left(all.size() - damage.mid(4).toInt());
        } else if (damage == "cut to pdf") {
            // The stub and the PDF section are kept, and the package is removed entirely.
            bad = all.left(spkg);
        } else if (damage == "cut to stub") {
            // The stub is kept with only the first 100 bytes of the PDF section.
            bad = all.left(reader.pdfOffset() + 100);
        } else if (damage == "noise tail") {
            bad = stub + noise(5000);
        } else if (damage == "lying directory") {
            // After the stub and 100 random bytes comes a tail that holds the value 1 << 40, far
            // beyond the file's size, followed by a marker and a zero.
            bad = stub + noise(100) + package::int64Bytes(1LL << 40) + "zsf\x01" + package::int64Bytes(0);
        } else if (damage == "lying pdf trailer") {
            bad = all;
            const QByteArray huge = package::int64Bytes(all.size() * 2);
            // The eight bytes just before the first entry are overwritten with twice the file's
            // size. For a 300000-byte output they would read 600000.
            bad.replace(spkg - 8, 8, huge);
        } else if (damage == "garbage pdf" || damage == "empty pdf" || damage == "encrypted-looking pdf") {
            // These three damages are built as real outputs around a bad PDF, so exe becomes that
            // output rather than bad.exe.
            const QByteArray pdf = damage == "garbage pdf" ? noise(20000)
                                   : damage == "empty pdf" ? QByteArray()
                                                           : QByteArray("%PDF-1.4\n1 0 obj << /Encrypt 2 0 R >> endobj\n%%EOF\n");
            exe = buildOutput("garbage", pdf, winOptions("T", 0, true, false, false, false, "", 1, 8));
            bad = readFile(exe);
        } else if (damage == "damaged entry") {
            bad = all;
            // Bytes 10 to 13 of the window options entry are XORed with 0x5A, damaging that entry
            // while the rest of the file stays as built.
            const auto* e = reader.find(format::WinOptions::archiveName());
            QVERIFY(e);
            for (int i = 10; i < 14; ++i)
                bad[qsizetype(e->offset + i)] = char(bad[qsizetype(e->offset + i)] ^ 0x5A);
        }
        QVERIFY(damage == "empty pdf" || !bad.isEmpty());
        // Only damage made in bytes is written to bad.exe and marked executable; the rebuilt
        // outputs are already executable files.
        if (exe == p("bad.exe")) {
            writeFile(exe, bad);
            QFile::setPermissions(exe, QFile::permissions(exe) | QFile::ExeOwner);
        }
        const QString tmp = p("tmp-bad");
        const Run r = run(exe, tmp, p("config-bad"));
        QVERIFY2(!r.crashed, "the player crashed");
        // Exit code 1 is the player's error exit; under the sanitizers a finding exits with 86
        // instead, so it cannot pass as this error.
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.state.contains("error") && !r.state.value("error").isEmpty(), qPrintable(r.lines.join('\n')));
        // No "done" line may appear, which means the window was never completed.
        QVERIFY(!r.state.contains("done"));
        QCOMPARE(QDir(tmp).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden), QStringList());
    }

    // The scripted hooks never get round what an output forbids, and the
    // report hook fails on a damaged entry.
    void hooksKeepToTheOutput()
    {
        OptionalWinOptions blocking = winOptions("T", 0, true, false, false, false, "", 1, 8);
        // This output forbids screen copies, so the screenshot hook must be refused.
        blocking->blockScreenCopies = true;
        const QString exe = buildOutput("blocked", testing::MakeTestPdf({}), blocking);
        const QString shot = p("blocked.png");
        const Run r = run(exe, p("tmp-blocked"), p("config-blocked"), {"FOLIOFORGE_PLAYER_SCREENSHOT=" + shot});
        QVERIFY2(!r.crashed && r.exitCode == 0, qPrintable(r.lines.join('\n')));
        QVERIFY2(r.lines.contains("screenshot refused"), qPrintable(r.lines.join('\n')));
        // A refused screenshot leaves no file behind.
        QVERIFY(!QFileInfo::exists(shot));

        const QString good = buildOutput("reported", testing::MakeTestPdf({}), winOptions("T", 0, true, false, false, false, "", 1, 8));
        QByteArray bad = readFile(good);
        PackageReader reader;
        QVERIFY(reader.open(good));
        const auto* e = reader.find("option\\winoptions.dll");
        QVERIFY(e);
        // Bytes 12 to 15 of the window options entry are XORed with 0x5A, so that entry's check
        // should fail in the report.
        for (int i = 12; i < 16; ++i)
            bad[qsizetype(e->offset + i)] = char(bad[qsizetype(e->offset + i)] ^ 0x5A);
        const QString badExe = p("reported-bad.exe");
        writeFile(badExe, bad);
        QFile::setPermissions(badExe, QFile::permissions(badExe) | QFile::ExeOwner);
        // The sound output and the damaged one run in turn. Both write to the same report file,
        // which is read right after each run.
        for (const QString& path : {good, badExe}) {
            QProcess proc;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert("FOLIOFORGE_PLAYER_REPORT", p("report.txt"));
            env.insert("QT_QPA_PLATFORM", "offscreen");
            proc.setProcessEnvironment(env);
            proc.start(path, {});
            QVERIFY(proc.waitForFinished(30000));
            // The sound output exits with 0, and the damaged one with 1 and a line starting with
            // "error ".
            QCOMPARE(proc.exitCode(), path == good ? 0 : 1);
            QCOMPARE(readFile(p("report.txt")).contains("\nerror "), path != good);
        }
    }

    void terminationStillRemovesWorkFolder()
    {
        const QString exe = buildOutput("term", testing::MakeTestPdf({}), winOptions("T", 0, true, false, false, false, "", 1, 8));
        const QString tmp = p("tmp-term");
        QDir().mkpath(tmp);
        QProcess proc;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("TMPDIR", tmp);
        env.insert("XDG_CONFIG_HOME", p("config-term"));
        env.insert("XDG_RUNTIME_DIR", runtimeDir());
        proc.setProcessEnvironment(env);
        proc.start(exe, {});
        QVERIFY(proc.waitForStarted());
        // The test waits up to 20 seconds for exactly one folder to appear in the player's
        // temporary folder, which is the player's work folder.
        QTRY_COMPARE_WITH_TIMEOUT(QDir(tmp).entryList(QDir::NoDotAndDotDot | QDir::Dirs).size(), 1, 20000);
        // A short wait lets the player fill its work folder before it is stopped.
        QTest::qWait(300);
        proc.terminate(); // SIGTERM
        QVERIFY(proc.waitForFinished(20000));
        // NormalExit means the player handled SIGTERM and exited on its own; a death by the signal
        // would show as a crash.
        QCOMPARE(proc.exitStatus(), QProcess::NormalExit);
        QCOMPARE(QDir(tmp).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden), QStringList());
    }
};

// The test process itself needs no GUI, because every player runs in its own process.
QTEST_GUILESS_MAIN(TestPlayerE2e)
#include "test_player_e2e.moc"
