// Player logic without windows: option lines, addresses, working folder,
// print counts, page geometry, render cache, background rendering, and reading
// the own package.
#include "format/COMPRESSFUNCTION.h"
#include "format/OptionRecords.h"
#include "platform/Dialogs.h"
#include "platform/Platform.h"
#include "player/OwnPackage.h"
#include "player/PageLayout.h"
#include "player/PageRenderer.h"
#include "player/PdfSource.h"
#include "player/PlayerOptions.h"
#include "player/PrintCountStore.h"
#include "player/RenderCache.h"
#include "player/WebAddress.h"
#include "player/WorkFolder.h"
#include "tests/support/TestPdf.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "tests/support/TestFiles.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace ff;
using ff::testing::writeFile;
using namespace ff::player;

namespace {
// Ends every line with CR LF, the last line included.
QByteArray crlf(const QStringList& lines)
{
    QByteArray b;
    for (const QString& l : lines)
        b += l.toUtf8() + "\r\n";
    return b;
}
// The lines in the order the option record reads them. Later tests replace entries by the
// format::WinOptions index constants, and index 13 holds the status text.
QStringList fullOptions()
{
    return {"Report-my title", "3", "0", "1", "1", "example.org/bye", "2", "1", "1", "1", "https://example.com/nav",
            "0123456789ABCDEF0123456789ABCDEF", "2", "Status text here", "1", "11"};
}
// Runs the same chain the player uses: raw bytes to lines, lines to the option record, record to
// player options.
PlayerOptions optionsOf(const QByteArray& file)
{
    return PlayerOptions::fromRecord(format::WinOptions::fromLines(format::OptionFileLines(file)));
}
} // namespace

class TestPlayerCore : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

private slots:
    // emptyAndOddFiles switches the active code page to 1252. Restoring UTF-8 keeps later tests
    // from decoding under it.
    void cleanup() { platform::setActiveCodePage(platform::CP_UTF8); }

    void optionLinesAllRead()
    {
        const PlayerOptions o = optionsOf(crlf(fullOptions()));
        QCOMPARE(o.title, QString("Report-my title"));
        QCOMPARE(o.maxPrints, 3);
        QVERIFY(o.allowPrint);
        QVERIFY(o.openAddressOnClose);
        QCOMPARE(o.closeAddress, QString("example.org/bye"));
        QVERIFY(o.navigateButton);
        QVERIFY(o.fullScreenButtons);
        QVERIFY(o.blockScreenCopies);
        QCOMPARE(o.navigateAddress, QString("https://example.com/nav"));
        QCOMPARE(o.printCountKey, QString("0123456789ABCDEF0123456789ABCDEF"));
        QVERIFY(!o.restoreAdditionalFiles);
        QCOMPARE(o.statusText, QString("Status text here"));
        QCOMPARE(o.initialView, ZoomMode::WholePage);
        QCOMPARE(o.outlineFontSize, 11);
        // printAvailable takes the number of prints already made. With a limit of 3, a third print
        // is allowed after two, but a fourth after three is not.
        QVERIFY(o.printAvailable(2));
        QVERIFY(!o.printAvailable(3)); // three prints allowed, no fourth
    }

    void optionLinesFallbacks_data()
    {
        using W = format::WinOptions;
        QTest::addColumn<int>("line"); // the line to replace; -1: cut the file after the close address
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("view");      // ZoomMode
        QTest::addColumn<int>("fontSize");
        QTest::addColumn<bool>("printable"); // with no prints made yet
        // An OpenMode of "0" gives ActualSize. A negative, out-of-range or non-numeric view falls
        // back to FitWidth.
        QTest::newRow("view 0") << int(W::OpenMode) << "0" << int(ZoomMode::ActualSize) << 11 << true;
        QTest::newRow("view -1") << int(W::OpenMode) << "-1" << int(ZoomMode::FitWidth) << 11 << true;
        QTest::newRow("view 7") << int(W::OpenMode) << "7" << int(ZoomMode::FitWidth) << 11 << true;
        QTest::newRow("view text") << int(W::OpenMode) << "one" << int(ZoomMode::FitWidth) << 11 << true;
        // A non-numeric or zero font size gives 8. Surrounding spaces are trimmed, so " 14 " reads
        // as 14.
        QTest::newRow("font text") << int(W::OutlineFontSize) << "12pt" << int(ZoomMode::WholePage) << 8 << true;
        QTest::newRow("font zero") << int(W::OutlineFontSize) << "0" << int(ZoomMode::WholePage) << 8 << true;
        QTest::newRow("font spaces") << int(W::OutlineFontSize) << " 14 " << int(ZoomMode::WholePage) << 14 << true;
        // A print limit of 0 means no limit. A non-numeric or negative limit blocks printing, and
        // AllowPrint set to "2" also turns it off.
        QTest::newRow("limit 0 = none") << int(W::MaxPrints) << "0" << int(ZoomMode::WholePage) << 11 << true;
        QTest::newRow("limit text") << int(W::MaxPrints) << "many" << int(ZoomMode::WholePage) << 11 << false;
        QTest::newRow("limit negative") << int(W::MaxPrints) << "-1" << int(ZoomMode::WholePage) << 11 << false;
        QTest::newRow("print off") << int(W::AllowPrint) << "2" << int(ZoomMode::WholePage) << 11 << false;
        QTest::newRow("cut after 5") << -1 << "" << int(ZoomMode::FitWidth) << 8 << true;
    }
    void optionLinesFallbacks()
    {
        QFETCH(int, line);
        QFETCH(QString, value);
        QStringList lines = fullOptions();
        if (line >= 0)
            lines[line] = value;
        else
            lines = lines.mid(0, format::WinOptions::CloseAddress);
        const PlayerOptions o = optionsOf(crlf(lines));
        QTEST(int(o.initialView), "view");
        QTEST(o.outlineFontSize, "fontSize");
        QTEST(o.printAvailable(0), "printable");
    }

    void emptyAndOddFiles()
    {
        // With an empty file every setting takes its default: no title, no printing, FitWidth,
        // font size 8 and all buttons off.
        const PlayerOptions none = optionsOf(QByteArray(""));
        QVERIFY(none.title.isEmpty());
        QVERIFY(!none.printAvailable(0));
        QCOMPARE(none.initialView, ZoomMode::FitWidth);
        QCOMPARE(none.outlineFontSize, 8);
        QVERIFY(!none.navigateButton && !none.fullScreenButtons && !none.blockScreenCopies);

        // Lone CR and LF break lines too; an empty line stays a line.
        QCOMPARE(format::OptionFileLines("a\rb\nc\r\n\r\nd\r\n"), QStringList({"a", "b", "c", "", "d"}));
        // ANSI unless a byte-order mark says otherwise.
        platform::setActiveCodePage(platform::CP_1252);
        // Under code page 1252 the byte 0xE9 decodes as é.
        QCOMPARE(format::OptionFileLines("Caf\xe9\r\n").value(0), QString::fromUtf8("Caf\u00e9"));
        // A UTF-8 byte-order mark overrides the code page.
        QCOMPARE(format::OptionFileLines("\xef\xbb\xbf\xe4\xb8\xad\r\n").value(0), QString::fromUtf8("\u4e2d"));
        // The explicit length 10 is needed because the UTF-16LE bytes contain NULs, where the char
        // pointer constructor would stop.
        QCOMPARE(format::OptionFileLines(QByteArray("\xff\xfe" "A\0B\0\r\0\n\0", 10)).value(0), QString("AB"));

        // The WinSetBrower record is read from eight lines. The first line becomes the document
        // name, and the flags come from the "1" values.
        const auto s = format::WinSetBrower::fromLines(format::OptionFileLines("~~~~~.pdf\r\nx\r\n1\r\n0\r\n0\r\nID\r\n0\r\n1\r\n"));
        QCOMPARE(s.documentName(), QString("~~~~~.pdf"));
        QVERIFY(s.startImage && s.closePrograms);
    }

    void webAddresses_data()
    {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out"); // empty: refused
        QTest::newRow("https") << "https://example.com/a?b=1" << "https://example.com/a?b=1";
        QTest::newRow("http") << "  http://example.com  " << "http://example.com";
        QTest::newRow("mailto") << "mailto:someone@example.com" << "mailto:someone@example.com";
        QTest::newRow("no scheme") << "www.example.com/x" << "https://www.example.com/x";
        QTest::newRow("no scheme, bare host") << "example.com" << "https://example.com";
        QTest::newRow("no scheme, query") << "example.com?a=b:c" << "https://example.com?a=b:c";
        QTest::newRow("host:port") << "example.com:8080/x" << "https://example.com:8080/x";
        QTest::newRow("upper scheme") << "HTTPS://Example.com" << "https://example.com";
        QTest::newRow("file") << "file:///etc/passwd" << "";
        QTest::newRow("javascript") << "javascript:alert(1)" << "";
        QTest::newRow("absolute path") << "/usr/bin/xterm" << "";
        QTest::newRow("windows path") << "C:\\Windows\\system32\\calc.exe" << "";
        QTest::newRow("unc") << "\\\\server\\share\\x.exe" << "";
        QTest::newRow("relative up") << "../../bin/sh" << "";
        QTest::newRow("ftp") << "ftp://example.com/f" << "";
        QTest::newRow("empty") << "   " << "";
        QTest::newRow("no host") << "https://" << "";
        QTest::newRow("control char") << "https://example.com/\n-x" << "";
        QTest::newRow("option-like") << "--help" << "";
    }
    void webAddresses()
    {
        QFETCH(QString, in);
        QFETCH(QString, out);
        const auto url = SafeWebAddress(in);
        QCOMPARE(url ? url->toString(QUrl::FullyEncoded) : QString(), out);

        // OpenWebAddress goes through the dialog script. A refused address must produce no
        // ShellOpen request, and an accepted one exactly one, carrying the normalised text.
        dialogs::Script script;
        dialogs::setScript(&script);
        QCOMPARE(OpenWebAddress(in), !out.isEmpty());
        dialogs::setScript(nullptr);
        const auto opened = script.take(dialogs::Kind::ShellOpen);
        QCOMPARE(opened.size(), out.isEmpty() ? 0 : 1);
        if (!opened.isEmpty())
            QCOMPARE(opened.first().text, out);
    }

    void workFolderPrivateAndRemoved()
    {
        QString path;
        {
            WorkFolder w;
            QVERIFY2(w.isValid(), qPrintable(w.errorString()));
            path = w.path();
            QVERIFY(path.startsWith(platform::tempPath()));
            struct stat st {};
            QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
            // Permission bits 0700 allow only the owner to read, write or enter.
            QCOMPARE(st.st_mode & 0777, 0700u);
            QVERIFY(w.writeFile("addi\\deep\\a.bin", "abc"));
            QVERIFY(w.writeFile("myfont/b.ttf", "x"));
            // Backslashes in entry names become subfolders, so "addi\deep\a.bin" lands at
            // addi/deep/a.bin.
            QCOMPARE(QFile(path + "/addi/deep/a.bin").size(), 3);
            // A link planted inside is not followed.
            QVERIFY(QFile::link(dir.filePath("outside.txt"), path + "/trap"));
            QVERIFY(!w.writeFile("trap", "owned"));
            // outside.txt did not exist before, so the refused write neither followed the link nor
            // created its target.
            QVERIFY(!QFile::exists(dir.filePath("outside.txt")));
        }
        QVERIFY(!QFileInfo::exists(path));
    }

    void workFolderNames_data()
    {
        QTest::addColumn<QString>("name");
        // An empty resolved value means the name is refused.
        QTest::addColumn<QString>("resolved"); // relative to the folder; empty: refused
        // Backslashes are turned into '/'. Any . or .. component, an absolute or drive path, an
        // empty component from a doubled or trailing separator, and an empty name are all refused.
        // Dots inside a name are fine.
        QTest::newRow("plain") << "a.txt" << "a.txt";
        QTest::newRow("backslash") << "addi\\a.mp3" << "addi/a.mp3";
        QTest::newRow("dotdot") << "..\\..\\etc\\passwd" << "";
        QTest::newRow("dotdot inside") << "addi/../../x" << "";
        QTest::newRow("dot") << "./a" << "";
        QTest::newRow("absolute") << "/etc/passwd" << "";
        QTest::newRow("backslash root") << "\\etc\\passwd" << "";
        QTest::newRow("drive") << "C:\\x.txt" << "";
        QTest::newRow("double sep") << "a\\\\b" << "";
        QTest::newRow("trailing sep") << "a\\" << "";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("dots in name") << "..a..b" << "..a..b";
    }
    void workFolderNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, resolved);
        WorkFolder w;
        const auto r = w.resolve(name);
        // Strips the folder path and its separator so only the part inside the folder is compared.
        QCOMPARE(r ? r->mid(w.path().size() + 1) : QString(), resolved);
        // A write succeeds exactly when resolve accepts the name.
        QCOMPARE(w.writeFile(name, "z"), !resolved.isEmpty());
    }

    void printCounts()
    {
        // The settings folder does not exist yet. The first count is 0 and later adds still
        // succeed.
        PrintCountStore store(dir.filePath("settings/counts.ini"));
        const QString id = "0123456789abcdef0123456789ABCDEF";
        QCOMPARE(store.count(id), 0);
        QCOMPARE(store.add(id), 1);
        QCOMPARE(store.add(id), 2);
        // A fresh store on the same file sees the count, and the upper-case form of the identifier
        // finds it.
        QCOMPARE(PrintCountStore(dir.filePath("settings/counts.ini")).count(id.toUpper()), 2); // kept, case-free
        QCOMPARE(store.count("FFFF"), 0); // per output
        // Identifiers that are not plain hex never shape the settings file.
        QCOMPARE(store.add("a/b\\c=d"), 1);
        // settingsName maps an identifier to a key free of '/', '\' and '=', which could otherwise
        // change the structure of the settings file.
        const QString name = PrintCountStore::settingsName("a/b\\c=d");
        QVERIFY(!name.contains('/') && !name.contains('\\') && !name.contains('='));
        QCOMPARE(store.count("a/b\\c=d"), 1);
    }

    // Runs of one output in several processes at once never print more than
    // allowed, and no print is lost from the count.
    void printCountsAcrossProcesses()
    {
        const QString file = dir.filePath("shared/counts.ini");
        const QString id = "ABCDEF0123456789ABCDEF0123456789";
        // Forks the given number of children. Each runs work and leaves through _exit with its
        // result as exit status, so the child never returns into the test framework or runs the
        // parent's exit handlers. The parent waits for all of them and sums the statuses. A child
        // that did not exit normally adds 1000, so the total cannot match.
        auto inChildren = [&](int children, const std::function<int()>& work) {
            std::vector<pid_t> pids;
            for (int i = 0; i < children; ++i) {
                const pid_t pid = ::fork();
                if (pid == 0)
                    ::_exit(work());
                pids.push_back(pid);
            }
            int total = 0;
            for (pid_t pid : pids) {
                int status = 0;
                ::waitpid(pid, &status, 0);
                total += WIFEXITED(status) ? WEXITSTATUS(status) : 1000;
            }
            return total;
        };
        inChildren(6, [&] {
            PrintCountStore store(file);
            for (int i = 0; i < 25; ++i)
                store.add(id);
            return 0;
        });
        // Six children each add 25, so every one of the 150 increments must survive the concurrent
        // updates.
        QCOMPARE(PrintCountStore(file).count(id), 150);
        const QString limited = "0000000000000000000000000000000A";
        const int granted = inChildren(6, [&] {
            PrintCountStore store(file);
            int n = 0;
            for (int i = 0; i < 10; ++i)
                n += store.reserve(limited, 7) ? 1 : 0;
            return n;
        });
        // Sixty reservation attempts against a limit of 7 must grant exactly 7 across all
        // processes.
        QCOMPARE(granted, 7);
        QCOMPARE(PrintCountStore(file).count(limited), 7);
        // giveBack returns one reservation, taking the count from 7 to 6.
        PrintCountStore(file).giveBack(limited);
        QCOMPARE(PrintCountStore(file).count(limited), 6);
    }

    void pageLayout()
    {
        PageLayout l;
        // The third size is unusable, so that page falls back to Letter, 612 x 792 points.
        l.setPageSizes({QSizeF(100, 200), QSizeF(200, 100), QSizeF(-1, 0)});
        l.setScale(2.0);
        // contentSize below shows the column width is 2 * 612 + 2 * kMargin. The widest page at
        // scale 2 is the Letter fallback, 1224 wide.
        l.setViewportWidth(2000); // wider than the column (1244)
        const int g = PageLayout::kGap, m = PageLayout::kMargin;
        // Page 0, 100 x 200 at scale 2, is 200 x 400 and is centred in the 2000-wide viewport at
        // left 900, below the top margin.
        QCOMPARE(l.pageRect(0), QRect((2000 - 200) / 2, m, 200, 400));
        // Page 1 starts below page 0's 400 rows plus one gap.
        QCOMPARE(l.pageRect(1), QRect((2000 - 400) / 2, m + 400 + g, 400, 200));
        l.setViewportWidth(100); // narrower: centred in the column
        QCOMPARE(l.pageRect(0).left(), (1244 - 200) / 2);
        QCOMPARE(l.pagePoints(2), QSizeF(612, 792)); // unusable size: Letter
        // Height is both margins, the three scaled heights 400, 200 and 1584, and the two gaps
        // between them.
        QCOMPARE(l.contentSize(), QSize(2 * 612 + 2 * m, m + 400 + g + 200 + g + 1584 + m));
        QCOMPARE(l.pageAt(0), 0);
        QCOMPARE(l.pageAt(m + 400 + g - 1), 0); // the gap below belongs to the page
        QCOMPARE(l.pageAt(m + 400 + g), 1);
        // pageAt gives the gap under page 0 to page 0, but a visible range beginning there starts
        // at page 1, since nothing of page 0 shows.
        QCOMPARE(l.visibleRange(m + 401, m + 400 + g + 5), std::make_pair(1, 1)); // from the gap
        QCOMPARE(l.visibleRange(0, 100000), std::make_pair(0, 2));
        QCOMPARE(l.pageRect(3), QRect());
        // A width of 612 plus both margins fits the widest page exactly at scale 1.
        QCOMPARE(l.fitWidthScale(612 + 2 * m), 1.0);
        // The height is half of Letter's 792 plus the margins, so the tallest page fits at 0.5.
        // The width of 1000 is not the limit here.
        QCOMPARE(l.wholePageScale(QSize(1000, 792 / 2 + 2 * m)), 0.5);
        PageLayout empty;
        // An empty layout gives the empty range (0, -1) and page -1.
        QCOMPARE(empty.visibleRange(0, 100), std::make_pair(0, -1));
        QCOMPARE(empty.pageAt(5), -1);
    }

    void renderCacheEvictsOldest()
    {
        // 100 x 100 pixels at 4 bytes each.
        const QImage img(100, 100, QImage::Format_ARGB32); // 40000 bytes
        // The budget of 100000 holds two such images (80000) but not three.
        RenderCache c(100000);
        c.insert({0, 1000}, img);
        c.insert({1, 1000}, img);
        QVERIFY(!c.find({0, 1000}).isNull()); // 0 is now the most recent
        // find made page 0 the most recent, so inserting page 2 evicts page 1, the least recently
        // used.
        c.insert({2, 1000}, img);
        QVERIFY(c.contains({0, 1000}) && c.contains({2, 1000}) && !c.contains({1, 1000}));
        QCOMPARE(c.bytes(), 80000);
        QVERIFY(!c.anyForPage(2).isNull());
        QVERIFY(c.anyForPage(1).isNull());
        c.insert({2, 1000}, img); // replacing does not count twice
        QCOMPARE(c.bytes(), 80000);
        RenderCache tiny(10);
        tiny.insert({5, 1}, img); // the newest stays even over budget
        QCOMPARE(tiny.size(), 1);
    }

    void rendererDeliversWantedPages()
    {
        PageRenderer r;
        QVERIFY(!r.setDocument(PdfSource::fromBytes("not a pdf")));
        PageRenderer good;
        QVERIFY(good.setDocument(PdfSource::fromBytes(testing::MakeTestPdf({}))));
        // Polls takeResults every 5 ms until n results have arrived or 20 seconds have passed. It
        // reports whether exactly n were collected, and results accumulate across calls.
        std::vector<PageRenderer::Result> got;
        auto collect = [&](size_t n) {
            QElapsedTimer t;
            t.start();
            while (got.size() < n && t.elapsed() < 20000) {
                QTest::qWait(5);
                for (auto& res : good.takeResults())
                    got.push_back(std::move(res));
            }
            return got.size() == n;
        };
        QSignalSpy ready(&good, &PageRenderer::resultsReady);
        // The keys show that ScaleKey turns 1.0 into 1000 and 2.0 into 2000. Results come back in
        // request order: 612 x 792 pixels at scale 1 and twice that at scale 2.
        good.request({{0, ScaleKey(1.0)}, {3, ScaleKey(2.0)}});
        QVERIFY(collect(2));
        QVERIFY(ready.size() >= 1);
        QCOMPARE(got[0].key, (RenderKey{0, 1000}));
        QCOMPARE(got[0].image.size(), QSize(612, 792));
        QCOMPARE(got[1].key, (RenderKey{3, 2000}));
        QCOMPARE(got[1].image.size(), QSize(1224, 1584));
        // Pages past the end are skipped, not fatal.
        good.request({{99, 1000}, {1, 500}});
        // Page 99 gives no result, so only page 1 at scale 500 arrives as the third result.
        QVERIFY(collect(3));
        QCOMPARE(got[2].key, (RenderKey{1, 500}));
    }

    void ownPackage()
    {
        // A stub stand-in, the PDF, then the package.
        const QString exe = dir.filePath("own.exe"), pdf = dir.filePath("own.pdf");
        writeFile(exe, "STUB");
        writeFile(pdf, testing::MakeTestPdf({}));
        writeFile(dir.filePath("winoptions.dll"), crlf(fullOptions()));
        QVERIFY(AppendPdfSection(pdf, exe));
        // The names list stores the option file under WinOptions' archive name rather than its
        // file name on disk.
        const QStringList names{format::WinOptions::archiveName()};
        QVERIFY(AppendPackage(exe, {dir.filePath("winoptions.dll")}, &names));
        OwnPackage pkg;
        QVERIFY2(LoadOwnPackage(exe, pkg), qPrintable(pkg.error));
        QCOMPARE(pkg.options.title, QString("Report-my title"));
        QCOMPARE(pkg.switches.documentName(), QString("~~~~~")); // no winsetbrower.dll: empty file
        // The document is read from the file, unscrambled on the way.
        const auto dev = pkg.pdf.openDevice();
        QVERIFY(dev);
        const QByteArray clear = testing::MakeTestPdf({});
        QCOMPARE(dev->size(), clear.size());
        QCOMPARE(dev->read(8), clear.left(8));
        QVERIFY(dev->seek(1001));
        // Reading from offset 1001 still matches the clear PDF, so the key position is found from
        // the seek offset and not from a running count of bytes read.
        QCOMPARE(dev->read(5000), clear.mid(1001, 5000)); // key counted from the section start
        QVERIFY(dev->seek(clear.size() - 3));
        QCOMPARE(dev->read(100), clear.right(3)); // nothing past the section
        // Seeking one byte past the end of the section fails.
        QVERIFY(!dev->seek(clear.size() + 1));
        QVERIFY(OpenDocument(pkg.pdf).usable());

        // A damaged option entry is a damaged package.
        const qint64 entry = pkg.reader.find(format::WinOptions::archiveName())->offset;
        QFile f(exe);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QByteArray all = f.readAll();
        all[entry + 12] = char(all[entry + 12] ^ 0x55);
        f.seek(0);
        f.write(all);
        f.close();
        OwnPackage bad;
        // Loading must fail and the error must name the damaged entry. No PDF device is left open
        // to use.
        QVERIFY(!LoadOwnPackage(exe, bad));
        QVERIFY(bad.error.contains("winoptions.dll"));
        QVERIFY(!bad.pdf.openDevice());
    }

    // An option file of more than 1 MiB is damage, however well it packs; big
    // entries go to disk piece by piece.
    void oversizedEntries()
    {
        const QString exe = dir.filePath("big.exe"), pdf = dir.filePath("big.pdf");
        writeFile(exe, "STUB");
        writeFile(pdf, testing::MakeTestPdf({}));
        QStringList lines = fullOptions();
        lines[13] = QString(2 << 20, 'x'); // a status text of 2 MiB
        writeFile(dir.filePath("big-winoptions.dll"), crlf(lines));
        // Three MiB of random bytes, which barely compress, so this entry stays large inside the
        // package.
        const QByteArray extra = ff::testing::randomBytes(3 << 20);
        writeFile(dir.filePath("extra.bin"), extra);
        QVERIFY(AppendPdfSection(pdf, exe));
        const QStringList names{"option\\winoptions.dll", "addi\\extra.bin"};
        QVERIFY(AppendPackage(exe, {dir.filePath("big-winoptions.dll"), dir.filePath("extra.bin")}, &names));
        OwnPackage pkg;
        // The option entry inflates to over 1 MiB of status text and is refused even though a run
        // of 'x' packs small.
        QVERIFY(!LoadOwnPackage(exe, pkg));
        QVERIFY2(pkg.error.contains("winoptions.dll"), qPrintable(pkg.error));

        PackageReader r;
        QVERIFY(r.open(exe));
        WorkFolder work;
        // Extracts the entry into the work folder. The backslash name becomes addi/extra.bin.
        QVERIFY(work.extract(r, *r.find("addi\\extra.bin"), "addi\\extra.bin"));
        QCOMPARE(ff::testing::readFile(work.path() + "/addi/extra.bin"), extra);
        // A damaged entry leaves no file behind.
        PackageReader::Entry cut = *r.find("addi\\extra.bin");
        // Shrinking the recorded size by 1000 makes the entry damaged. Extraction must fail and
        // must not leave a partial file.
        cut.size -= 1000;
        QVERIFY(!work.extract(r, cut, "addi\\cut.bin"));
        QVERIFY(!QFileInfo::exists(work.path() + "/addi/cut.bin"));
    }
};

QTEST_GUILESS_MAIN(TestPlayerCore)
#include "test_player_core.moc"
