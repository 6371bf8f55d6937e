/*
 * Tests the input rules and the folder scans: which paths count as listable PDFs or fonts, how
 * extensions are read, how byte counts round to kilobytes, how a chosen output folder is shown,
 * and how ScanFolderTree and AddFolderLevel walk real folders. RecordingHost stands in for the
 * window during tree scans. It collects each shown folder and each appended file, counts event
 * pumps, and can end a scan by returning true from processMessages. Each test builds its own
 * subtree under the single QTemporaryDir that the test object holds.
 */
#include "inputs/FolderScan.h"
#include "inputs/InputRules.h"
#include "platform/FolderEntries.h"
#include "tests/support/TestFiles.h"

#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace ff::inputs;

namespace {
// A tree scan host that records what the window would see.
struct RecordingHost : TreeScanHost {
    // folders gets each folder the scan shows, in order, and appended gets each accepted file, in
    // order.
    QStringList folders, appended;
    int messages = 0;
    // The default of -1 never equals a list size, so without a set value the scan is never
    // stopped.
    int stopAfter = -1; // stop once this many files were appended
    bool stopped = false;
    void showFolder(const QString& f) override { folders << f; }
    bool processMessages() override
    {
        ++messages;
        // Returning true asks the scan to stop; this becomes true only after append reaches
        // stopAfter.
        return stopped;
    }
    // The scan asks this before appending, so a path already in the list is not added twice.
    bool hasCaption(const QString& p) override { return appended.contains(p); }
    void append(const QString& p) override
    {
        appended << p;
        if (appended.size() == stopAfter)
            stopped = true;
    }
};
} // namespace

// Runs each data row against the rule functions, then runs the scans on real files created under
// tmp.
class TestInputsRules : public QObject {
    Q_OBJECT
    QTemporaryDir tmp;
    // Maps a relative name into the temporary folder, so each test works in its own subfolder.
    QString at(const QString& rel) { return tmp.filePath(rel); }

private slots:
    // The extension column is the upper-cased text from the last dot of the file name; a dot in a
    // folder name does not count.
    void pdfRule_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("pdf");
        QTest::addColumn<QString>("extension");
        QTest::newRow("upper") << "/d/Report.PDF" << true << ".PDF";
        QTest::newRow("lower") << "/d/report.pdf" << true << ".PDF";
        QTest::newRow("mixed") << "/d/report.Pdf" << true << ".PDF";
        QTest::newRow("backup") << "/d/report.pdf.bak" << false << ".BAK";
        QTest::newRow("no extension") << "/d/report" << false << "";
        QTest::newRow("dot in folder only") << "/d.pdf/report" << false << "";
        // "~$" marks a lock file, so the path is rejected even though its extension is .PDF.
        QTest::newRow("lock file") << "/d/~$Report.pdf" << false << ".PDF";
        // The "~$" rule rejects the path even when the marker sits in a folder name rather than
        // the file name.
        QTest::newRow("lock folder") << "/d/a~$b/report.pdf" << false << ".PDF";
        // A leading dot still leaves ".PDF" as the extension, so hidden files are listed.
        QTest::newRow("hidden file") << "/d/.report.pdf" << true << ".PDF";
        QTest::newRow("name is the extension") << "/d/.pdf" << true << ".PDF";
        QTest::newRow("trailing dot") << "/d/report.pdf." << false << ".";
    }
    // HasPdfExtension checks only the extension, so the lock rows still pass it while
    // IsListablePdf rejects them.
    void pdfRule()
    {
        QFETCH(QString, path);
        QFETCH(bool, pdf);
        QFETCH(QString, extension);
        QCOMPARE(IsListablePdf(path), pdf);
        QCOMPARE(UpperExtension(path), extension);
        QCOMPARE(HasPdfExtension(path), extension == ".PDF");
    }

    // Only .ttf, .otf and .ttc in any case are fonts; the lock marker and a further extension both
    // reject the path.
    void fontRule_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("font");
        QTest::newRow("ttf") << "/f/a.ttf" << true;
        QTest::newRow("OTF") << "/f/b.OTF" << true;
        QTest::newRow("ttc") << "/f/c.ttc" << true;
        QTest::newRow("pdf") << "/f/d.pdf" << false;
        QTest::newRow("lock") << "/f/~$e.ttf" << false;
        QTest::newRow("woff") << "/f/e.woff" << false;
        QTest::newRow("ttf.old") << "/f/e.ttf.old" << false;
    }
    void fontRule()
    {
        QFETCH(QString, path);
        QFETCH(bool, font);
        QCOMPARE(IsListableFont(path), font);
    }

    // Bytes are divided by 1024 with halves rounded to even: 1536 is 1.5 and becomes 2, and 2560
    // is 2.5 and also becomes 2.
    void sizeKB_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<qint64>("kb");
        QTest::newRow("1536 half to even up") << qint64(1536) << qint64(2);
        QTest::newRow("2560 half to even down") << qint64(2560) << qint64(2);
        QTest::newRow("511") << qint64(511) << qint64(0);
        QTest::newRow("512 half to zero") << qint64(512) << qint64(0);
        QTest::newRow("513") << qint64(513) << qint64(1);
        QTest::newRow("empty") << qint64(0) << qint64(0);
        // 3000000000 / 1024 = 2929687.5, which rounds to even as 2929688; the value exceeds 32
        // bits and must not wrap.
        QTest::newRow("3 GB, not wrapped") << qint64(3000000000) << qint64(2929688);
        // 4 GiB + 512 bytes is 4194304.5 KB, which rounds down to the even 4194304.
        QTest::newRow("4 GiB + 512") << (qint64(4) << 30) + 512 << qint64(4194304);
        // A size of -1, for a file that is not there, gives 0 rather than a negative count.
        QTest::newRow("no file") << qint64(-1) << qint64(0);
    }
    void sizeKB()
    {
        QFETCH(qint64, bytes);
        QFETCH(qint64, kb);
        QCOMPARE(SizeKB(bytes), kb);
    }

    // A chosen folder ends in exactly one delimiter, and extra trailing ones collapse; the root
    // "/" stays as it is.
    void outputFolderText_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("text");
        QTest::newRow("root stays") << "/" << "/";
        QTest::newRow("folder") << "/home/me/out" << "/home/me/out/";
        QTest::newRow("one delimiter") << "/home/me/out/" << "/home/me/out/";
        QTest::newRow("several delimiters") << "/home/me/out///" << "/home/me/out/";
    }
    void outputFolderText()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, text);
        QCOMPARE(OutputFolderText(chosen), text);
    }

    // Depth first, hidden folders included, "~$" folders yield nothing, links to
    // folders (here a loop back to the top) are not followed.
    void treeScanDoesNotFollowLinks()
    {
        const QString top = at("tree");
        ff::testing::writeFile(top + "/a.pdf");
        ff::testing::writeFile(top + "/sub/b.PDF");
        ff::testing::writeFile(top + "/sub/deeper/c.pdf");
        ff::testing::writeFile(top + "/.hidden/d.pdf");
        // Any file in a "~$" folder is skipped, since that marker makes the whole path unlistable.
        ff::testing::writeFile(top + "/x~$y/e.pdf");
        ff::testing::writeFile(top + "/notes.txt");
        // sub/loop points back at the top folder; following it would make the scan recurse without
        // end.
        QVERIFY(QFile::link(top, top + "/sub/loop"));
        QVERIFY(QFile::link(top + "/a.pdf", top + "/link.pdf"));
        // broken.pdf is a dangling link, and the expected list still holds it, so a link is judged
        // by its name and not its target.
        QVERIFY(QFile::link(top + "/gone.pdf", top + "/broken.pdf"));

        RecordingHost host;
        // The doubled trailing delimiter is trimmed: the first shown folder is compared with top,
        // which has none.
        ScanFolderTree(top + "//", host);
        QStringList got = host.appended;
        got.sort();
        const QStringList want{top + "/.hidden/d.pdf", top + "/a.pdf", top + "/broken.pdf", top + "/link.pdf",
                               top + "/sub/b.PDF", top + "/sub/deeper/c.pdf"};
        QCOMPARE(got, want);
        QVERIFY(!host.folders.contains(top + "/sub/loop"));
        // Sorting "got" proves the set of files; the order of folders is checked separately below.
        QCOMPARE(host.folders.first(), top);
        // A subfolder is finished before the next entry of its parent.
        const qsizetype sub = host.folders.indexOf(top + "/sub");
        QCOMPARE(host.folders.value(sub + 1), top + "/sub/deeper");
        // Events get their chance at every entry.
        QVERIFY(host.messages >= 10);
    }

    // Five subfolders each hold one PDF; the host asks to stop after the second append, and the
    // count shows no further file was taken.
    void treeScanStopsAtNextEntry()
    {
        const QString top = at("stop");
        for (int i = 0; i < 5; ++i)
            ff::testing::writeFile(QString("%1/d%2/f.pdf").arg(top).arg(i));
        RecordingHost host;
        host.stopAfter = 2;
        ScanFolderTree(top, host);
        QCOMPARE(host.appended.size(), 2);
    }

    // A folder with mode 0 cannot be listed, so the scan must skip it and keep going.
    void unreadableFolderSkipped()
    {
        // The superuser can read a folder despite mode 0, so the test would prove nothing and is
        // skipped.
        if (::geteuid() == 0)
            QSKIP("folder permissions do not bind the superuser");
        const QString top = at("locked");
        ff::testing::writeFile(top + "/open/a.pdf");
        ff::testing::writeFile(top + "/shut/b.pdf");
        QVERIFY(::chmod(QFile::encodeName(top + "/shut").constData(), 0) == 0);
        RecordingHost host;
        ScanFolderTree(top, host);
        ::chmod(QFile::encodeName(top + "/shut").constData(), 0755);
        // The mode is restored before this comparison because a failing QCOMPARE returns at once,
        // and the temporary folder must stay removable.
        QCOMPARE(host.appended, QStringList{top + "/open/a.pdf"});
    }

    // Only files directly in the folder count; "dir.pdf" is a folder and "linked.pdf" links to a
    // folder, so neither is listed.
    void folderLevelIgnoresSubfolders()
    {
        const QString top = at("level");
        ff::testing::writeFile(top + "/a.pdf");
        ff::testing::writeFile(top + "/.b.pdf");
        ff::testing::writeFile(top + "/sub/c.pdf");
        ff::testing::writeFile(top + "/dir.pdf/d.pdf");
        QVERIFY(QFile::link(top + "/sub", top + "/linked.pdf"));
        QStringList listed{top + "/a.pdf"};
        // The return counts only new additions: a.pdf is already listed and is skipped, so only
        // .b.pdf is added and n is 1.
        const int n = AddFolderLevel(
            top, IsListablePdf, [&](const QString& p) { return listed.contains(p); },
            [&](const QString& p) { listed << p; });
        QCOMPARE(n, 1);
        QCOMPARE(listed, (QStringList{top + "/a.pdf", top + "/.b.pdf"}));
        // A folder that does not exist adds nothing and returns 0 rather than failing.
        QCOMPARE(AddFolderLevel(at("missing"), IsListablePdf, [](const QString&) { return false; },
                                [](const QString&) {}),
                 0);
    }
};

QTEST_GUILESS_MAIN(TestInputsRules)
#include "test_inputs_rules.moc"
