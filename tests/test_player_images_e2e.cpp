// The start and end pictures in real outputs made by the conversion job: the
// start picture shows and closes before the window opens, with its fades and
// hold time; the end picture shows after the window has closed.
#include "TestPaths.h"
#include "conversion/Unit2.h"
#include "resources/CarriedStub.h"
#include "tests/support/TestPdf.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "tests/support/TestFiles.h"

using namespace ff;

namespace {
// One millisecond in nanoseconds, the unit of the time stamps in the player's state file; 1690 *
// kMs is 1.69 s.
constexpr qint64 kMs = 1000000; // nanoseconds

// A job view that drops every status, progress and percent report and whose pump does nothing, so
// the conversion runs with no window of its own.
class QuietView : public JobView {
    void setStatus(const QString&) override {}
    void setProgress(int32_t, int32_t) override {}
    void setPercent(const QString&) override {}
    void pump() override {}
};
} // namespace

class TestPlayerImagesE2e : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    // Paths of pictures, documents, outputs and per-run folders all lie in one temporary folder,
    // shared by every test function of this object.
    QString p(const QString& n) { return dir.filePath(n); }

    QString picture(const QString& name, const char* format, const QColor& colour)
    {
        // Every picture is 90 by 60 pixels, which is the size the player reports back in its
        // "shown 90x60" events; qFatal stops the whole run if the file cannot be written.
        QImage img(90, 60, QImage::Format_ARGB32);
        img.fill(colour);
        const QString path = p(name);
        if (!img.save(path, format))
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

    // Converts a one-page document with these settings and runs the output.
    QStringList convertAndRun(const QString& name, const ConversionSettings& base)
    {
        registerCarriedStub();
        QuietView view;
        const QString pdf = p(name + ".pdf");
        // Writes a test PDF with the default layout next to the output it will be converted into.
        ff::testing::writeFile(pdf, testing::MakeTestPdf({}));
        ConversionSettings s = base;
        ConversionJob job(s, view);
        job.RunConversion(pdf, p(name + ".exe"));
        // The single line returned here matches none of the checks, so the caller fails and prints
        // it.
        if (!job.t)
            return {"conversion failed"};

        const QString state = p(name + "-state.txt");
        const QString runtime = p("runtime");
        QDir().mkpath(runtime);
        // The runtime folder is set to owner-only access, the permissions Qt expects of
        // XDG_RUNTIME_DIR.
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QDir().mkpath(p(name + "-tmp"));
        QProcess proc;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The player appends its events to this state file; the lines are read back after it
        // exits.
        env.insert("FOLIOFORGE_PLAYER_STATE", state);
        env.insert("QT_QPA_PLATFORM", "offscreen");
        // A per-run TMPDIR lets the test check afterwards that the player's working folder was
        // emptied; XDG_CONFIG_HOME keeps each run's settings apart.
        env.insert("TMPDIR", p(name + "-tmp"));
        env.insert("XDG_CONFIG_HOME", p(name + "-config"));
        env.insert("XDG_RUNTIME_DIR", runtime);
        // Only when a sanitizer is in use: its reports then end the process with code 86, which
        // fails the "exit normal 0" check.
        if (env.contains("ASAN_OPTIONS"))
            env.insert("ASAN_OPTIONS", env.value("ASAN_OPTIONS") + ":exitcode=86");
        proc.setProcessEnvironment(env);
        proc.start(p(name + ".exe"), {});
        // After 60 s the player is killed and waited for again, so no process is left behind, and
        // the result is the single line "timeout".
        if (!proc.waitForFinished(60000)) {
            proc.kill();
            proc.waitForFinished();
            return {"timeout"};
        }
        // Empty lines are dropped; the last line added reports how the process ended, e.g. "exit
        // normal 0".
        QStringList lines = QString::fromUtf8(ff::testing::readFile(state)).split('\n', Qt::SkipEmptyParts);
        lines << QString("exit %1 %2").arg(proc.exitStatus() == QProcess::NormalExit ? "normal" : "crash").arg(proc.exitCode());
        return lines;
    }

    // The time stamp of the first line "<which> <ns> <event...>" whose event starts with `event`.
    static qint64 stamp(const QStringList& lines, const QString& which, const QString& event)
    {
        // Lines have the form "<which> <ns> <event...>": section 0 is the first word, section 1
        // the stamp, section 2 onward the event. For "endimage 5000 closed", which "endimage" and
        // event "closed" give 5000. Matching is by prefix, and -1 means not found.
        for (const QString& l : lines)
            if (l.section(' ', 0, 0) == which && l.section(' ', 2).startsWith(event))
                return l.section(' ', 1, 1).toLongLong();
        return -1;
    }
    // The same search as stamp, but it returns the whole event text from the third word on, or an
    // empty string when no line matches.
    static QString event(const QStringList& lines, const QString& which, const QString& event)
    {
        for (const QString& l : lines)
            if (l.section(' ', 0, 0) == which && l.section(' ', 2).startsWith(event))
                return l.section(' ', 2);
        return {};
    }

private slots:
    void startPictureBeforeTheWindowEndPictureAfter()
    {
        ConversionSettings s;
        s.showimagebefore = true;
        s.showimagebeforedetails.imagefile = picture("start.jpg", "JPEG", Qt::darkCyan);
        // Fade-in only, with a hold of one second; in the "fades" digits of the shown event this
        // gives 10.
        s.showimagebeforedetails.transparentapperar = true;
        s.showimagebeforedetails.Autocloseafter.text = "1";
        s.showimageafter = true;
        // A PNG, in capitals: no fades, whatever the boxes say.
        s.showimageafterdetails.imagefile = picture("end.PNG", "PNG", QColor(200, 0, 0, 128));
        s.showimageafterdetails.transparentapperar = true;
        s.showimageafterdetails.transparentdisapperar = true;
        s.showimageafterdetails.Autocloseafter.text = "1";
        const QStringList lines = convertAndRun("pictures", s);
        const QString all = lines.join('\n');
        QVERIFY2(lines.contains("exit normal 0"), qPrintable(all));
        QVERIFY2(!all.contains("\nerror"), qPrintable(all));

        QCOMPARE(event(lines, "startimage", "shown"), QString("shown 90x60 fades 10 hold 1"));
        const qint64 shown = stamp(lines, "startimage", "shown");
        const qint64 opaque = stamp(lines, "startimage", "opaque");
        const qint64 closed = stamp(lines, "startimage", "closed");
        // No break: when several window_ns lines exist, the last one wins; -1 if none.
        qint64 window = -1;
        for (const QString& l : lines)
            if (l.startsWith("window_ns "))
                window = l.section(' ', 1).toLongLong();
        QVERIFY2(shown > 0 && opaque > 0 && closed > 0 && window > 0, qPrintable(all));
        // Fully opaque after 17 steps of 100 ms, closed one step and 1 s later.
        QVERIFY2(opaque - shown >= 1690 * kMs && opaque - shown < 4000 * kMs, qPrintable(all));
        QVERIFY2(closed - shown >= 2790 * kMs && closed - shown < 6000 * kMs, qPrintable(all));
        // The window may open only after the start picture has closed.
        QVERIFY(window >= closed);
        // The "done" line follows the window's line; indexOf returns -1 when a line is absent.
        QVERIFY(lines.indexOf("done") > lines.indexOf(QRegularExpression("^window_ns .*")));

        // Both fade boxes are ticked, yet the PNG gives "fades 00".
        QCOMPARE(event(lines, "endimage", "shown"), QString("shown 90x60 fades 00 hold 1"));
        const qint64 endShown = stamp(lines, "endimage", "shown");
        const qint64 endClosed = stamp(lines, "endimage", "closed");
        // The end picture comes after the window, and without fades it stays for the 1 s hold
        // alone, with 10 ms of slack.
        QVERIFY2(endShown > window && endClosed - endShown >= 990 * kMs && endClosed - endShown < 4000 * kMs, qPrintable(all));
        // No fade-in means no "opaque" event at all.
        QVERIFY(stamp(lines, "endimage", "opaque") < 0);
        QVERIFY(lines.indexOf(QRegularExpression("^endimage .* shown.*")) > lines.indexOf("done"));
        // The working folder, with the extracted pictures, is gone.
        QCOMPARE(QDir(p("pictures-tmp")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden), QStringList());
    }

    // An unreadable hold time is reported as an error line, while the player still exits normally.
    void holdTimeThatIsNoNumberIsAnError()
    {
        ConversionSettings s;
        s.showimagebefore = true;
        s.showimagebeforedetails.imagefile = picture("bad.bmp", "BMP", Qt::blue);
        // A unit after the number makes it unreadable as whole seconds.
        s.showimagebeforedetails.Autocloseafter.text = "3s";
        const QStringList lines = convertAndRun("badhold", s);
        const QString all = lines.join('\n');
        QVERIFY2(lines.contains("exit normal 0"), qPrintable(all));
        QVERIFY2(all.contains("error The picture's display time \"3s\" is not a whole number of seconds."), qPrintable(all));
        // No picture, and the document still opens.
        QCOMPARE(stamp(lines, "startimage", "shown"), -1);
        QVERIFY2(lines.contains("done"), qPrintable(all));
    }

    void metafileStartPictureUntilTheWindow()
    {
        // A WMF start picture, shown without a hold line (closes by itself after 0 s).
        ConversionSettings s;
        s.showimagebefore = true;
        // The metafile comes from the test data folder; its 64 by 48 size shows up in the shown
        // event below.
        s.showimagebeforedetails.imagefile = QStringLiteral(FF_TEST_DATA "/red-blue-64x48.wmf");
        s.showimagebeforedetails.Autocloseafter.text = "0";
        const QStringList lines = convertAndRun("wmf", s);
        const QString all = lines.join('\n');
        QVERIFY2(lines.contains("exit normal 0"), qPrintable(all));
        // No fade box is ticked, so both digits are 0, and the hold is the 0 s set above.
        QCOMPARE(event(lines, "startimage", "shown"), QString("shown 64x48 fades 00 hold 0"));
        QVERIFY2(stamp(lines, "startimage", "closed") > 0 && lines.contains("done"), qPrintable(all));
    }
};

// The test itself needs no widgets; the player runs as a separate process with the offscreen
// platform.
QTEST_GUILESS_MAIN(TestPlayerImagesE2e)
#include "test_player_images_e2e.moc"
