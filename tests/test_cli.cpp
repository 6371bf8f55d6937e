// folioforge-convert as scripts use it.
#include "format/PackageReader.h"
#include "conversion/Unit2.h"
#include "resources/CarriedStub.h"
#include "settings/DefaultsStore.h"

#include <QProcess>
#include <csignal>
#include <QTemporaryDir>
#include <QtTest>

#include "tests/support/PaddedPdf.h"
#include "tests/support/TestFiles.h"
#include "TestPaths.h"

using namespace ff;
using ff::testing::randomBytes;
using ff::testing::writeFile;

namespace {
// The exit code, then the captured standard output and standard error of one converter run.
struct Run {
    int exitCode;
    QByteArray out, err;
};

Run convert(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral(FF_CONVERT_PATH), args);
    // After 60 seconds without finishing, the result is exit code -1 with "timeout" in err.
    if (!p.waitForFinished(60000))
        return {-1, {}, "timeout"};
    return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
}

// The file with the per-output identifiers (line 6 of one option file, line
// 12 of the other) blanked, entry by entry.
QList<QByteArray> comparable(const QString& exe)
{
    PackageReader r;
    if (!r.open(exe))
        return {"unreadable"};
    // The PDF section first, then the name and bytes of each entry, then the stub bytes. Two
    // outputs compare equal only when all three match apart from the blanked lines.
    QList<QByteArray> parts{r.readPdf()};
    for (const auto& e : r.entries()) {
        QByteArray data = r.read(e);
        // The indexes are zero-based. winsetbrower.dll is matched on its bare suffix, while
        // winoptions.dll must follow a backslash.
        const int idLine = e.name.endsWith(QStringLiteral("winsetbrower.dll")) ? 5 : e.name.endsWith(QStringLiteral("\\winoptions.dll")) ? 11 : -1;
        if (idLine >= 0) {
            QList<QByteArray> lines = data.split('\n');
            // The option files use \r\n line ends and the split was on \n, so the replacement
            // keeps the \r.
            lines[idLine] = "<id>\r";
            data = lines.join('\n');
        }
        parts << e.name.toUtf8() << data;
    }
    QFile f(exe);
    f.open(QIODevice::ReadOnly);
    // The stub is taken as the first stubSize bytes of the file.
    parts << f.read(r.stubSize());
    return parts;
}

// Discards every progress report, so a ConversionJob can run without any user interface.
class NullView : public JobView {
    void setStatus(const QString&) override {}
    void setProgress(int32_t, int32_t) override {}
    void setPercent(const QString&) override {}
    void pump() override {}
};
} // namespace

class TestCli : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // A path under the per-test temporary folder, which QTemporaryDir removes when the test object
    // is destroyed.
    QString d(const QString& rel) const { return m_dir.path() + QLatin1Char('/') + rel; }

private slots:
    void helpAndVersion()
    {
        const Run help = convert({QStringLiteral("--help")});
        QCOMPARE(help.exitCode, 0);
        QVERIFY(help.out.contains("--output"));
        QVERIFY(help.out.contains("--defaults"));
        const Run version = convert({QStringLiteral("--version")});
        QCOMPARE(version.exitCode, 0);
        QVERIFY(version.out.contains("1.0.0"));
        // Running with no arguments exits with 2, which is kept apart from the 1 used for refused
        // inputs.
        QCOMPARE(convert({}).exitCode, 2);
    }

    void convertsWithTheSavedDefaults()
    {
        const QString defaults = d(QStringLiteral("defaults/"));
        QDir().mkpath(defaults);
        ConversionSettings saved;
        saved.apptitle = QStringLiteral(" (from defaults)");
        saved.allowprint = true;
        // General and Watermark are saved as separate pages; the checks below read values that
        // come from both.
        SaveDefaults(defaults, DefaultsPage::General, saved);
        SaveDefaults(defaults, DefaultsPage::Watermark, [] {
            ConversionSettings w;
            w.watertype = 1;
            return w;
        }());
        const QString pdf1 = writeFile(d(QStringLiteral("in/First.pdf")), ff::testing::paddedPdf(70000));
        const QString pdf2 = writeFile(d(QStringLiteral("in/Second.pdf")), ff::testing::paddedPdf());
        const QString font = writeFile(d(QStringLiteral("in/Font.ttf")), "font bytes");
        const QString extra = writeFile(d(QStringLiteral("in/notes.txt")), "notes");
        const QString out = d(QStringLiteral("out"));
        QDir().mkpath(out);

        const Run r = convert({QStringLiteral("-d"), defaults, QStringLiteral("-o"), out, QStringLiteral("--font"), font,
                               QStringLiteral("--add"), extra, pdf1, pdf2});
        QCOMPARE(r.exitCode, 0);
        // Output names drop the .pdf extension and are printed one per line, in argument order.
        QCOMPARE(r.out, (out + QStringLiteral("/First\n") + out + QStringLiteral("/Second\n")).toUtf8());
        PackageReader reader;
        QVERIFY(reader.open(out + QStringLiteral("/First")));
        // The title is the input's base name followed by the saved apptitle suffix.
        QVERIFY(reader.read(QStringLiteral("option\\winoptions.dll")).startsWith("First (from defaults)\r\n0\r\n0\r\n1\r\n"));
        QVERIFY(reader.read(QStringLiteral("option\\wateroptions.dll")).startsWith("1\r\n"));
        QCOMPARE(reader.read(QStringLiteral("myfont\\Font.ttf")), QByteArray("font bytes"));
        QCOMPARE(reader.read(QStringLiteral("addi\\notes.txt")), QByteArray("notes"));

        // The same settings through the job directly give the same output.
        registerCarriedStub();
        ConversionSettings s;
        for (DefaultsPage p : {DefaultsPage::General, DefaultsPage::Logo, DefaultsPage::Watermark, DefaultsPage::ExcludeApp})
            LoadDefaults(defaults, p, s);
        s.embedfonts = true;
        s.fontfiles = {font};
        s.packageadditionalfiles = true;
        s.additionalfiles = {extra};
        NullView view;
        ConversionJob job(s, view);
        job.RunConversion(pdf1, d(QStringLiteral("direct/First.exe")));
        QVERIFY(job.t);
        // The direct job and the command line must produce the same PDF, entries and stub once the
        // id lines are blanked.
        QCOMPARE(comparable(d(QStringLiteral("direct/First.exe"))), comparable(out + QStringLiteral("/First")));
    }

    void interruptLeavesNothing()
    {
        const QString out = d(QStringLiteral("out3"));
        QDir().mkpath(out);
        // A 256 MiB input (256 << 20) keeps the run busy long enough to be interrupted mid-way.
        const QString pdf = writeFile(d(QStringLiteral("in/Large.pdf")), ff::testing::paddedPdf(256 << 20));
        const QString runtime = d(QStringLiteral("runtime3"));
        QDir().mkpath(runtime);
        // Owner-only permissions, the mode an XDG runtime folder is given.
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(FF_CONVERT_PATH), {QStringLiteral("-q"), QStringLiteral("-d"), d(QStringLiteral("none")),
                                                  QStringLiteral("-o"), out, pdf});
        QVERIFY(p.waitForStarted());
        // Interrupt once the run is under way (its staging folder exists).
        QTRY_VERIFY_WITH_TIMEOUT(!QDir(runtime + QStringLiteral("/zelmora/temp")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty(), 20000);
        ::kill(pid_t(p.processId()), SIGINT);
        QVERIFY(p.waitForFinished(60000));
        // 130 is 128 plus SIGINT's number 2, the usual exit code for ending on that signal.
        QCOMPARE(p.exitCode(), 130);
        // Hidden files are listed too, so a half-written output under a hidden name would also
        // fail this check.
        QCOMPARE(QDir(out).entryList(QDir::Files | QDir::Hidden), QStringList());
        QCOMPARE(QDir(runtime + QStringLiteral("/zelmora/temp")).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList());
        QFile::remove(pdf);
    }

    void refusalsExitWithFailure()
    {
        const QString out = d(QStringLiteral("out2"));
        QDir().mkpath(out);
        const Run missing = convert({QStringLiteral("-d"), d(QStringLiteral("none")), QStringLiteral("-o"), out, d(QStringLiteral("nope.pdf"))});
        // A missing input is refused with exit code 1 and the message on standard error.
        QCOMPARE(missing.exitCode, 1);
        QVERIFY(missing.err.contains("nope.pdf does not exists!"));
        // The output folder does not exist; this is refused the same way, with exit code 1.
        const Run noFolder = convert({QStringLiteral("-d"), d(QStringLiteral("none")), QStringLiteral("-o"), d(QStringLiteral("no/such")),
                                      writeFile(d(QStringLiteral("in/x.pdf")), ff::testing::paddedPdf())});
        QCOMPARE(noFolder.exitCode, 1);
        QVERIFY(noFolder.err.contains("Please select the EXE output folder!"));
    }
};

QTEST_GUILESS_MAIN(TestCli)
#include "test_cli.moc"
