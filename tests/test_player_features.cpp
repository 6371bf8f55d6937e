// The player's watermark, carried files and fonts, and the watch over listed
// programs, in-process: option lines read into values, placement, printed
// pages, streamed extraction, link names and the choice of processes.
#include "format/PackageReader.h"
#include "platform/Dialogs.h"
#include "player/CarriedFiles.h"
#include "player/FeatureOptions.h"
#include "player/PageView.h"
#include "player/PlayerWindow.h"
#include "player/PrintCountStore.h"
#include "player/ProgramCloser.h"
#include "player/Watermark.h"
#include "player/WatermarkOverlay.h"
#include "player/WebAddress.h"
#include "player/WorkFolder.h"
#include "settings/FontDescriptor.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestOutput.h"
#include "tests/support/TestPdf.h"

#include <QPainter>
#include <QPrinter>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <poppler-qt6.h>
#include <unistd.h>

using namespace ff;
using namespace ff::player;

namespace {
// A full text watermark record of 14 lines: form 1, an address with spaces around it, the text,
// the box 40, 50, 220, 60, a transparency flag, a font descriptor, a background colour, then the
// placement and the horizontal and vertical choices.
QStringList textLines(const QString& placement = "0", const QString& h = "0", const QString& v = "0")
{
    FontRecord font;
    font.name = QStringLiteral("DejaVu Sans");
    font.colour = 0x00FF00;
    font.setSize(14);
    // The background value 000000FF is expected to read back as red (255, 0, 0).
    return {"1", " example.com/wm ", "SAMPLE", "40", "50", "220", "60", "0", FontToDescriptor(font), "000000FF",
            placement, "0", h, v};
}
} // namespace

// Lines are parsed into the watermark record first, and the record is then turned into the
// player's values.
WatermarkOptions wm(const QStringList& lines) { return WatermarkOptions::fromRecord(format::WaterOptions::fromLines(lines)); }

class TestPlayerFeatures : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

private slots:
    void watermarkLines()
    {
        // Placement "1" with horizontal 2 and vertical 1.
        WatermarkOptions w = wm(textLines("1", "2", "1"));
        QCOMPARE(w.form, WatermarkForm::Text);
        // The address comes back with its surrounding spaces trimmed.
        QCOMPARE(w.address, QString("example.com/wm"));
        QCOMPARE(w.text, QString("SAMPLE"));
        QCOMPARE(w.box, QRect(40, 50, 220, 60));
        QVERIFY(!w.transparent);
        QCOMPARE(w.font.family(), QString("DejaVu Sans"));
        QCOMPARE(w.font.pointSize(), 14);
        QCOMPARE(w.textColour, QColor(0, 255, 0));
        QCOMPARE(w.background, QColor(255, 0, 0));
        QCOMPARE(w.placement, WatermarkPlacement::Relative);
        QCOMPARE(w.horizontal, 2);
        QCOMPARE(w.vertical, 1);

        // Numbers that are not numbers: 10 for the box, 0 for the placement.
        QStringList bad = textLines("x", "-1", "7");
        bad[3] = "ten";
        bad[6] = "";
        // A "1" in this place turns the watermark transparent.
        bad[7] = "1";
        bad[8] = "garbage";
        bad[9] = "FF000005"; // a system colour
        w = wm(bad);
        // The x of "ten" and the empty height both fall back to 10, while the two valid numbers
        // are kept.
        QCOMPARE(w.box, QRect(10, 50, 220, 10));
        QVERIFY(w.transparent);
        QCOMPARE(w.placement, WatermarkPlacement::Custom);
        QCOMPARE(w.horizontal, 0); // nothing chosen
        QCOMPARE(w.vertical, 0);   // no such choice
        // A system colour is expected to resolve to the palette's Base colour.
        QCOMPARE(w.background, QGuiApplication::palette().color(QPalette::Base));

        // Form 2 is an image. Its position comes from the third and fourth lines: 12 is kept, and
        // "x" falls back to 10, as in the box.
        w = wm({"2", "", "12", "x", "100"});
        QCOMPARE(w.form, WatermarkForm::Image);
        QCOMPARE(w.imagePosition, QPoint(12, 10));
        // Form 0 and an empty record both give no watermark.
        QCOMPARE(wm({"0"}).form, WatermarkForm::None);
        QCOMPARE(wm({}).form, WatermarkForm::None);
    }

    void fontsFilesAndProgramLines()
    {
        auto fonts = [](const QStringList& lines) {
            return CarriedFontNames(format::FontList::fromLines(lines, format::FontList::Kind::FileNames));
        };
        // The leading "1" turns the fonts on. Names are trimmed, empty ones are dropped, and
        // duplicates keep only their first place.
        QCOMPARE(fonts({"1", " a.ttf ", "", "b.otf", "a.ttf"}), (QStringList{"a.ttf", "b.otf"}));
        // With a leading "0" the list is empty even when names follow; "1" alone gives no names
        // either.
        QCOMPARE(fonts({"0", "a.ttf"}), QStringList());
        QCOMPARE(fonts({"1"}), QStringList());
        // The additional file list has no leading flag line; it drops empty lines and duplicates
        // in the same way.
        QCOMPARE(AdditionalFileNames(format::AdditionalList::fromLines({"addi\\a.mp3", "", "addi\\b.mp4", "addi\\a.mp3"})),
                 (QStringList{"addi\\a.mp3", "addi\\b.mp4"}));
        auto watch = [](const QStringList& list, const QStringList& time) {
            return ProgramWatch::fromRecords(format::AppList::fromLines(list), format::AppTime::fromLines(time));
        };
        // A name of only spaces is dropped from the watch list.
        ProgramWatch w = watch({"NOTEPAD.EXE", " ", "CALC.EXE"}, {"5"});
        QCOMPARE(w.names, (QStringList{"NOTEPAD.EXE", "CALC.EXE"}));
        QCOMPARE(w.intervalSeconds, 5);
        // A missing, non-numeric or zero interval falls back to 10 seconds.
        QCOMPARE(watch({"A"}, {}).intervalSeconds, 10);
        QCOMPARE(watch({"A"}, {"soon"}).intervalSeconds, 10);
        QCOMPARE(watch({"A"}, {"0"}).intervalSeconds, 10);
    }

    void watermarkPlacement()
    {
        const QSize area(800, 600);
        auto box = [&](const QString& placement, const QString& h, const QString& v) {
            return Watermark(wm(textLines(placement, h, v)), {}).boxIn(area);
        };
        // Placement 0 uses the box exactly as given and ignores the horizontal and vertical
        // choices.
        QCOMPARE(box("0", "2", "2"), QRect(40, 50, 220, 60));
        QCOMPARE(box("1", "0", "0"), QRect(0, 0, 220, 60));
        // Relative placement centres the box for choice 1: (800 - 220) / 2 = 290 and (600 - 60) /
        // 2 = 270. Choice 2 puts it against the far edges at 580 and 540, and choice 0 at the near
        // edges.
        QCOMPARE(box("1", "1", "1"), QRect(290, 270, 220, 60));
        QCOMPARE(box("1", "2", "2"), QRect(580, 540, 220, 60));
        // Random placement uses a seeded generator. Fifty boxes must all lie inside the area, and
        // more than 40 distinct corners show that the position really varies.
        QRandomGenerator rng(5);
        const Watermark random(wm(textLines("2")), {});
        QSet<QPoint> places;
        for (int i = 0; i < 50; ++i) {
            const QRect r = random.boxIn(area, &rng);
            QVERIFY(QRect(QPoint(0, 0), area).contains(r));
            places.insert(r.topLeft());
        }
        QVERIFY(places.size() > 40);
        // A box larger than the area stays at its edge.
        QCOMPARE(random.boxIn(QSize(100, 30), &rng).topLeft(), QPoint(0, 0));
    }

    void watermarkImageIsReadAsJpeg()
    {
        QImage img(30, 20, QImage::Format_RGB32);
        img.fill(Qt::blue);
        QByteArray jpeg, png;
        QBuffer b1(&jpeg), b2(&png);
        b1.open(QIODevice::WriteOnly);
        b2.open(QIODevice::WriteOnly);
        QVERIFY(img.save(&b1, "JPEG") && img.save(&b2, "PNG"));
        // The image decoder takes JPEG and also PNG, and returns a null image for data that is not
        // a picture.
        QCOMPARE(DecodeWatermarkImage(jpeg).size(), QSize(30, 20));
        QCOMPARE(DecodeWatermarkImage(png).size(), QSize(30, 20));
        QVERIFY(DecodeWatermarkImage("not a picture").isNull());
        const Watermark none(wm({"2", "", "5", "6", "100"}), "broken");
        // Image bytes that fail to decode leave the watermark inactive.
        QVERIFY(!none.isActive()); // nothing to show, nothing drawn
        const Watermark w(wm({"2", "", "5", "6", "100"}), jpeg);
        // An image watermark's box is its position (5, 6) combined with the image's own 30 by 20
        // size.
        QCOMPARE(w.boxIn({800, 600}), QRect(5, 6, 30, 20));
    }

    // On screen the watermark stays in its place over the pages while they
    // scroll and zoom; with an address it takes clicks, without it lets them through.
    void overlayStaysOnTop()
    {
        const QByteArray pdf = testing::MakeTestPdf({});
        const PdfSource source = PdfSource::fromBytes(pdf);
        // The window has default options, no print-count store and the title "t".
        PlayerWindow w(PlayerOptions{}, OpenDocument(source), source, nullptr, QStringLiteral("t"));
        w.resize(900, 700);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        PageView* v = w.pageView();
        // Relative placement 2, 2 puts the overlay in the bottom-right corner of the page view's
        // viewport.
        auto* overlay = new WatermarkOverlay(Watermark(wm(textLines("1", "2", "2")), {}),
                                             v->viewport());
        dialogs::Script script;
        // The dialog script captures the shell open that the click requests, instead of carrying
        // it out.
        dialogs::setScript(&script);
        auto bottomRight = [&] { return overlay->geometry().bottomRight(); };
        QCOMPARE(bottomRight(), v->viewport()->rect().bottomRight());
        QTest::keyClick(v, Qt::Key_PageDown);
        v->zoomIn();
        // Paging down and zooming move the pages, but the overlay belongs to the viewport, so its
        // corner stays where it was.
        QCOMPARE(bottomRight(), v->viewport()->rect().bottomRight());
        w.resize(700, 500);
        // The corner is polled until the viewport has taken on the window's new size.
        QTRY_COMPARE(bottomRight(), v->viewport()->rect().bottomRight());
        QVERIFY(overlay->isVisible());
        // A watermark with an address shows a pointing hand.
        QCOMPARE(overlay->cursor().shape(), Qt::PointingHandCursor);
        QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(10, 10));
        const QList<dialogs::Request> opened = script.take(dialogs::Kind::ShellOpen);
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened.first().text, QStringLiteral("https://example.com/wm"));

        QStringList plain = textLines();
        // An address of only spaces counts as none, so the overlay lets mouse events through.
        plain[1] = "  ";
        auto* quiet = new WatermarkOverlay(Watermark(wm(plain), {}), v->viewport());
        QVERIFY(quiet->testAttribute(Qt::WA_TransparentForMouseEvents));
        // The script is cleared so later tests do not use it.
        dialogs::setScript(nullptr);
    }

    // Paper carries the watermark where the screen shows it on a page at actual size.
    void printedPagesCarryTheWatermark()
    {
        const QByteArray pdf = testing::MakeTestPdf({});
        const PdfSource source = PdfSource::fromBytes(pdf);
        PrintCountStore store(dir.filePath("counts.ini"));
        PlayerOptions o;
        o.allowPrint = true;
        // Printing is allowed under a print-count key, so the print goes through the store in the
        // temporary folder.
        o.printCountKey = QStringLiteral("K");
        PlayerWindow w(o, OpenDocument(source), source, &store, QStringLiteral("t"));
        const Watermark mark(wm(textLines()), {});
        // The decoration is called for each printed page with that page's rectangle and
        // resolution, and it paints the watermark scaled to that resolution.
        w.setPageDecoration([&](QPainter& p, const QRect& page, double dpi) { mark.paintOnPage(p, page, dpi); });
        dialogs::Script script;
        const QString out = dir.filePath("printed.pdf");
        // This stands in for the print dialog: it sets up the printer for PDF output at 300 dpi
        // and returns true, as if the user accepted.
        script.onPrint = [&](QPrinter& printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(out);
            printer.setResolution(300);
            printer.setPageSize(QPageSize(QPageSize::A3)); // no shrinking to fit
            printer.setPrintRange(QPrinter::PageRange);
            // Only pages 1 and 2 are printed, so the printed PDF must have exactly two pages.
            printer.setFromTo(1, 2);
            return true;
        };
        dialogs::setScript(&script);
        QVERIFY(w.printDocument());
        dialogs::setScript(nullptr);

        auto printed = Poppler::Document::load(out);
        QVERIFY(printed && printed->numPages() == 2);
        for (int n = 0; n < 2; ++n) {
            // Rendering at 72 dpi makes one pixel one point.
            const QImage img = printed->page(n)->renderToImage(72, 72).convertToFormat(QImage::Format_RGB32);
            // The page's head band starts at its top left corner; the red box
            // lies 40 x 50 pixels of 1/96 inch (30 x 37.5 points) from there.
            QRect band, red;
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x) {
                    const QColor c = img.pixelColor(x, y);
                    // Red means red above 220 with green and blue below 40.
                    if (c.red() > 220 && c.green() < 40 && c.blue() < 40)
                        red |= QRect(x, y, 1, 1);
                    // Each of the two test pages has its own head band colour, matched within 11
                    // on every channel.
                    if (std::abs(c.red() - 41) < 12 && std::abs(c.green() - 97) < 12 && std::abs(c.blue() - 158) < 12 &&
                        n == 0)
                        band |= QRect(x, y, 1, 1);
                    if (n == 1 && std::abs(c.red() - 158) < 12 && std::abs(c.green() - 61) < 12 &&
                        std::abs(c.blue() - 46) < 12)
                        band |= QRect(x, y, 1, 1);
                }
            QVERIFY2(!band.isEmpty() && !red.isEmpty(), qPrintable(QString::number(n)));
            const QPoint offset = red.topLeft() - band.topLeft();
            // The expected offset is 40 × 72 / 96 = 30 and 50 × 72 / 96 = 37.5 points, checked
            // against 30 and 38 within 2.
            QVERIFY2(std::abs(offset.x() - 30) <= 2 && std::abs(offset.y() - 38) <= 2,
                     qPrintable(QStringLiteral("%1,%2").arg(offset.x()).arg(offset.y())));
            // The size follows the same way: 220 × 72 / 96 = 165 and 60 × 72 / 96 = 45 points.
            QVERIFY2(std::abs(red.width() - 165) <= 2 && std::abs(red.height() - 45) <= 2,
                     qPrintable(QStringLiteral("%1x%2").arg(red.width()).arg(red.height())));
        }
    }

    void linkNames_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("file"); // empty: not a relative file name
        QTest::newRow("plain") << "music.mp3" << "music.mp3";
        // Folder parts are dropped with either kind of slash, leaving only the file name.
        QTest::newRow("folder") << "media/clip.mp4" << "clip.mp4";
        QTest::newRow("backslashes") << "media\\clip.mp4" << "clip.mp4";
        QTest::newRow("dot folder") << "./music.mp3" << "music.mp3";
        // Climbing paths, absolute paths, drive paths, any scheme and blank text all yield no file
        // name.
        QTest::newRow("climbing") << "../music.mp3" << "";
        QTest::newRow("absolute") << "/etc/passwd" << "";
        QTest::newRow("drive") << "C:\\music.mp3" << "";
        QTest::newRow("address") << "https://example.com/music.mp3" << "";
        QTest::newRow("file scheme") << "file:music.mp3" << "";
        QTest::newRow("empty") << "  " << "";
    }
    void linkNames()
    {
        QFETCH(QString, link);
        QFETCH(QString, file);
        // No value is compared as an empty string, which matches the rows that expect no file
        // name.
        QCOMPARE(RelativeLinkFileName(link).value_or(QString()), file);
    }

    // Entries are inflated straight to disk; a damaged one leaves nothing behind.
    void extractionStreamsAndSkipsDamage()
    {
        // A large random entry, an empty one and one that will be damaged, each with fixed seeds.
        const QByteArray big = ff::testing::randomBytes(3 * 1024 * 1024 + 17, 11);
        testing::TestOutputContents c;
        c.pdf = testing::MakeTestPdf({});
        c.entries = {{"addi\\big.bin", big}, {"addi\\empty.bin", ""}, {"addi\\bad.bin", ff::testing::randomBytes(5000, 2)}};
        const QString exe = testing::BuildTestOutput(dir.path(), "extract", c);
        QVERIFY(!exe.isEmpty());
        // Damage the last entry's compressed data.
        PackageReader probe;
        QVERIFY(probe.open(exe));
        // The damaged bytes start 200 bytes into the entry's data.
        const qint64 badAt = probe.find("addi\\bad.bin")->offset + 200;
        {
            QFile f(exe);
            QVERIFY(f.open(QIODevice::ReadWrite));
            f.seek(badAt);
            f.write("damage damage damage");
        }
        // A new reader opened after the damage, so it reads the damaged file.
        PackageReader reader;
        QVERIFY(reader.open(exe));
        WorkFolder work;
        qint64 size = -1;
        // The fifth argument receives the size that was written, which must equal the entry's full
        // length.
        QVERIFY(ExtractEntry(reader, "addi\\big.bin", work, "addi\\big.bin", &size));
        QCOMPARE(size, big.size());
        QCOMPARE(ff::testing::readFile(work.path() + "/addi/big.bin"), big);
        // An empty entry extracts to a file of size 0.
        QVERIFY(ExtractEntry(reader, "addi\\empty.bin", work, "addi\\empty.bin", &size));
        QCOMPARE(size, 0);
        // Extraction of the damaged entry fails, and no partial file remains.
        QVERIFY(!ExtractEntry(reader, "addi\\bad.bin", work, "addi\\bad.bin"));
        QVERIFY(!QFile::exists(work.path() + "/addi/bad.bin"));
        // A name that is not in the package fails.
        QVERIFY(!ExtractEntry(reader, "addi\\none.bin", work, "addi\\none.bin"));
        // A target that climbs out of the work folder is refused even for a sound entry.
        QVERIFY(!ExtractEntry(reader, "addi\\big.bin", work, "..\\big.bin"));
    }

    void processesToClose_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("uid");
        QTest::addColumn<int>("pid");
        QTest::addColumn<bool>("closed");
        QTest::newRow("listed") << "capture.exe" << 1000 << 50 << true;
        // Names are compared with spaces trimmed and case ignored.
        QTest::newRow("spaces and case") << " Capture.Exe " << 1000 << 50 << true;
        QTest::newRow("other user") << "capture.exe" << 1001 << 50 << false;
        QTest::newRow("unlisted") << "capture2.exe" << 1000 << 50 << false;
        // The player (pid 10) and its ancestors 9, 5 and 1 are never closed, even when listed; 50
        // is only a sibling of the player's parent's branch, so it can be closed.
        QTest::newRow("the player itself") << "capture.exe" << 1000 << 10 << false;
        QTest::newRow("its parent") << "capture.exe" << 1000 << 9 << false;
        QTest::newRow("its grandparent") << "capture.exe" << 1000 << 5 << false;
        QTest::newRow("init") << "capture.exe" << 1000 << 1 << false;
        // The listed name holds É in upper case. The process's é does not match it, so case is
        // ignored only for ASCII letters.
        QTest::newRow("non-ASCII letters kept") << QString::fromUtf8("capture\u00e9.exe") << 1000 << 50 << false;
    }
    void processesToClose()
    {
        QFETCH(QString, name);
        QFETCH(int, uid);
        QFETCH(int, pid);
        QFETCH(bool, closed);
        // 1 <- 5 <- 9 <- 10 (the player); 50 is a child of 5.
        QVector<ProcessInfo> all = {{1, 0, 1000, "init", 1}, {5, 1, 1000, "shell", 2}, {9, 5, 1000, "test", 3},
                                    {10, 9, 1000, "player", 4}, {50, 5, 1000, "other", 5}};
        // Only the process with the row's pid gets the row's name and user id; the rest keep their
        // own.
        for (ProcessInfo& p : all)
            if (p.pid == pid) {
                p.name = name;
                p.uid = uid_t(uid);
            }
        const QStringList list = {"CAPTURE.EXE", QString::fromUtf8("CAPTURE\u00c9.EXE")};
        // The arguments are the processes, the listed names, the player's own pid 10 and the user
        // id 1000 whose processes may be closed.
        const auto hit = ListedProcesses(all, list, 10, 1000);
        QCOMPARE(hit.size(), closed ? 1 : 0);
    }

    void readsRealProcesses()
    {
        // The live process table must contain this test process, with its name, user id, parent
        // and a start time that all agree with the system's calls.
        const auto all = ReadProcesses();
        const auto self = std::find_if(all.begin(), all.end(), [](const ProcessInfo& p) { return p.pid == ::getpid(); });
        QVERIFY(self != all.end());
        QCOMPARE(self->name, QString("test_player_features"));
        QCOMPARE(self->uid, ::getuid());
        QCOMPARE(self->parent, ::getppid());
        QVERIFY(self->startTime > 0);
    }
};

// A full application, because the tests show windows, send input and print.
QTEST_MAIN(TestPlayerFeatures)
#include "test_player_features.moc"
