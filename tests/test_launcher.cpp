// Outputs that carry the viewer's libraries: the launcher unpacks them once
// into the cache, checks them before each use, shares one unpack between
// outputs started together, and explains itself when it cannot go on.
#include "format/PackageReader.h"
#include "conversion/Unit2.h"
#include "launcher/RuntimeFormat.h"
#include "launcher/Sha256.h"
#include "tests/support/TestOutput.h"
#include "tests/support/TestPdf.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

#include "tests/support/TestFiles.h"

using namespace ff;
using ff::testing::readFile;
using ff::testing::writeFile;

namespace {
// Builds one output carrying a two-page test PDF, runs it and copies of it as child processes, and
// checks how the launcher handles its carried libraries in a per-test cache. start() fixes the
// cache root, a shared launcher log, a per-tag report file, the offscreen platform, and a PATH led
// by a recording notify-send script. finish() gathers everything into a Run. Byte-edited copies of
// the output (a renamed library name, a flipped byte, a path leaving the folder) drive the refusal
// cases. Other slots compare the runtime's SHA-256 code with Qt's hash and check which first piece
// a conversion writes.
struct Run {
    // Stays -1 when the process is still running after 120 s, becomes -2 when it did not exit
    // normally, and otherwise holds the exit code.
    int exitCode = -1;
    QString err;
    // Contents of report-<tag>. start() removes this file first, so text left by an earlier run
    // cannot pass a check.
    QString report;
    // Lines of launcher.log with empty lines dropped; the log is shared by every process started
    // since it was last removed.
    QStringList log;
};
} // namespace

// output is the path of the output built once in initTestCase, and pdf is the document it carries;
// pdfLine and the reader checks compare against pdf.
class TestLauncher : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    QString output;
    QByteArray pdf;
    // Path of a name inside the temporary folder.
    QString p(const QString& n) { return dir.filePath(n); }

    // The caller owns the returned process until finish() deletes it; no arguments are passed to
    // the executable.
    QProcess* start(const QString& exe, const QString& cache, const QString& tag, const QStringList& extraEnv = {})
    {
        auto* proc = new QProcess(this);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The launcher's cache lives under this root, so each test gets its own cache by passing a
        // different folder.
        env.insert("XDG_CACHE_HOME", cache);
        env.insert("FOLIOFORGE_LAUNCHER_LOG", p("launcher.log"));
        // One report file per tag lets two processes run at the same time without overwriting each
        // other's report.
        env.insert("FOLIOFORGE_PLAYER_REPORT", p("report-" + tag));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        // A stand-in for the desktop's notifier records what it is asked to show.
        env.insert("PATH", p("bin") + ":" + env.value("PATH"));
        env.insert("DISPLAY", ":97");
        // Each entry is KEY=VALUE split at the first '='; "LD_LIBRARY_PATH=/a=b" sets
        // LD_LIBRARY_PATH to "/a=b".
        for (const QString& kv : extraEnv)
            env.insert(kv.section('=', 0, 0), kv.section('=', 1));
        proc->setProcessEnvironment(env);
        QFile::remove(p("report-" + tag));
        proc->start(exe, {});
        return proc;
    }
    Run finish(QProcess* proc, const QString& tag)
    {
        Run r;
        // On timeout the process is killed and exitCode keeps -1.
        if (proc->waitForFinished(120000))
            r.exitCode = proc->exitStatus() == QProcess::NormalExit ? proc->exitCode() : -2;
        else
            proc->kill();
        r.err = QString::fromUtf8(proc->readAllStandardError());
        r.report = QString::fromUtf8(readFile(p("report-" + tag)));
        // The log is read after this process ends; with concurrent runs it holds lines from every
        // process, finished or not.
        r.log = QString::fromUtf8(readFile(p("launcher.log"))).split('\n', Qt::SkipEmptyParts);
        delete proc;
        return r;
    }
    // Clears the log first, so every line in the Run belongs to this single start.
    Run run(const QString& exe, const QString& cache, const QStringList& extraEnv = {})
    {
        QFile::remove(p("launcher.log"));
        return finish(start(exe, cache, "one", extraEnv), "one");
    }
    // The line every report must start with: "pdf", the byte count and the SHA-256 hex digest,
    // e.g. "pdf 1234 " followed by 64 hex digits for a 1234-byte document.
    QString pdfLine() const
    {
        return "pdf " + QString::number(pdf.size()) + " " +
               QString::fromLatin1(QCryptographicHash::hash(pdf, QCryptographicHash::Sha256).toHex());
    }
    // A copy of the output, executable, whose header lists `to` for the
    // soname `from` (of the same length); empty when the header lacks it.
    QString withSoname(const QString& name, const QByteArray& from, const QByteArray& to)
    {
        QByteArray bytes = readFile(output);
        // The name is matched with its trailing newline, as an entry of a newline-separated list,
        // so a longer name that merely starts with it is not matched.
        const qsizetype at = bytes.indexOf(from + '\n');
        // Gives up when the name is missing, found at offset 0, or lies beyond the first 4 MiB. It
        // also gives up when the lengths differ, because an equal length keeps every later offset
        // in the file unchanged.
        if (at <= 0 || at >= 4 << 20 || from.size() != to.size())
            return {};
        bytes.replace(at, to.size(), to);
        const QString exe = writeFile(p("out/" + name), bytes);
        // A file written this way is not executable, so owner execute is granted before the copy
        // is started.
        QFile::setPermissions(exe, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return exe;
    }
    // The runtime folder of the output: <cache>/zelmora/runtime/<hash>.
    QString runtimeFolder(const QString& cache)
    {
        const QStringList found = QDir(cache + "/zelmora/runtime").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        // Empty unless exactly one runtime folder exists, so a second or stray folder shows up as
        // a failure in the checks.
        return found.size() == 1 ? cache + "/zelmora/runtime/" + found.first() : QString();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        testing::TestPdfLayout layout;
        layout.pages = 2;
        pdf = testing::MakeTestPdf(layout);
        testing::TestOutputContents contents;
        contents.pdf = pdf;
        format::WinOptions options;
        options.title = QStringLiteral("Carried");
        contents.winOptions = options;
        // The stub is set explicitly to head2 here.
        contents.stub = QStringLiteral("head2");
        output = testing::BuildTestOutput(p("out"), "carried", contents);
        QVERIFY(!output.isEmpty());
        QDir().mkpath(p("bin"));
        // The script prints each argument on its own line and overwrites "notified" on every call,
        // so the file holds only the last notification.
        const QString notifier = writeFile(p("bin/notify-send"), "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" +
                                                                     p("notified").toUtf8() + "\"\n");
        QFile::setPermissions(notifier, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // The package sits where every reader expects it, behind the launcher and
    // the runtime.
    void packageReadsAsEver()
    {
        PackageReader reader;
        QVERIFY2(reader.open(output), qPrintable(reader.errorString()));
        QCOMPARE(reader.readPdf(), pdf);
        // The option entry starts with the title set above, followed by CRLF.
        QVERIFY(reader.read(QStringLiteral("option\\winoptions.dll")).startsWith("Carried\r\n"));
        const QByteArray head = readFile(output).left(4);
        // The file opens with the ELF magic, so the output itself is a Linux executable.
        QCOMPARE(head, QByteArray("\x7f" "ELF"));
    }

    // The runtime's digest is the same with the processor's SHA instructions
    // and without them, for every length and however the data is fed.
    void sha256BothWays()
    {
        QByteArray data(3 << 20, Qt::Uninitialized);
        for (qsizetype i = 0; i < data.size(); ++i)
            data[i] = char(i * 7 + (i >> 9));
        // Forces the portable code first (1), then allows the processor instructions (0), checking
        // both against the same digests.
        for (int portable : {1, 0}) {
            ff_sha256_portable_only(portable);
            // The lengths sit around the 64-byte block: 55 is the longest input whose padding (one
            // byte, then an 8-byte length) fits one block, 56 needs a second block, and 63 to 65
            // straddle the boundary.
            for (qsizetype len : {0, 1, 55, 56, 63, 64, 65, 127, 128, 1000, 4097, 3 << 20}) {
                const QByteArray part = data.left(len);
                ff_sha256 h;
                ff_sha256_init(&h);
                for (qsizetype at = 0; at < len;) {
                    // Pieces of 777 to 781 bytes start at shifting offsets inside blocks, e.g. 777
                    // first, then 777 + 777 % 5 = 779.
                    const qsizetype piece = std::min<qsizetype>(len - at, 777 + at % 5);
                    ff_sha256_update(&h, part.constData() + at, size_t(piece));
                    at += piece;
                }
                uint8_t digest[32];
                ff_sha256_final(&h, digest);
                QCOMPARE(QByteArray(reinterpret_cast<const char*>(digest), 32),
                         QCryptographicHash::hash(part, QCryptographicHash::Sha256));
            }
        }
        // Restores the default so later code runs with instructions allowed.
        ff_sha256_portable_only(0);
        // Only reported; whether the instructions exist depends on the machine and is not checked.
        qInfo("SHA instructions %s", ff_sha256_accelerated() ? "used" : "not available");
    }

    void noCacheYetThenCached()
    {
        const QString cache = p("cache-fresh");
        const Run first = run(output, cache);
        QVERIFY2(first.exitCode == 0, qPrintable(first.err));
        QVERIFY2(first.report.startsWith(pdfLine()), qPrintable(first.report));
        QCOMPARE(first.log.size(), 1);
        // A fresh cache gives exactly one log line, an unpack.
        QVERIFY(first.log.first().startsWith("unpacked "));
        const QString folder = runtimeFolder(cache);
        QVERIFY(QFileInfo(folder + "/" FF_RUNTIME_STAMP).isFile());
        QVERIFY(QFileInfo(folder + "/lib/libQt6Core.so.6").isFile());
        // Only the carried libraries are unpacked; the C library stays the host's.
        QVERIFY(!QFileInfo::exists(folder + "/lib/libc.so.6")); // the host's
        // Nothing is left half-made beside it.
        QCOMPARE(QDir(cache + "/zelmora/runtime").entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden).size(), 1);

        const Run second = run(output, cache);
        QCOMPARE(second.exitCode, 0);
        QVERIFY(second.report.startsWith(pdfLine()));
        // The second start reuses the folder and logs "cached" with the folder's last path
        // element, e.g. "cached <hash>".
        QCOMPARE(second.log, QStringList{"cached " + folder.section('/', -1)});
    }

    void damagedCacheIsUnpackedAgain_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("library cut short") << "truncate";
        QTest::newRow("library removed") << "remove";
        QTest::newRow("library rewritten") << "rewrite";
        QTest::newRow("unpack never finished") << "stamp";
    }
    // A clean first run fills the cache. One library is then damaged in the chosen way, or the
    // stamp file is removed, and the next start must log "damaged" then "unpacked" and still show
    // the document.
    void damagedCacheIsUnpackedAgain()
    {
        QFETCH(QString, damage);
        const QString cache = p("cache-" + damage);
        QCOMPARE(run(output, cache).exitCode, 0);
        const QString folder = runtimeFolder(cache);
        const QString lib = folder + "/lib/libpoppler.so.126";
        // Owner write permission is granted first, so the truncation, removal or rewrite below can
        // take place.
        QFile::setPermissions(lib, QFile::ReadOwner | QFile::WriteOwner);
        if (damage == "truncate")
            QVERIFY(QFile::resize(lib, 1000));
        else if (damage == "remove")
            QVERIFY(QFile::remove(lib));
        else if (damage == "rewrite") {
            QFile f(lib);
            QVERIFY(f.open(QIODevice::ReadWrite));
            // Seven bytes are overwritten at offset 4096 while the size stays the same, so only a
            // content check notices.
            f.seek(4096);
            f.write("garbage");
        } else
            QVERIFY(QFile::remove(folder + "/" FF_RUNTIME_STAMP));

        const Run again = run(output, cache);
        QVERIFY2(again.exitCode == 0, qPrintable(again.err));
        QVERIFY(again.report.startsWith(pdfLine()));
        QCOMPARE(again.log.size(), 2);
        QVERIFY(again.log.at(0).startsWith("damaged "));
        QVERIFY(again.log.at(1).startsWith("unpacked "));
        // The repaired library must have the same size as the file at that system path.
        QCOMPARE(QFileInfo(lib).size(), QFileInfo("/usr/lib/x86_64-linux-gnu/libpoppler.so.126").size());
        // Each row has its own cache folder, which is removed once the row is done.
        QDir(cache).removeRecursively();
    }

    void concurrentStartsShareOneUnpack()
    {
        const QString cache = p("cache-shared");
        QFile::remove(p("launcher.log"));
        // Both processes are started before either is waited on, so they compete for the same
        // empty cache.
        QProcess* a = start(output, cache, "a");
        QProcess* b = start(output, cache, "b");
        const Run ra = finish(a, "a"), rb = finish(b, "b");
        QVERIFY2(ra.exitCode == 0 && rb.exitCode == 0, qPrintable(ra.err + rb.err));
        QVERIFY(ra.report.startsWith(pdfLine()));
        QVERIFY(rb.report.startsWith(pdfLine()));
        // Read from rb because b is collected after a has finished, so its copy of the shared log
        // holds both processes' lines.
        const QStringList log = rb.log;
        QCOMPARE(log.size(), 2);
        QCOMPARE(log.filter(QRegularExpression("^unpacked ")).size(), 1);
        // Exactly one process unpacks; the other logs that it shared that unpack or found the
        // folder already cached.
        QCOMPARE(log.filter(QRegularExpression("^(shared|cached) ")).size(), 1);
        QDir(cache).removeRecursively();
    }

    // A cache that cannot be written: the message names the folder and the
    // reason; the system's own libraries (installed here) carry the start.
    void unwritableCacheFolder()
    {
        QString cache = p("cache-locked");
        // Permission bits do not stop root, so for root a plain file takes the folder's place and
        // the folder cannot be created.
        if (::geteuid() == 0) {
            writeFile(cache, "a file where the folder belongs"); // root writes anywhere else
        } else {
            QDir().mkpath(cache);
            QFile::setPermissions(cache, QFile::ReadOwner | QFile::ExeOwner);
        }
        const Run r = run(output, cache);
        // Write permission is given back so the temporary folder can be removed afterwards.
        QFile::setPermissions(cache, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QVERIFY(r.report.startsWith(pdfLine()));
        QVERIFY2(r.err.contains("using the system's libraries (cannot create the folder " + cache + "/zelmora"),
                 qPrintable(r.err));
        QCOMPARE(r.log.size(), 1);
        QVERIFY(r.log.first().startsWith("system "));
    }

    // Neither a usable runtime nor the libraries on the system: a clear
    // message on the terminal and on the desktop, no loader error.
    void noRuntimeAndNoSystemLibraries()
    {
        QFile::remove(p("notified"));
        // The libraries the player needs from the system are listed in the
        // launcher's header; name one that no system has.
        const QString exe = withSoname("nosystem", "libQt6Core.so.6", "libQt6Gone.so.6");
        QVERIFY(!exe.isEmpty());
        // A file where the cache folder would go, so no runtime can be unpacked.
        writeFile(p("cache-file"), "not a folder");

        const Run r = run(exe, p("cache-file"));
        // Exit code 127, no report, and no loader error: the launcher stops with its own message
        // before the player starts.
        QCOMPARE(r.exitCode, 127);
        QVERIFY(r.report.isEmpty());
        QVERIFY2(r.err.startsWith("nosystem cannot show its document."), qPrintable(r.err));
        QVERIFY(r.err.contains("cannot create the folder " + p("cache-file") + "/zelmora: Not a directory"));
        QVERIFY(r.err.contains("missing: libQt6Gone.so.6"));
        QVERIFY(!r.err.contains("error while loading shared libraries"));
        const QString shown = QString::fromUtf8(readFile(p("notified")));
        // The trailing newline comes from the script's one-argument-per-line printf, so the text
        // before it is a whole notification argument.
        QVERIFY2(shown.contains("nosystem cannot show its document\n"), qPrintable(shown));
        QVERIFY(shown.contains("libQt6Gone.so.6"));
    }

    // The libraries every desktop provides are looked up without loading
    // them: one the system lacks stops the start with a clear message, one on
    // LD_LIBRARY_PATH counts as present.
    void hostLibraries()
    {
        const QString cache = p("cache-host");
        QVERIFY(run(output, cache).exitCode == 0);
        // libX11.so.6 and libX1G.so.6 have the same length, as withSoname requires.
        const QString exe = withSoname("nohost", "libX11.so.6", "libX1G.so.6");
        QVERIFY(!exe.isEmpty());

        const Run lacking = run(exe, cache);
        QCOMPARE(lacking.exitCode, 127);
        QVERIFY2(lacking.err.startsWith("nohost cannot show its document."), qPrintable(lacking.err));
        QVERIFY(lacking.err.contains("every Linux desktop provides: libX1G.so.6."));
        // The failed lookup is also logged as a single line naming the missing library.
        QVERIFY(lacking.log.contains("failed host libX1G.so.6"));

        // The same name in a folder of LD_LIBRARY_PATH: the real library under it.
        QDir().mkpath(p("hostlibs"));
        // An earlier run may have left the link behind, and QFile::link does not replace an
        // existing file.
        QFile::remove(p("hostlibs/libX1G.so.6"));
        QVERIFY(QFile::link(QStringLiteral("/usr/lib/x86_64-linux-gnu/libX11.so.6"), p("hostlibs/libX1G.so.6")));
        // The same cache and executable as before; only LD_LIBRARY_PATH changes, pointing at the
        // folder that holds the link.
        const Run found = run(exe, cache, {"LD_LIBRARY_PATH=" + p("hostlibs")});
        QVERIFY2(found.exitCode == 0, qPrintable(found.err));
        QVERIFY(found.report.startsWith(pdfLine()));
    }

    // The setting picks the first piece: the launcher with the libraries, or
    // the small player alone.
    void settingChoosesTheFirstPiece()
    {
        // A JobView that ignores every update, so ConversionJob can run without a window.
        struct Quiet : JobView {
            void setStatus(const QString&) override {}
            void setProgress(int32_t, int32_t) override {}
            void setPercent(const QString&) override {}
            void pump() override {}
        } view;
        const QString source = writeFile(p("job/Small.pdf"), pdf);
        // The same source is converted twice: once with the runtime carried and once without it.
        for (bool carry : {true, false}) {
            ConversionSettings s;
            QVERIFY(s.carryruntime); // on unless switched off
            s.carryruntime = carry;
            ConversionJob job(s, view);
            const QString target = p(carry ? "job/Carried" : "job/Plain");
            job.RunConversion(source, target);
            QVERIFY(job.F && job.t);
            const QByteArray bytes = readFile(target);
            QVERIFY(bytes.startsWith("\x7f" "ELF"));
            // The runtime magic appears in the output exactly when the libraries are carried.
            QCOMPARE(bytes.contains(FF_RUNTIME_MAGIC), carry);
            QVERIFY(QFileInfo(target).isExecutable());
            PackageReader reader;
            QVERIFY(reader.open(target));
            // Either way the package reads back the same PDF.
            QCOMPARE(reader.readPdf(), pdf);
#ifndef __SANITIZE_ADDRESS__ // instrumented code makes even the small player large
            if (!carry)
                QVERIFY(bytes.size() < 8 << 20); // the small player
#endif
        }
    }

    // Damaged runtime data in the output is never unpacked or started.
    void damagedRuntimeIsRefused_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("message");
        QTest::newRow("a frame") << "frame"
                                 << "the carried libraries are damaged";
        QTest::newRow("a name leaving the folder") << "name"
                                                   << "this file is damaged: its libraries are not where they belong";
    }
    // Each row edits a copy of the output in one place. The launcher must exit 127 with the row's
    // message and the request for a new copy, and leave no runtime folder or escaped file behind.
    void damagedRuntimeIsRefused()
    {
        QFETCH(QString, damage);
        QFETCH(QString, message);
        QByteArray bytes = readFile(output);
        // The launcher's own code holds the magic too; the header is the last one.
        const qsizetype header = bytes.lastIndexOf(FF_RUNTIME_MAGIC, bytes.indexOf("ZFFRSRC1"));
        QVERIFY(header > 0);
        if (damage == "frame") {
            // A point 4096 bytes past the header plus half the distance to the next marker. With
            // the header at 1000000 and the marker at 3000000, that byte is 2004096; XOR with 0x55
            // flips four of its bits.
            const qsizetype middle = header + 4096 + (bytes.indexOf("ZFFRSRC1") - header) / 2;
            bytes[middle] = char(bytes[middle] ^ 0x55);
        } else {
            const qsizetype name = bytes.indexOf("lib/libQt6Core.so.6", header);
            // The library name must lie inside the header's first 64 KiB.
            QVERIFY(name > header && name < header + 65536);
            // "lib/libQt6Core.so.6" becomes "../XlibQt6Core.so.6", a path that leaves the runtime
            // folder by one level; the check below looks for that file.
            bytes.replace(name, 4, "../X");
        }
        const QString exe = writeFile(p("out/damaged"), bytes);
        QFile::setPermissions(exe, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        const QString cache = p("cache-damaged-" + damage);
        const Run r = run(exe, cache);
        QCOMPARE(r.exitCode, 127);
        QVERIFY(r.report.isEmpty());
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QVERIFY(r.err.contains("Ask for a new copy of this file."));
        // Hidden entries are counted too, so a partly unpacked folder would also fail the check.
        QVERIFY(QDir(cache + "/zelmora/runtime").entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
        QVERIFY(!QFileInfo::exists(cache + "/zelmora/XlibQt6Core.so.6"));
    }
};

// QTEST_MAIN creates the application and runs the private slots in declaration order.
QTEST_MAIN(TestLauncher)
#include "test_launcher.moc"
