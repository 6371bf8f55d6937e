// What careless users, other users and attackers try: nothing of the user's is
// lost, nothing waits for ever, nothing is shared with other users, and every
// failure says why.
#include "TestPaths.h"
#include "conversion/ConvertBatch.h"
#include "format/PackageReader.h"
#include "conversion/Unit2.h"
#include "platform/PeResources.h"
#include "platform/Platform.h"
#include "platform/PrivateTemp.h"
#include "platform/SafeFiles.h"
#include "resources/CarriedStub.h"
#include "settings/DefaultsStore.h"
#include "settings/JsonText.h"
#include "util/UnitCommentfunctions.h"

#include <QDirIterator>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/PaddedPdf.h"
#include "tests/support/TestFiles.h"

using namespace ff;
using ff::testing::entriesOf;
using ff::testing::paddedPdf;
using ff::testing::readFile;
using ff::testing::writeFile;

namespace {

// Job view that throws away status and percent text. Tests attach checks to onProgress so they can
// look at the file system while a job is still running.
class QuietView : public JobView {
public:
    // A test sets this to run at progress steps. Left empty, progress reports do nothing.
    std::function<void()> onProgress;
    void setStatus(const QString&) override {}
    // Only steps with a positive maximum call the hook, so a report with a zero maximum never
    // triggers a mid-job check.
    void setProgress(int32_t, int32_t max) override
    {
        if (onProgress && max > 0)
            onProgress();
    }
    void setPercent(const QString&) override {}
    void pump() override {}
};

// Runs the Convert command with real jobs; records what the user sees.
class Host : public BatchHost {
public:
    // The settings the batch reads. Each test fills them before calling ConvertBatch.
    ConversionSettings s;
    // Every message and error log the batch shows, in order. Tests compare the whole list, so any
    // extra line makes them fail.
    QStringList log;
    ConversionSettings& settings() override { return s; }
    void message(const QString& text) override { log << text; }
    void showWatermarkPage() override {}
    void addFilesClick() override {}
    void outputFolderClick() override {}
    // Each file of the batch runs as a real ConversionJob with the shared settings and a
    // QuietView. Its outcome fields go back unchanged, in the order JobOutcome takes them.
    JobOutcome runJob(const QString& source, const QString& target) override
    {
        QuietView view;
        ConversionJob job(s, view);
        job.RunConversion(source, target);
        return {job.cancled, job.F, job.t, job.errorMessage};
    }
    // All failures are joined into one entry with an "error log: " prefix, so a test can tell it
    // apart from plain messages and count it as a single line.
    void showErrorLog(const QStringList& failures) override { log << QStringLiteral("error log: ") + failures.join('\n'); }
    void enableOpenOutputFolder() override {}
};

// Writes past `bytes` fail with "File too large" while it lives: a disk
// that fills up, for this process alone.
class FileSizeLimit {
public:
    // Only the soft limit changes and the hard limit stays, so the destructor can raise the limit
    // back. SIGXFSZ is ignored first because its default action ends the process. With it ignored,
    // a write past the limit fails with EFBIG, whose text is "File too large".
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit r = m_old;
        r.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &r);
    }
    // Puts back the saved limit and the saved handler, so writes made after the scope ends are not
    // capped.
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    // The limits as they were before construction, restored by the destructor.
    rlimit m_old{};
    // The SIGXFSZ disposition that was in place before construction, restored by the destructor.
    void (*m_oldHandler)(int) = nullptr;
};

// The main icon group of an output's player image (the part before the PDF).
QByteArray mainIconGroup(const QString& exe)
{
    // PackageReader gives the length of the player image. Only those leading stubSize bytes are
    // copied to image.bin beside the output and loaded as a resource module, because the PDF and
    // package data follow them.
    PackageReader reader;
    // The texts "unreadable" and "none" are returned in place of group bytes, so a failed read
    // shows up in the comparison message instead of passing silently.
    if (!reader.open(exe))
        return "unreadable";
    const QString image = QFileInfo(exe).absolutePath() + QStringLiteral("/image.bin");
    writeFile(image, readFile(exe).left(reader.stubSize()));
    platform::ResourceModule m;
    const bool loaded = m.load(QFile::encodeName(image).toStdString());
    // The copy is deleted whether or not it loaded, before the result is looked at.
    QFile::remove(image);
    if (!loaded)
        return "unreadable";
    // Looks up the MAINICON group under the group-icon type without naming a language.
    const auto* r = m.find(platform::ResId::number(platform::RT_GROUP_ICON), platform::ResId::named("MAINICON"));
    return r ? QByteArray(reinterpret_cast<const char*>(r->data.data()), qsizetype(r->data.size())) : "none";
}

} // namespace

// Every test works in its own subfolder of one temporary directory that lives for the whole run.
class TestHardening : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // Absolute path of rel inside the run's temporary directory. Nothing is created on disk.
    QString d(const QString& rel) const { return m_dir.path() + QLatin1Char('/') + rel; }

private slots:
    void initTestCase()
    {
        // Registers the carried player before any test makes a job build an output.
        registerCarriedStub();
        // Our own private temporary folder, away from other tests.
        const QString runtime = d(QStringLiteral("runtime"));
        QDir().mkpath(runtime);
        // Owner-only access (mode 0700), the mode the private temporary root is expected to have.
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // GetTempFolder prefers this variable. temporaryRootIsPrivate first checks that it returns
        // exactly this folder plus a slash.
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    }

    // A failed or cancelled job leaves an existing target exactly as it was.
    void failedJobKeepsTheOldTarget()
    {
        ConversionSettings s;
        const QString pdf = writeFile(d(QStringLiteral("keep/A.pdf")), paddedPdf(200000));
        const QString target = writeFile(d(QStringLiteral("keep/A.exe")), "the earlier good output");
        s.packageadditionalfiles = true;
        // An additional file that does not exist makes this job fail while an earlier output
        // already sits at the target.
        s.additionalfiles = {d(QStringLiteral("keep/vanished.bin"))};
        QuietView view;
        ConversionJob job(s, view);
        job.RunConversion(pdf, target);
        QVERIFY(!job.t);
        QCOMPARE(readFile(target), QByteArray("the earlier good output"));
        // Only the two files the test placed remain, so no working copy or partial output is left
        // in the folder.
        QCOMPARE(entriesOf(d(QStringLiteral("keep"))), (QStringList{"A.exe", "A.pdf"}));
    }

    // A full disk: the job ends with the system's reason and the file, the old
    // target stays, and the error log says why once for each file.
    void fullDiskGivesTheReason()
    {
        Host h;
        const QString in = d(QStringLiteral("full/in")), out = d(QStringLiteral("full/out"));
        QDir().mkpath(out);
        // 3 MiB of PDF against the 1 MiB cap set below, so writing the output must run into the
        // limit.
        h.s.sourcefiles = {writeFile(in + QStringLiteral("/Big.pdf"), paddedPdf(3 << 20))};
        // With this folder, Big.pdf converts to out/Big, as the checks below expect.
        h.s.outputfolder = out + QLatin1Char('/');
        // An earlier output under the target name, which must survive the failure.
        writeFile(out + QStringLiteral("/Big"), "old");
        BatchResult r;
        {
            // Scoped so the cap is lifted before the checks run and before later tests write
            // files.
            const FileSizeLimit limit(1 << 20);
            r = ConvertBatch(h);
        }
        // The checks made before the batch pass, so the failure during the job gives
        // FinishedWithFailures, not Refused.
        QCOMPARE(r, BatchResult::FinishedWithFailures);
        // Exactly one entry: the error log. No "Convert finished!" line is allowed beside it.
        QCOMPARE(h.log.size(), 1);
        const QString line = h.log.first();
        // The entry starts with the failed target and a colon, then gives the system's text. The
        // target must appear as its real path and not as a /proc path.
        QVERIFY2(line.startsWith(QStringLiteral("error log: ") + out + QStringLiteral("/Big: ")), qPrintable(line));
        QVERIFY2(line.contains(QStringLiteral("File too large")) && line.contains(out + QStringLiteral("/Big")),
                 qPrintable(line));
        QVERIFY2(!line.contains(QStringLiteral("/proc/")), qPrintable(line));
        // The old output keeps its bytes, and no working file is left next to it.
        QCOMPARE(readFile(out + QStringLiteral("/Big")), QByteArray("old"));
        QCOMPARE(entriesOf(out), QStringList{"Big"});
    }

    // %IN% and %OUT% in the message are replaced at run time with the row's own folders. An empty
    // message means the batch must run and finish.
    void convertChecksRefuse_data()
    {
        QTest::addColumn<QString>("scenario");
        // Holds the exact text the batch must show; an empty value means the batch runs.
        QTest::addColumn<QString>("message"); // empty: the batch runs
        QTest::newRow("source is its own target") << "own" << "File %OUT%/doc would be replaced by its own program, please give it the extension .pdf or choose another output folder!";
        QTest::newRow("two sources, one target") << "same" << "Files %IN%/d1/a.pdf and %IN%/d2/a.pdf would both be converted to %OUT%/a, please rename one of them or convert them separately!";
        QTest::newRow("write-protected target") << "readonly" << "File %OUT%/a is write-protected, please remove the protection or choose another output folder!";
        QTest::newRow("FIFO source") << "fifo source" << "File %IN%/f.pdf is not a regular file, please choose a file!";
        QTest::newRow("FIFO additional file") << "fifo extra" << "File %IN%/f.bin is not a regular file, please choose a file!";
        QTest::newRow("FIFO font") << "fifo font" << "File %IN%/f.ttf is not a regular file, please choose a file!";
        QTest::newRow("FIFO start image") << "fifo image" << "File %IN%/f.jpg is not a regular file, please choose a file!";
        QTest::newRow("empty source") << "empty" << "File %IN%/e.pdf is empty!";
        QTest::newRow("not a PDF") << "text" << "File %IN%/t.pdf is not a PDF document or is damaged!";
        QTest::newRow("user password") << "password" << "File %IN%/p.pdf is protected by a password, please remove the password and convert it again!";
        QTest::newRow("backslash in a font name") << "backslash" << "File %IN%/a\\b.ttf has a name with \"|\", \"\\\" or a line break, which cannot be packaged, please rename it!";
        QTest::newRow("bar in a folder name only") << "bar folder" << "";
    }
    void convertChecksRefuse()
    {
        QFETCH(QString, scenario);
        QFETCH(QString, message);
        // The data tag, with spaces turned into dashes, names a separate folder for each row, so
        // rows never see each other's files.
        const QString base = d(QStringLiteral("checks-") + QString(QTest::currentDataTag()).replace(' ', '-'));
        const QString in = base + QStringLiteral("/in"), out = base + QStringLiteral("/out");
        QDir().mkpath(in);
        QDir().mkpath(out);
        Host h;
        h.s.outputfolder = out + QLatin1Char('/');
        // Every row starts from one valid source, a.pdf. Rows then add to it or replace it.
        h.s.sourcefiles = {writeFile(in + QStringLiteral("/a.pdf"), paddedPdf())};
        // Opening a FIFO for reading blocks until a writer appears, so these rows show the batch
        // refuses such files by their type instead of waiting on them. If mkfifo fails, the whole
        // run stops, because the rows would test nothing.
        auto fifo = [&](const QString& name) {
            const QString p = in + QLatin1Char('/') + name;
            if (::mkfifo(QFile::encodeName(p).constData(), 0600) != 0)
                qFatal("mkfifo failed");
            return p;
        };
        if (scenario == "own") {
            // The source sits in the output folder under the bare stem, so its output name, doc,
            // is the source itself.
            h.s.sourcefiles = {writeFile(out + QStringLiteral("/doc"), paddedPdf())};
        } else if (scenario == "same") {
            // The same file name in two folders: both map to out/a.
            h.s.sourcefiles = {writeFile(in + QStringLiteral("/d1/a.pdf"), paddedPdf()),
                               writeFile(in + QStringLiteral("/d2/a.pdf"), paddedPdf())};
        } else if (scenario == "readonly") {
            // An existing target readable by everyone but writable by no one, so the batch refuses
            // before converting anything.
            const QString t = writeFile(out + QStringLiteral("/a"), "old");
            QFile::setPermissions(t, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
        } else if (scenario == "fifo source") {
            // Appended, so the batch holds one valid file and one FIFO. The single bad file
            // refuses the whole batch.
            h.s.sourcefiles << fifo(QStringLiteral("f.pdf"));
        } else if (scenario == "fifo extra") {
            h.s.additionalfiles = {fifo(QStringLiteral("f.bin"))};
        } else if (scenario == "fifo font") {
            h.s.embedfonts = true;
            h.s.fontfiles = {fifo(QStringLiteral("f.ttf"))};
        } else if (scenario == "fifo image") {
            h.s.showimagebefore = true;
            h.s.showimagebeforedetails.imagefile = fifo(QStringLiteral("f.jpg"));
        } else if (scenario == "empty") {
            h.s.sourcefiles << writeFile(in + QStringLiteral("/e.pdf"), "");
        } else if (scenario == "text") {
            h.s.sourcefiles << writeFile(in + QStringLiteral("/t.pdf"), "just some text, no document");
        } else if (scenario == "password") {
            QVERIFY(QFile::copy(QStringLiteral(FF_TEST_DATA "/pdf-user-password.pdf"), in + QStringLiteral("/p.pdf")));
            h.s.sourcefiles << in + QStringLiteral("/p.pdf");
        } else if (scenario == "backslash") {
            h.s.embedfonts = true;
            // A literal backslash in the font file's name. The message names "|", "\" and line
            // breaks as the forbidden characters.
            h.s.fontfiles = {writeFile(in + QStringLiteral("/a\\b.ttf"), "font")};
        } else if (scenario == "bar folder") {
            // A "|" only in the source's folder name. This row expects the batch to finish
            // normally.
            h.s.sourcefiles = {writeFile(in + QStringLiteral("/x|y/a.pdf"), paddedPdf())};
        }
        const BatchResult r = ConvertBatch(h);
        if (message.isEmpty()) {
            QCOMPARE(h.log, QStringList{QStringLiteral("Convert finished!")});
            QCOMPARE(r, BatchResult::Finished);
            return;
        }
        // The placeholders become the row's real folders, so the comparison is exact, character
        // for character.
        message.replace(QStringLiteral("%IN%"), in).replace(QStringLiteral("%OUT%"), out);
        // A refusal happens before any job runs, so this message must be the only line in the log.
        QCOMPARE(h.log, QStringList{message});
        QCOMPARE(r, BatchResult::Refused);
        // For "own", the refusal must leave in place the source that the output would have
        // overwritten.
        if (scenario == "own")
            QVERIFY(QFileInfo::exists(out + QStringLiteral("/doc")));
    }

    // A link to a file counts with the file's size, so progress reaches 100 %.
    void sizeFollowsLinks()
    {
        const QString file = writeFile(d(QStringLiteral("links/real.bin")), QByteArray(5000, 'x'));
        const QString link = d(QStringLiteral("links/link.bin"));
        QVERIFY(QFile::link(file, link));
        // Through a symbolic link, FileSizeOf gives the size of the target, 5000, not the length
        // of the link.
        QCOMPARE(FileSizeOf(link), 5000);
        QVERIFY(QFile::link(d(QStringLiteral("links/nowhere")), d(QStringLiteral("links/dangling"))));
        // A link to a missing path still gives a non-negative size instead of an error value.
        QVERIFY(FileSizeOf(d(QStringLiteral("links/dangling"))) >= 0); // the entry itself
    }

    // Saving defaults never costs the earlier file.
    void failedSaveKeepsTheOldDefaults()
    {
        // The trailing slash matters: the test joins file names to this folder directly, as in
        // folder + "general.jsn".
        const QString folder = d(QStringLiteral("defaults/"));
        QDir().mkpath(folder);
        ConversionSettings s;
        SaveDefaults(folder, DefaultsPage::General, s);
        const QByteArray before = readFile(folder + QStringLiteral("general.jsn"));
        // The first save, with default settings, writes more than 100 bytes. This is the content
        // that must be kept.
        QVERIFY(before.size() > 100);
        // 64 Ki characters of status text make the next save far larger than the 4096-byte cap.
        s.statustext = QString(64 * 1024, QLatin1Char('s'));
        {
            const FileSizeLimit limit(4096);
            // The failed write must come back as an IoError, not be ignored.
            QVERIFY_THROWS_EXCEPTION(IoError, SaveDefaults(folder, DefaultsPage::General, s));
        }
        QCOMPARE(readFile(folder + QStringLiteral("general.jsn")), before);
        // Only general.jsn is in the folder: the failed save leaves no temporary file beside it.
        QCOMPARE(entriesOf(folder), QStringList{"general.jsn"});
        // A successful save replaces it and keeps its permissions.
        QFile::setPermissions(folder + QStringLiteral("general.jsn"), QFile::ReadOwner | QFile::WriteOwner);
        SaveDefaults(folder, DefaultsPage::General, s);
        QVERIFY(readFile(folder + QStringLiteral("general.jsn")).contains("ssss"));
        // The mask 0x7077 keeps the owner, group and other bits and drops Qt's "user" bits
        // (0x0700), which describe the current user. The result must be exactly the 0600 set
        // before the save.
        QCOMPARE(QFile::permissions(folder + QStringLiteral("general.jsn")) & 0x7077, QFile::ReadOwner | QFile::WriteOwner);
    }

    // Control characters are written as \u00XX, so the file reads back.
    void controlCharactersRoundTrip()
    {
        ConversionSettings s;
        // 0x01 and 0x1F are control characters. Tab, quote, slash and backslash have short
        // escapes.
        s.statustext = QStringLiteral("a") + QChar(1) + QStringLiteral("b") + QChar(0x1f) + QStringLiteral("\t\"/\\");
        s.apptitle = QString(QChar(0x0b));
        const QString text = DefaultsText(DefaultsPage::General, s);
        QVERIFY(text.contains(QStringLiteral("a\\u0001b\\u001F\\t\\\"\\/\\\\")));
        // Every character of the text, line breaks included, must be at least 0x20. So the saved
        // text holds no raw newline or other control character at all.
        for (QChar c : text)
            QVERIFY(c.unicode() >= 0x20);
        ConversionSettings back;
        QVERIFY(ApplyDefaultsText(DefaultsPage::General, text, back));
        QCOMPARE(back.statustext, s.statustext);
        QCOMPARE(back.apptitle, s.apptitle);
        // DEL (0x7F) and é lie above the escaped range, so Escape returns them unchanged.
        QCOMPARE(json::Escape(QStringLiteral("\x7f\u00e9")), QStringLiteral("\x7f\u00e9")); // nothing else changes
    }

    // The temporary root belongs to this user alone.
    void temporaryRootIsPrivate()
    {
        // Saved so they can be restored at the end. isNull later tells an unset TMPDIR from an
        // empty one.
        const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
        const QByteArray savedTmp = qgetenv("TMPDIR");
        const QString runtime = QString::fromLocal8Bit(savedRuntime);
        // initTestCase set XDG_RUNTIME_DIR, so the temporary root is that folder plus a slash.
        QCOMPARE(GetTempFolder(), runtime + QLatin1Char('/'));

        // Without a runtime folder: <TMPDIR>/zelmora-<uid>, made 0700.
        const QString tmp = d(QStringLiteral("tmproot"));
        QDir().mkpath(tmp);
        qunsetenv("XDG_RUNTIME_DIR");
        qputenv("TMPDIR", QFile::encodeName(tmp));
        // The fallback name carries the effective uid, so users who share TMPDIR get different
        // folders.
        const QString own = tmp + QStringLiteral("/zelmora-") + QString::number(::geteuid());
        QCOMPARE(GetTempFolder(), own + QLatin1Char('/'));
        QuietView view;
        ConversionSettings s;
        const QString pdf = writeFile(d(QStringLiteral("tmproot-in/A.pdf")), paddedPdf());
        ConversionJob job(s, view);
        QStringList modes;
        // Records the modes only once, at the first progress step, while the job's staging folder
        // exists.
        view.onProgress = [&] {
            if (!modes.isEmpty())
                return;
            // The four levels, from the user's root down to this job's staging folder.
            for (const QString& f : {own, own + QStringLiteral("/zelmora"), own + QStringLiteral("/zelmora/temp"), job.stagingFolder}) {
                struct stat st {};
                ::lstat(QFile::encodeName(f).constData(), &st);
                modes << QString::number(st.st_mode & 0777, 8);
            }
        };
        job.RunConversion(pdf, d(QStringLiteral("tmproot-in/A.exe")));
        QVERIFY2(job.t, qPrintable(job.errorMessage));
        QVERIFY(job.stagingFolder.startsWith(own + QStringLiteral("/zelmora/temp/")));
        QCOMPARE(modes, (QStringList{"700", "700", "700", "700"}));

        // A link planted in its place is not followed: the job fails and says why.
        QVERIFY(QDir(own).removeRecursively());
        QDir().mkpath(d(QStringLiteral("elsewhere")));
        QVERIFY(QFile::link(d(QStringLiteral("elsewhere")), own));
        ConversionJob planted(s, view);
        // Stops the recording, which already ran during the first job.
        view.onProgress = nullptr;
        planted.RunConversion(pdf, d(QStringLiteral("tmproot-in/B.exe")));
        // The planted root must make the job fail, and its message must name the root.
        QVERIFY(!planted.F && !planted.t);
        QVERIFY2(planted.errorMessage.contains(own), qPrintable(planted.errorMessage));
        // Nothing is written through the link, and no B.exe appears.
        QCOMPARE(entriesOf(d(QStringLiteral("elsewhere"))), QStringList());
        QVERIFY(!QFileInfo::exists(d(QStringLiteral("tmproot-in/B.exe"))));

        // A folder of ours that others may enter is closed to them.
        QFile::remove(own);
        QVERIFY(QDir().mkdir(own));
        // 0x7755 is mode 0755 in Qt's flag form: owner and user rwx, group and others r-x.
        QFile::setPermissions(own, QFileDevice::Permissions(0x7755));
        // checkPrivateFolder accepts a folder of ours that others may enter and narrows its mode,
        // so afterwards only the owner bits remain.
        QVERIFY(platform::checkPrivateFolder(own, nullptr));
        QCOMPARE(QFileInfo(own).permissions() & 0x7077, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        qputenv("XDG_RUNTIME_DIR", savedRuntime);
        // TMPDIR is unset again if it was unset before, rather than set to an empty value.
        if (savedTmp.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", savedTmp);
    }

    // Reading a text file takes time in proportion to its size, however many
    // lines it has (16 MB of short lines took hours before).
    void longTextFilesReadInOnePass()
    {
        QByteArray big;
        // 16 MiB of 6-byte lines " ab \r\n". The loop stops at the first size of at least
        // 16,777,216, which is 2,796,203 lines or 16,777,218 bytes.
        big.reserve(16 << 20);
        while (big.size() < (16 << 20))
            big += " ab \r\n";
        const QString p = writeFile(d(QStringLiteral("big.jsn")), big);
        // The checks below expect each line to give "ab", with a single blank between lines and
        // none at either end.
        const QString text = ReadTextFile(p);
        // Each line adds " ab": the blank after it goes with the next trim.
        QCOMPARE(text.size(), qsizetype(big.size() / 6 * 3 - 1));
        QVERIFY(text.startsWith(QStringLiteral("ab ab ab")));
        QVERIFY(text.endsWith(QStringLiteral("ab ab ab")));
    }

    // The output has no name until it is complete; names of up to 255 bytes
    // convert, and keep their chosen icon.
    void outputHasNoNameWhileBuilt()
    {
        ConversionSettings s;
        const QString folder = d(QStringLiteral("unnamed"));
        // A 2 MiB source, plus an old Doc.exe as the target that will be replaced.
        const QString pdf = writeFile(folder + QStringLiteral("/src/Doc.pdf"), paddedPdf(2 << 20));
        const QString target = writeFile(folder + QStringLiteral("/Doc.exe"), "old");
        QuietView view;
        QStringList seen;
        // Each progress step overwrites seen, so it ends up holding the folder as the last step
        // saw it.
        view.onProgress = [&] { seen = entriesOf(folder); };
        ConversionJob job(s, view);
        job.RunConversion(pdf, target);
        QVERIFY2(job.t, qPrintable(job.errorMessage));
        // During the build the folder shows only the old Doc.exe and src: the new output has no
        // name yet.
        QCOMPARE(seen, (QStringList{"Doc.exe", "src"}));
        QCOMPARE(entriesOf(folder), (QStringList{"Doc.exe", "src"}));
        QVERIFY(QFileInfo(target).isExecutable());
        PackageReader r;
        QVERIFY(r.open(target));

        // Where the folder cannot hold unnamed files: a short working name.
        platform::PendingOutput::setUnnamedAllowed(false);
        QStringList named;
        view.onProgress = [&] { named = entriesOf(folder); };
        ConversionJob fallback(s, view);
        fallback.RunConversion(pdf, target);
        // Restored before any check, because a failing QVERIFY returns at once and would leave
        // unnamed outputs switched off for later tests.
        platform::PendingOutput::setUnnamedAllowed(true);
        QVERIFY2(fallback.t, qPrintable(fallback.errorMessage));
        // During the build a working file sits beside Doc.exe and src.
        QCOMPARE(named.size(), 3);
        // Entry 0 is taken to be the working name, so the listing must put this dot-led name
        // first. Its length is 3 + 12 + 4 = 19.
        QCOMPARE(named.at(0).size(), 19); // ".ff" + 12 + ".tmp"
        QCOMPARE(entriesOf(folder), (QStringList{"Doc.exe", "src"}));
    }

    void longNames_data()
    {
        // The length of the target file name in bytes, extension included.
        QTest::addColumn<int>("length");
        QTest::newRow("225 bytes, with icon") << 225;
        QTest::newRow("236 bytes, with icon") << 236;
        QTest::newRow("237 bytes") << 237;
        QTest::newRow("255 bytes") << 255;
    }
    void longNames()
    {
        QFETCH(int, length);
        const QString folder = d(QStringLiteral("long%1").arg(length));
        // The stem plus the 4-byte ".exe" or ".pdf" gives exactly length bytes. For example, 255
        // gives 251 'n' followed by ".exe".
        const QString stem(length - 4, QLatin1Char('n'));
        const QString pdf = writeFile(folder + QStringLiteral("/in/") + stem + QStringLiteral(".pdf"), paddedPdf());
        const QString target = folder + QLatin1Char('/') + stem + QStringLiteral(".exe");
        ConversionSettings s;
        QuietView view;
        // A first conversion without an icon records the player's own MAINICON group for
        // comparison.
        ConversionJob plain(s, view);
        plain.RunConversion(pdf, target);
        QVERIFY2(plain.t, qPrintable(plain.errorMessage));
        const QByteArray stubIcon = mainIconGroup(target);
        // Every row then converts again to the same target with the chosen icon file.
        s.useicon = true;
        s.iconfile = QStringLiteral(FF_TEST_DATA "/two-images-png.ico");
        ConversionJob withIcon(s, view);
        withIcon.RunConversion(pdf, target);
        QVERIFY2(withIcon.t, qPrintable(withIcon.errorMessage));
        const QByteArray chosen = mainIconGroup(target);
        QVERIFY(chosen != stubIcon);
        // Bytes 4 and 5 of a group hold its image count in little-endian order. Here it is 2, the
        // count in the chosen icon file.
        QCOMPARE(chosen.mid(4, 2), QByteArray("\x02\x00", 2)); // the two images of the chosen icon
        // Only the input folder and the finished output remain, with no working file left over.
        QCOMPARE(entriesOf(folder), (QStringList{"in", stem + QStringLiteral(".exe")}));
    }

    // Staging folders left by a run that died are removed by the next run:
    // only ours, only when no living run holds them.
    void abandonedStagingRemoved()
    {
        // The root is created first so the test can write its folders beneath it.
        QDir().mkpath(platform::StagingFolder::root());
        const QString root = platform::StagingFolder::root();
        // Two names of 32 hex digits. "not-ours" lacks that form and must be left in place.
        const QString dead = root + QStringLiteral("/0123456789ABCDEF0123456789ABCDEF");
        const QString held = root + QStringLiteral("/FEDCBA9876543210FEDCBA9876543210");
        const QString foreign = root + QStringLiteral("/not-ours");
        const QString out = d(QStringLiteral("abandoned"));
        // A file in the output folder with a working name (".ff" + 12 + ".tmp"). The dead folder's
        // outside file lists it.
        const QString working = writeFile(out + QStringLiteral("/.ff0123456789ab.tmp"), "half an output");
        const QString other = writeFile(out + QStringLiteral("/keep.tmp"), "not ours");
        writeFile(dead + QStringLiteral("/owner"), "1");
        // One path per line. keep.tmp is listed too, but its name lacks the working-name form, so
        // the run must leave it.
        writeFile(dead + QStringLiteral("/outside"), QFile::encodeName(working) + "\n" + QFile::encodeName(other) + "\n");
        writeFile(held + QStringLiteral("/owner"), "2");
        writeFile(foreign + QStringLiteral("/x"), "3");
        // This process locks held with flock, standing in for a run that is still alive. LOCK_NB
        // makes the test fail rather than block if the lock is taken.
        const int fd = ::open(QFile::encodeName(held).constData(), O_RDONLY | O_DIRECTORY);
        QVERIFY(fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0);

        ConversionSettings s;
        QuietView view;
        ConversionJob job(s, view);
        // Starting this job clears the root: the dead folder and the working file it lists go
        // away, while the held and foreign folders stay.
        job.RunConversion(writeFile(out + QStringLiteral("/A.pdf"), paddedPdf()), out + QStringLiteral("/A.exe"));
        QVERIFY(job.t);
        ::close(fd);
        QVERIFY(!QFileInfo::exists(dead));
        QVERIFY(!QFileInfo::exists(working));
        QVERIFY(QFileInfo::exists(other));
        QVERIFY(QFileInfo::exists(held));
        QVERIFY(QFileInfo::exists(foreign));
        // removeAbandoned returns how many folders it removed. Once close released the lock, held
        // is the only one left to remove.
        QCOMPARE(platform::StagingFolder::removeAbandoned(root), 1); // released now
        QVERIFY(!QFileInfo::exists(held));
    }
};

QTEST_MAIN(TestHardening)
#include "test_hardening.moc"
