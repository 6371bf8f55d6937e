// Fault injection on the command-line converter: killed at random moments,
// interrupted twice, and run out of disk space on a small tmpfs.
#include "TestPaths.h"
#include "format/PackageReader.h"

#include <QDirIterator>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <unistd.h>

#include "tests/support/PaddedPdf.h"
#include "tests/support/TestFiles.h"

using namespace ff;
using ff::testing::entriesOf;
using ff::testing::readFile;
using ff::testing::writeFile;

namespace {
// Everything below a folder, as relative paths.
QStringList treeOf(const QString& folder)
{
    // Paths come back sorted and relative. mid drops the folder prefix and the slash after it, so
    // "<folder>/zelmora/temp" becomes "zelmora/temp".
    QStringList out;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        out << it.next().mid(folder.size() + 1);
    out.sort();
    return out;
}
} // namespace

class TestFaults : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // Every input, output and runtime folder of these tests lives under the one temporary folder
    // and is removed with it.
    QString d(const QString& rel) const { return m_dir.path() + QLatin1Char('/') + rel; }

    QProcessEnvironment env()
    {
        // Each child gets its own XDG_RUNTIME_DIR inside the test folder, readable only by its
        // owner, so the converter's staging area can be listed and checked afterwards.
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        const QString runtime = d(QStringLiteral("runtime"));
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        e.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        return e;
    }
    QStringList args(const QString& out, const QString& pdf)
    {
        // Every run gets the same options; only the output folder and the input PDF differ.
        return {QStringLiteral("-q"), QStringLiteral("-d"), d(QStringLiteral("no-defaults")), QStringLiteral("-o"), out, pdf};
    }

private slots:
    // kill -9 at 20 random moments: the old target stays or the new one is
    // complete, and nothing else is ever left in the output folder; the next
    // run removes what the killed runs left in the temporary folder.
    void killedAtRandomMoments()
    {
        const QString out = d(QStringLiteral("kill/out"));
        QDir().mkpath(out);
        // 48 MiB keeps a run long enough for kills to land part-way through it.
        const QByteArray pdfBytes = ff::testing::paddedPdf(48 << 20);
        const QString pdf = writeFile(d(QStringLiteral("kill/in/Big.pdf")), pdfBytes);
        const QString target = out + QStringLiteral("/Big");

        QElapsedTimer clock;
        clock.start();
        QProcess first;
        first.setProcessEnvironment(env());
        first.start(QStringLiteral(FF_CONVERT_PATH), args(out, pdf));
        QVERIFY(first.waitForFinished(120000));
        QCOMPARE(first.exitCode(), 0);
        // The length of the clean run, at least 50 ms, sets the range of kill moments.
        const qint64 full = std::max<qint64>(clock.elapsed(), 50);

        // A fixed seed makes the kill moments repeatable from one run of the test to the next.
        QRandomGenerator rng(20261217);
        int kept = 0, replaced = 0;
        for (int round = 0; round < 20; ++round) {
            // Each round starts from a known old target, so a kill before the new one is in place
            // can be told apart.
            writeFile(target, "OLD");
            QProcess p;
            p.setProcessEnvironment(env());
            p.start(QStringLiteral(FF_CONVERT_PATH), args(out, pdf));
            QVERIFY(p.waitForStarted());
            // The sleep is drawn from [0, 1.2 × full). For a 1000 ms clean run that is below 1200
            // ms, so some kills come after the run may already have finished.
            QThread::msleep(rng.bounded(quint32(full + full / 5)));
            ::kill(pid_t(p.processId()), SIGKILL);
            QVERIFY(p.waitForFinished(30000));
            // Whatever the moment, the output folder holds only the target, with no partly written
            // file beside it.
            QCOMPARE(entriesOf(out), QStringList{QStringLiteral("Big")});
            if (readFile(target) == "OLD") {
                ++kept;
            } else {
                // Otherwise the target must be a complete package whose embedded PDF has exactly
                // the input's size.
                PackageReader r;
                QVERIFY2(r.open(target), qPrintable(r.errorString()));
                QCOMPARE(r.pdfSize(), qint64(pdfBytes.size()));
                ++replaced;
            }
        }
        qInfo("20 kills: %d left the old target, %d after the new one was in place", kept, replaced);

        // A clean run after the kills must clear what they left in the staging area, back to the
        // two bare folders.
        QProcess next;
        next.setProcessEnvironment(env());
        next.start(QStringLiteral(FF_CONVERT_PATH), args(out, pdf));
        QVERIFY(next.waitForFinished(120000));
        QCOMPARE(next.exitCode(), 0);
        QCOMPARE(entriesOf(out), QStringList{QStringLiteral("Big")});
        QCOMPARE(treeOf(d(QStringLiteral("runtime"))), (QStringList{"zelmora", "zelmora/temp"}));
    }

    // A second interrupt ends the converter at once, after cleaning up.
    void secondInterruptEndsAtOnce()
    {
        const QString out = d(QStringLiteral("int/out"));
        QDir().mkpath(out);
        // 128 MiB keeps the run busy long enough for both signals to arrive while it is still
        // working.
        const QString pdf = writeFile(d(QStringLiteral("int/in/Large.pdf")), ff::testing::paddedPdf(128 << 20));
        QProcess p;
        p.setProcessEnvironment(env());
        p.start(QStringLiteral(FF_CONVERT_PATH), args(out, pdf));
        QVERIFY(p.waitForStarted());
        // Once its staging folder exists, the run is under way.
        QTRY_VERIFY_WITH_TIMEOUT(treeOf(d(QStringLiteral("runtime"))).size() > 2, 20000);
        ::kill(pid_t(p.processId()), SIGINT);
        ::kill(pid_t(p.processId()), SIGINT);
        // The two SIGINTs go out back to back, and the run must end well inside the timeout
        // instead of finishing the conversion.
        QVERIFY(p.waitForFinished(30000));
        // 130 is 128 plus SIGINT's number 2, the usual exit code for an interrupted program.
        QCOMPARE(p.exitCode(), 130);
        // Nothing from the interrupted run may reach the output folder, and its staging folder
        // must be removed.
        QCOMPARE(entriesOf(out), QStringList());
        QCOMPARE(treeOf(d(QStringLiteral("runtime"))), (QStringList{"zelmora", "zelmora/temp"}));
    }

    // A full disk: a tmpfs of 2 MiB as the output folder, in a mount namespace
    // of its own. The job ends with its reason; the old target stays.
    void fullDiskKeepsTheOldTarget()
    {
        const QString out = d(QStringLiteral("full/out"));
        QDir().mkpath(out);
        // An 8 MiB input cannot fit into the 2 MiB tmpfs, so writing the target must fail for lack
        // of space.
        const QString pdf = writeFile(d(QStringLiteral("full/in/Big.pdf")), ff::testing::paddedPdf(8 << 20));
        QStringList unshare{QStringLiteral("--mount")};
        // Without root, --map-root-user maps the caller to root inside a new user namespace, which
        // is what allows the mount.
        if (::geteuid() != 0)
            unshare.prepend(QStringLiteral("--map-root-user"));
        // Everything is checked inside: the tmpfs goes with the namespace.
        const QString script = QStringLiteral(
            "mount -t tmpfs -o size=2m tmpfs \"$OUT\" || exit 77\n"
            "printf OLD > \"$OUT/Big\"\n"
            "\"$CONVERT\" -q -d \"$DEFAULTS\" -o \"$OUT\" \"$PDF\"; echo \"exit $?\"\n"
            "echo \"target $(cat \"$OUT/Big\")\"\n"
            "echo \"entries $(ls -A \"$OUT\" | tr '\\n' ' ')\"\n");
        // The script prints the converter's exit code, the target's content and the folder
        // listing. ls -A's names are joined by spaces, each followed by one.
        QProcess p;
        QProcessEnvironment e = env();
        e.insert(QStringLiteral("OUT"), out);
        e.insert(QStringLiteral("PDF"), pdf);
        e.insert(QStringLiteral("CONVERT"), QStringLiteral(FF_CONVERT_PATH));
        e.insert(QStringLiteral("DEFAULTS"), d(QStringLiteral("no-defaults")));
        p.setProcessEnvironment(e);
        p.start(QStringLiteral("unshare"), unshare + QStringList{QStringLiteral("sh"), QStringLiteral("-c"), script});
        // Where unshare cannot be started, the test is skipped rather than failed.
        if (!p.waitForStarted())
            QSKIP("unshare is not available");
        QVERIFY(p.waitForFinished(120000));
        // Exit 77 comes from the script's own mount failure, and a nonzero code with no output
        // means unshare itself refused; both cases skip. When the exit code is 0, stdout is not
        // read here and stays available below.
        if (p.exitCode() == 77 || (p.exitCode() != 0 && p.readAllStandardOutput().isEmpty()))
            QSKIP("cannot mount a tmpfs here");
        const QString stdoutText = QString::fromUtf8(p.readAllStandardOutput());
        const QString stderrText = QString::fromUtf8(p.readAllStandardError());
        // The converter must exit with 1, the old target must still read OLD, and Big must be the
        // only entry.
        QVERIFY2(stdoutText.contains(QStringLiteral("exit 1\n")), qPrintable(stdoutText + stderrText));
        QVERIFY2(stdoutText.contains(QStringLiteral("target OLD\n")), qPrintable(stdoutText));
        QVERIFY2(stdoutText.contains(QStringLiteral("entries Big \n")), qPrintable(stdoutText));
        // The error names the target path followed by ": " and the system's no-space message.
        QVERIFY2(stderrText.contains(out + QStringLiteral("/Big: ")) &&
                     stderrText.contains(QStringLiteral("No space left on device")),
                 qPrintable(stderrText));
    }
};

QTEST_GUILESS_MAIN(TestFaults)
#include "test_faults.moc"
