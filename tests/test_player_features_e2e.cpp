// The watermark, carried fonts and files, the watch over listed programs and
// the clipboard guard, each tried in a real output executable: the player
// runs offscreen (under Xvfb for the clipboard) and is read back through its
// state hook and its screenshot.
#include "TestPaths.h"
#include "settings/FontDescriptor.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestOutput.h"
#include "tests/support/TestPdf.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace ff;
using ff::testing::readFile;

namespace {
const QString kId = QStringLiteral("00112233445566778899AABBCCDDEEFF");

// Line 13 restores the additional files; fit to width, no tool buttons.
QStringList winOptions(const QString& restoreFiles = "2", const QString& blockCopies = "2")
{
    // Each call builds a fresh list of sixteen window option lines, and the two parameters fill
    // the tenth entry (blockCopies) and the thirteenth (restoreFiles). With the defaults, copies
    // are not blocked and the additional files are not restored; clipboardKeepsItsEarlierContent
    // passes "1" for the tenth and additionalFilesAndLinks passes its own value for the
    // thirteenth.
    return {"Features", "0", "0", "2", "2", "", "1", "2", "2", blockCopies, "", kId, restoreFiles, "", "-1", "8"};
}

// Parses four space-separated integers, so "40 50 220 60" gives QRect(40, 50, 220, 60), whose
// bottomRight is (259, 109). Any other field count gives a null QRect, and a field that is not a
// number reads as 0.
QRect rectOf(const QString& fields) // "x y w h"
{
    const QStringList f = fields.split(' ');
    return f.size() == 4 ? QRect(f[0].toInt(), f[1].toInt(), f[2].toInt(), f[3].toInt()) : QRect();
}

int countPixels(const QImage& img, const QRect& area, const std::function<bool(QColor)>& test)
{
    int n = 0;
    // The area is clipped to the image first, so a null screenshot or an area that runs off the
    // image counts 0 instead of reading outside the pixels. The loops include bottom and right,
    // matching QRect's inclusive edges.
    const QRect r = area.intersected(img.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += test(img.pixelColor(x, y)) ? 1 : 0;
    return n;
}
} // namespace

class TestPlayerFeaturesE2e : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    QString p(const QString& n) { return dir.filePath(n); }

    // One player run as the test sees it afterwards: exit status, the state hook's lines and the
    // screenshot.
    struct Run {
        int exitCode = -1;
        // These defaults mark a failed run, so the empty Run returned on a build failure or
        // timeout fails every "!crashed && exitCode == 0" check.
        bool crashed = true;
        // Holds only the first line for each key; lines that repeat a key, such as several
        // "extracted" lines, can be seen only through lines.
        QMap<QString, QString> state; // first word -> rest of the line
        QStringList lines;
        QImage shot;
    };

    // Gives each run, keyed by its tag, its own temp folder, state file and screenshot path, while
    // all runs share one config and runtime folder under the test's temporary directory.
    QProcessEnvironment environment(const QString& tag)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        const QString runtime = p("runtime");
        QDir().mkpath(runtime);
        // Owner-only access, as the XDG base directory rules require of a runtime directory.
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QDir().mkpath(p("tmp-" + tag));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        // A per-tag TMPDIR lets run() check afterwards that the player left nothing behind in it.
        env.insert("TMPDIR", p("tmp-" + tag));
        env.insert("XDG_CONFIG_HOME", p("config"));
        env.insert("XDG_RUNTIME_DIR", runtime);
        env.insert("FOLIOFORGE_PLAYER_STATE", p(tag + "-state.txt"));
        env.insert("FOLIOFORGE_PLAYER_SCREENSHOT", p(tag + ".png"));
        // A sanitizer failure then exits with 86, which is distinct from success (0) and from the
        // leftover-files marker (99) that run() sets.
        if (env.contains("ASAN_OPTIONS"))
            env.insert("ASAN_OPTIONS", env.value("ASAN_OPTIONS") + ":exitcode=86");
        return env;
    }

    Run read(const QString& tag, QProcess& proc)
    {
        Run r;
        r.crashed = proc.exitStatus() != QProcess::NormalExit;
        r.exitCode = proc.exitCode();
        // A missing state file reads as empty, leaving lines and state empty, so checks for "done"
        // fail and print nothing useful but do not crash.
        r.lines = QString::fromUtf8(readFile(p(tag + "-state.txt"))).split('\n', Qt::SkipEmptyParts);
        for (const QString& l : r.lines)
            if (!r.state.contains(l.section(' ', 0, 0)))
                r.state.insert(l.section(' ', 0, 0), l.section(' ', 1));
        // Converted to RGB32 so the colour tests see one pixel format; a missing PNG gives a null
        // image.
        r.shot = QImage(p(tag + ".png")).convertToFormat(QImage::Format_RGB32);
        return r;
    }

    Run run(const QString& tag, const testing::TestOutputContents& contents, const QStringList& extraEnv = {})
    {
        // Builds an output executable named by the tag under "out" from the given contents; an
        // empty path means the build failed.
        const QString exe = testing::BuildTestOutput(p("out"), tag, contents);
        if (exe.isEmpty())
            return {};
        QProcess proc;
        QProcessEnvironment env = environment(tag);
        for (const QString& kv : extraEnv)
            env.insert(kv.section('=', 0, 0), kv.section('=', 1));
        proc.setProcessEnvironment(env);
        proc.start(exe, {});
        if (!proc.waitForFinished(60000)) {
            // After a 60 second timeout the player is killed and reaped, and the empty Run reports
            // the failure.
            proc.kill();
            proc.waitForFinished();
            return {};
        }
        Run r = read(tag, proc);
        // Whatever was extracted went with the working folder.
        if (QDir(p("tmp-" + tag)).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden).size() != 0)
            r.exitCode = 99;
        // Exit code 99 here stands for files left in the run's temp folder, not for anything the
        // player returned.
        return r;
    }

    // Used as the failure message, so a failing check prints everything the player reported.
    static QString joined(const Run& r) { return r.lines.join('\n'); }

    testing::TestOutputContents basic(const testing::TestPdfLayout& layout = {})
    {
        testing::TestOutputContents c;
        c.pdf = testing::MakeTestPdf(layout);
        // The default options, with files not restored and copies not blocked; tests that need
        // other values replace winOptions afterwards.
        c.winOptions = format::WinOptions::fromLines(winOptions());
        return c;
    }

private slots:
    void textWatermark_data()
    {
        QTest::addColumn<QString>("placement"); // line 11
        QTest::addColumn<QString>("horizontal"); // line 13
        QTest::addColumn<QString>("vertical");   // line 14
        QTest::newRow("custom") << "0" << "0" << "0";
        QTest::newRow("relative right bottom") << "1" << "2" << "2";
        QTest::newRow("relative centre top") << "1" << "1" << "0";
    }
    void textWatermark()
    {
        QFETCH(QString, placement);
        QFETCH(QString, horizontal);
        QFETCH(QString, vertical);
        FontRecord font;
        font.name = QStringLiteral("DejaVu Sans");
        font.colour = 0xFF0000; // blue: red is in the lowest byte
        font.setSize(20);
        font.style = 1;
        testing::TestOutputContents c = basic();
        // Red box (colour values keep red in the lowest byte) of 220 x 60 at 40, 50.
        c.waterOptions = format::WaterOptions::fromLines({"1", "", "SAMPLE", "40", "50", "220", "60", "0", FontToDescriptor(font), "000000FF",
                       placement, "0", horizontal, vertical});
        // The three codes make the tag unique per row, such as "text-122", so rows never share
        // state files, screenshots or temp folders.
        const QString tag = "text-" + placement + horizontal + vertical;
        const Run r = run(tag, c);
        QVERIFY2(!r.crashed && r.exitCode == 0 && r.state.contains("done"), qPrintable(joined(r)));
        // The watermark line reads as a kind word followed by "x y w h", so the rectangle starts
        // at its second field.
        const QRect box = rectOf(r.state.value("watermark").section(' ', 1));
        const QRect view = rectOf(r.state.value("viewport"));
        QCOMPARE(r.state.value("watermark").section(' ', 0, 0), QString("text"));
        QCOMPARE(box.size(), QSize(220, 60));
        // With a custom placement the box sits at the given 40, 50 inside the viewport;
        // right-bottom puts its corner on the viewport's corner; centre-top centres it, so a
        // viewport 860 wide at left 20 gives left 20 + (860 - 220) / 2 = 340.
        if (placement == "0")
            QCOMPARE(box.topLeft(), view.topLeft() + QPoint(40, 50));
        else if (horizontal == "2")
            QCOMPARE(box.bottomRight(), view.bottomRight());
        else
            QCOMPARE(box.topLeft(), QPoint(view.left() + (view.width() - 220) / 2, view.top()));

        // The box is filled with the background colour and holds blue text.
        QVERIFY(!r.shot.isNull());
        auto red = [](QColor c) { return c.red() > 200 && c.green() < 60 && c.blue() < 60; };
        auto blue = [](QColor c) { return c.blue() > 150 && c.red() < 100 && c.green() < 100; };
        // The top 8 rows hold no text, so all 220 × 8 = 1760 pixels there must be the red
        // background.
        QCOMPARE(countPixels(r.shot, QRect(box.topLeft(), QSize(220, 8)), red), 220 * 8);
        QVERIFY(countPixels(r.shot, box, blue) > 100);
        // The same-sized area starting 62 pixels lower (height 60 plus 2) must have no red, which
        // shows the fill stays inside the box.
        QCOMPARE(countPixels(r.shot, box.translated(0, box.height() + 2), red), 0); // and nothing beyond it
    }

    void transparentWatermarkLeavesThePageVisible()
    {
        FontRecord font;
        font.name = QStringLiteral("DejaVu Sans");
        font.setSize(20);
        testing::TestOutputContents c = basic();
        // Differs from the text case only in the eighth value, "1" instead of "0"; the same red
        // background then must not appear anywhere in the box.
        c.waterOptions = format::WaterOptions::fromLines({"1", "", "SAMPLE", "40", "50", "220", "60", "1", FontToDescriptor(font), "000000FF",
                       "0", "0", "0", "0"});
        const Run r = run("transparent", c);
        QVERIFY2(!r.crashed && r.exitCode == 0, qPrintable(joined(r)));
        const QRect box = rectOf(r.state.value("watermark").section(' ', 1));
        auto red = [](QColor c) { return c.red() > 200 && c.green() < 60 && c.blue() < 60; };
        QCOMPARE(countPixels(r.shot, box, red), 0);
    }

    void imageWatermarkAndItsAddress()
    {
        QImage img(60, 40, QImage::Format_RGB32);
        img.fill(QColor(0, 200, 0));
        QByteArray jpeg;
        QBuffer buf(&jpeg);
        buf.open(QIODevice::WriteOnly);
        // JPEG at quality 95 still blurs colours at the edges, which is why the green count below
        // leaves a margin.
        QVERIFY(img.save(&buf, "JPEG", 95));
        testing::TestOutputContents c = basic();
        // Carried under its fixed name, whatever the picture was called.
        c.waterOptions = format::WaterOptions::fromLines({"2", "example.com/watermark", "30", "40", "100"});
        // The picture travels as a raw archive entry, with no file name taken from the watermark
        // options.
        c.entries = {{"option\\wateroptionimage.dll", jpeg}};
        // A click inside the picture opens its address.
        const Run r = run("image", c, {"FOLIOFORGE_PLAYER_CLICK=50,60"});
        QVERIFY2(!r.crashed && r.exitCode == 0 && r.state.contains("done"), qPrintable(joined(r)));
        const QRect box = rectOf(r.state.value("watermark").section(' ', 1));
        const QRect view = rectOf(r.state.value("viewport"));
        QCOMPARE(r.state.value("watermark").section(' ', 0, 0), QString("image"));
        // The box takes the picture's own 60 × 40 size, placed at 30, 40 from the viewport's
        // top-left.
        QCOMPARE(box, QRect(view.topLeft() + QPoint(30, 40), QSize(60, 40)));
        auto green = [](QColor c) { return c.green() > 170 && c.red() < 40 && c.blue() < 40; };
        // Insetting by 2 pixels on each side leaves 56 × 36 = 2016 pixels, all of which must be
        // plain green.
        QCOMPARE(countPixels(r.shot, box.adjusted(2, 2, -2, -2), green), 56 * 36);
        QCOMPARE(r.state.value("open"), QString("https://example.com/watermark"));

        // Outside the picture, a click is the page's.
        const Run miss = run("image-miss", c, {"FOLIOFORGE_PLAYER_CLICK=200,60"});
        QVERIFY2(!miss.crashed && miss.exitCode == 0, qPrintable(joined(miss)));
        QVERIFY(!miss.state.contains("open"));
    }

    void carriedFontRendersTheDocument()
    {
        const QByteArray ttf = readFile(QStringLiteral(FF_TEST_DATA "/FolioBlocks.ttf"));
        QVERIFY(!ttf.isEmpty());
        testing::TestPdfLayout layout;
        layout.bodyFont = QStringLiteral("FolioBlocks");
        layout.pages = 2;
        layout.outline = false;
        testing::TestOutputContents without = basic(layout);
        testing::TestOutputContents with = without;
        // The padded " FolioBlocks.ttf " is reported below as "FolioBlocks.ttf", so surrounding
        // spaces are dropped.
        with.fonts = format::FontList::fromLines({"1", " FolioBlocks.ttf ", ""}, format::FontList::Kind::FileNames);
        with.entries = {{"myfont\\FolioBlocks.ttf", ttf}};
        const Run plain = run("font-without", without);
        const Run carried = run("font-with", with);
        QVERIFY2(!plain.crashed && plain.exitCode == 0, qPrintable(joined(plain)));
        QVERIFY2(!carried.crashed && carried.exitCode == 0, qPrintable(joined(carried)));
        QCOMPARE(carried.state.value("fonts"), QString("FolioBlocks.ttf"));
        QCOMPARE(plain.state.value("fonts"), QString());
        // Set in solid blocks, the body text is far darker than in any stand-in.
        auto dark = [](QColor c) { return c.lightness() < 80; };
        const int inkPlain = countPixels(plain.shot, plain.shot.rect(), dark);
        const int inkCarried = countPixels(carried.shot, carried.shot.rect(), dark);
        // Requires more than double the dark pixels plus 1000, so small rendering differences
        // between two fallback fonts cannot pass for the carried font.
        QVERIFY2(inkCarried > 2 * inkPlain + 1000, qPrintable(QStringLiteral("%1 vs %2").arg(inkCarried).arg(inkPlain)));
    }

    void additionalFilesAndLinks_data()
    {
        QTest::addColumn<QString>("restore"); // line 13
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("opens");
        // The rows cover a carried file, one under a backslash folder, an uncarried name, a link
        // climbing to the parent folder, and files not restored at all.
        QTest::newRow("carried file") << "1" << "notes.txt" << true;
        QTest::newRow("in a folder of the author's") << "1" << "media\\notes.txt" << true;
        QTest::newRow("another file") << "1" << "other.txt" << false;
        QTest::newRow("climbing out") << "1" << "../notes.txt" << false;
        QTest::newRow("files not restored") << "2" << "notes.txt" << false;
    }
    void additionalFilesAndLinks()
    {
        QFETCH(QString, restore);
        QFETCH(QString, link);
        QFETCH(bool, opens);
        const QByteArray notes = ff::testing::randomBytes(300000, 3);
        testing::TestPdfLayout layout;
        layout.fileLink = link;
        layout.outline = false;
        testing::TestOutputContents c = basic(layout);
        c.winOptions = format::WinOptions::fromLines(winOptions(restore));
        // The second one cannot be extracted and is passed over without a word.
        c.additionalFiles.archiveNames = {"addi\\notes.txt", "addi\\missing.bin", "addi\\..\\..\\escape.txt"};
        c.entries = {{"addi\\notes.txt", notes}, {"addi\\..\\..\\escape.txt", "x"}};
        // Data tags contain spaces, dots and slashes, so a hash of the tag names this row's files
        // instead.
        const QString tag = "files-" + QString::number(qHash(QString(QTest::currentDataTag())));
        const Run r = run(tag, c, {"FOLIOFORGE_PLAYER_CLICK=100,100"});
        QVERIFY2(!r.crashed && r.exitCode == 0 && r.state.contains("done"), qPrintable(joined(r)));
        QVERIFY(!r.state.contains("error"));
        const QString sha = QCryptographicHash::hash(notes, QCryptographicHash::Sha256).toHex();
        if (restore == "1") {
            QVERIFY2(r.lines.contains("extracted addi\\notes.txt 300000"), qPrintable(joined(r)));
            // Exactly one extraction, 300000 bytes in size: neither the missing entry nor the
            // climbing one is written.
            QCOMPARE(r.lines.filter("extracted ").size(), 1);
        } else {
            QVERIFY(!r.state.contains("extracted"));
        }
        // An opened file is reported as "name size sha256-hex", so a match proves the whole
        // content arrived intact.
        QCOMPARE(r.state.value("openfile"), opens ? "notes.txt 300000 " + sha : QString());
        QVERIFY(!QFile::exists(p("escape.txt")) && !QFile::exists(p("out/escape.txt")));
    }

    void listedProgramsAreClosed()
    {
        const QString sleep = QStandardPaths::findExecutable("sleep");
        QVERIFY(!sleep.isEmpty());
        // A random suffix keeps the names from matching programs that are already running.
        const QString suffix = QString::number(QRandomGenerator::global()->bounded(1000000));
        const QString listed = p("ffdummy-" + suffix + ".exe"), unlisted = p("ffkeep-" + suffix + ".exe");
        QVERIFY(QFile::copy(sleep, listed) && QFile::copy(sleep, unlisted));
        QProcess a, b;
        a.start(listed, {"60"});
        b.start(unlisted, {"60"});
        QVERIFY(a.waitForStarted() && b.waitForStarted());

        testing::TestOutputContents c = basic();
        c.browserSwitches.closePrograms = true;
        // The list is in upper case while the files are lower case, and the test still expects a
        // match.
        c.programs = format::AppList{{"FFDUMMY-" + suffix + ".EXE", "SOMETHING-ELSE.EXE"}};
        c.programTime = format::AppTime::fromLines({"1"});
        const Run r = run("programs", c);
        QVERIFY2(!r.crashed && r.exitCode == 0 && r.state.contains("done"), qPrintable(joined(r)));
        // The report gives the listed name and the pid of the process that was ended; the unlisted
        // copy must be left alone.
        QCOMPARE(r.state.value("closed"), "FFDUMMY-" + suffix + ".EXE " + QString::number(a.processId()));
        QVERIFY(a.waitForFinished(5000));
        // Ended by a signal, QProcess reports a crash exit rather than a normal exit code.
        QCOMPARE(a.exitStatus(), QProcess::CrashExit); // ended by a signal
        QCOMPARE(b.state(), QProcess::Running);
        b.kill();
        b.waitForFinished();
    }

    void clipboardKeepsItsEarlierContent()
    {
        if (QStandardPaths::findExecutable("xvfb-run").isEmpty() || QStandardPaths::findExecutable("xclip").isEmpty())
            QSKIP("needs xvfb-run and xclip");
        testing::TestOutputContents c = basic();
        c.winOptions = format::WinOptions::fromLines(winOptions("2", "1"));
        // Built directly rather than through run(), because this player needs a real X display
        // instead of the offscreen one.
        const QString exe = testing::BuildTestOutput(p("out"), "clip", c);
        QVERIFY(!exe.isEmpty());
        // On a display of its own: the user's text, the player, then a copy
        // by another program, which the player undoes.
        const QString script = QStringLiteral(R"(
            printf 'kept by the user' | xclip -selection clipboard -i
            "$EXE" & player=$!
            for i in $(seq 200); do grep -q '^shown' "$STATE" 2>/dev/null && break; sleep 0.1; done
            printf 'a screen copy' | xclip -selection clipboard -i
            for i in $(seq 50); do
              now=$(xclip -selection clipboard -o 2>/dev/null)
              [ "$now" = 'kept by the user' ] && break; sleep 0.1
            done
            printf '%s' "$now" > "$RESULT"
            touch "$HOLD"
            wait $player
        )");
        QProcess proc;
        QProcessEnvironment env = environment("clip");
        // The clipboard needs a real X server; xvfb-run provides one, and no screenshot is taken.
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.remove("FOLIOFORGE_PLAYER_SCREENSHOT");
        // The script touches this file once it has read the clipboard, and the player waits for it
        // before quitting, so its guard is still active when the result is taken.
        env.insert("FOLIOFORGE_PLAYER_HOLD", p("clip-hold"));
        env.insert("EXE", exe);
        env.insert("STATE", p("clip-state.txt"));
        env.insert("RESULT", p("clip-result.txt"));
        env.insert("HOLD", p("clip-hold"));
        proc.setProcessEnvironment(env);
        // "-a" lets xvfb-run pick a free display number, so concurrent test runs do not clash.
        proc.start("xvfb-run", {"-a", "-s", "-screen 0 1280x1024x24", "sh", "-c", script});
        QVERIFY(proc.waitForFinished(90000));
        // Read after the script has finished; the screenshot stays null because none was asked
        // for.
        const Run r = read("clip", proc);
        QVERIFY2(r.state.contains("done"), qPrintable(joined(r) + proc.readAllStandardError()));
        QCOMPARE(QString::fromUtf8(readFile(p("clip-result.txt"))), QString("kept by the user"));
    }
};

// The test process starts no GUI application of its own; every window lives in the players it
// launches.
QTEST_GUILESS_MAIN(TestPlayerFeaturesE2e)
#include "test_player_features_e2e.moc"
