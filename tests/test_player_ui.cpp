// The viewer window in-process: zoom modes, keyboard and mouse navigation,
// outline and links, printing with its limit, buttons per option line,
// clipboard guard, a long document.
#include "player/ClipboardGuard.h"
#include "platform/Dialogs.h"
#include "player/PageView.h"
#include "player/PlayerWindow.h"
#include "player/PrintCountStore.h"
#include "player/WebAddress.h"
#include "tests/support/TestPdf.h"

#include <QAction>
#include <QClipboard>
#include <QLabel>
#include <QPrinter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>
#include <poppler-qt6.h>

using namespace ff;
using namespace ff::player;

class TestPlayerUi : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    // Addresses the window asked the shell to open, recorded instead of being opened.
    QStringList opened;
    std::unique_ptr<dialogs::Script> m_script;
    std::unique_ptr<PrintCountStore> store;

    // Returns nullptr when the window is not exposed or its visible pages do not render within 20
    // s; tests check this with QVERIFY(w). The last argument is the title used when the options
    // carry none.
    std::unique_ptr<PlayerWindow> open(const PlayerOptions& o, const testing::TestPdfLayout& layout = {})
    {
        const QByteArray pdf = testing::MakeTestPdf(layout);
        const PdfSource source = PdfSource::fromBytes(pdf);
        auto w = std::make_unique<PlayerWindow>(o, OpenDocument(source), source, store.get(), QStringLiteral("fallback"));
        w->resize(900, 700);
        w->show();
        if (!QTest::qWaitForWindowExposed(w.get()))
            return nullptr;
        QSignalSpy ready(w->pageView(), &PageView::visiblePagesRendered);
        if (!w->pageView()->visiblePagesReady() && !ready.wait(20000))
            return nullptr;
        return w;
    }
    // Toolbar and menu actions are found by object name; the result is null when absent.
    static QAction* action(QWidget* w, const char* name) { return w->findChild<QAction*>(QLatin1String(name)); }

private slots:
    void init()
    {
        opened.clear();
        // A random file name per test keeps print counts from carrying over between tests in the
        // shared folder.
        store = std::make_unique<PrintCountStore>(dir.filePath(QStringLiteral("counts-%1.ini").arg(QRandomGenerator::global()->generate())));
        m_script = std::make_unique<dialogs::Script>();
        // Every ShellOpen request is only recorded, so links and addresses can be checked without
        // anything being launched.
        m_script->onRequest = [this](const dialogs::Request& r) {
            if (r.kind == dialogs::Kind::ShellOpen)
                opened << r.text;
        };
        dialogs::setScript(m_script.get());
    }
    // The script object is replaced in the next init, so it is uninstalled here first.
    void cleanup() { dialogs::setScript(nullptr); }

    void zoomModes()
    {
        PlayerOptions o;
        o.initialView = ZoomMode::ActualSize;
        auto w = open(o);
        QVERIFY(w);
        PageView* v = w->pageView();
        QCOMPARE(v->zoom(), 1.0);
        // At actual size, a 612-point page is 612 * dpi / 72 pixels wide: 816 at 96 dpi.
        QCOMPARE(v->layout().pageRect(0).width(), qRound(612 * v->logicalDpiY() / 72.0));
        QCOMPARE(w->windowTitle(), QString("fallback")); // no title line

        // Fitted views round down to whole percents: at most one percent short.
        const double percent = v->logicalDpiY() / 72.0 / 100.0;
        // A fitted size may exceed the room by 1 pixel, or fall short by one percent of the page
        // plus 1. At 96 dpi, percent is 0.0133, so a 612-point width may be up to about 9 pixels
        // short.
        auto fits = [&](int got, int room, double points) { return got <= room + 1 && got >= room - points * percent - 1; };
        auto fitsWidth = [&] {
            return fits(v->layout().pageRect(0).width(), v->viewport()->width() - 2 * PageLayout::kMargin, 612);
        };
        action(w.get(), "actionFitWidth")->trigger();
        QCOMPARE(v->zoomMode(), ZoomMode::FitWidth);
        QVERIFY(fitsWidth());

        action(w.get(), "actionWholePage")->trigger();
        // Whole page: the page must fit in both directions, and at least one of them must fill its
        // room.
        const QRect r = v->layout().pageRect(0);
        const QSize room = v->viewport()->size() - QSize(2 * PageLayout::kMargin, 2 * PageLayout::kMargin);
        QVERIFY(r.width() <= room.width() + 1 && r.height() <= room.height() + 1);
        QVERIFY(fits(r.height(), room.height(), 792) || fits(r.width(), room.width(), 612));

        // Ctrl + and Ctrl - step the zoom; the pages are rendered anew, sharp for the scale.
        const double before = v->zoom();
        QTest::keyClick(v, Qt::Key_Plus, Qt::ControlModifier);
        QCOMPARE(v->zoomMode(), ZoomMode::Custom);
        QVERIFY(v->zoom() > before);
        QSignalSpy ready(v, &PageView::visiblePagesRendered);
        QVERIFY(v->visiblePagesReady() || ready.wait(20000));
        const QImage img = v->cache().anyForPage(0);
        // The cached image is rendered at the new scale: 612 points times device pixels per point.
        QCOMPARE(img.width(), qRound(612 * v->devicePixelsPerPoint()));
        QTest::keyClick(v, Qt::Key_Minus, Qt::ControlModifier);
        // Ctrl - steps back to about the zoom before, within 0.2.
        QVERIFY(qAbs(v->zoom() - before) < 0.2);

        // Resizing keeps fit-to-width fitting.
        action(w.get(), "actionFitWidth")->trigger();
        w->resize(700, 600);
        // The resize is handled later, so the check is retried until it fits.
        QTRY_VERIFY(fitsWidth());
    }

    void keyboardAndWheel()
    {
        PlayerOptions o;
        o.initialView = ZoomMode::WholePage;
        testing::TestPdfLayout layout;
        layout.pages = 8;
        auto w = open(o, layout);
        QVERIFY(w);
        PageView* v = w->pageView();
        auto* box = w->findChild<QSpinBox*>("pageBox");
        QVERIFY(box);
        // The page box counts from 1, so 8 pages give a maximum of 8 while currentPage counts from
        // 0.
        QCOMPARE(box->maximum(), 8);
        QTest::keyClick(v, Qt::Key_PageDown);
        QCOMPARE(v->currentPage(), 1); // whole page: one page per key
        QCOMPARE(box->value(), 2);
        QTest::keyClick(v, Qt::Key_End);
        QCOMPARE(v->currentPage(), 7);
        QTest::keyClick(v, Qt::Key_PageUp);
        QCOMPARE(v->currentPage(), 6);
        QTest::keyClick(v, Qt::Key_Home);
        QCOMPARE(v->currentPage(), 0);
        QCOMPARE(v->verticalScrollBar()->value(), 0);
        QTest::keyClick(v, Qt::Key_Right); // nothing to scroll sideways: next page
        QCOMPARE(v->currentPage(), 1);
        const int y = v->verticalScrollBar()->value();
        QTest::keyClick(v, Qt::Key_Down);
        // Down scrolls within the page rather than turning to the next one.
        QVERIFY(v->verticalScrollBar()->value() > y);

        box->setValue(5);
        // Box value 5 is page index 4; the status label uses the box's numbering.
        QCOMPARE(v->currentPage(), 4);
        QCOMPARE(w->findChild<QLabel*>("statusPage")->text(), QString("Page 5 of 8"));

        const int y2 = v->verticalScrollBar()->value();
        // A wheel angle of -120 is one notch toward the reader, so the view scrolls down.
        QWheelEvent wheel(QPointF(50, 50), v->viewport()->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(v->viewport(), &wheel);
        QVERIFY(v->verticalScrollBar()->value() > y2);
    }

    void outlineAndLinks()
    {
        PlayerOptions o;
        o.initialView = ZoomMode::FitWidth;
        o.outlineFontSize = 13;
        testing::TestPdfLayout layout;
        layout.pages = 6;
        // A web address without a scheme, placed as a link on page 2.
        layout.linkAddress = QStringLiteral("example.com/more");
        auto w = open(o, layout);
        QVERIFY(w);
        PageView* v = w->pageView();
        QTreeWidget* tree = w->outlineTree();
        QVERIFY(tree->isVisible());
        QCOMPARE(tree->font().pointSize(), 13);
        // One top-level outline entry per page of the test document.
        QCOMPARE(tree->topLevelItemCount(), 6);

        QTreeWidgetItem* ch4 = tree->topLevelItem(3);
        QCOMPARE(ch4->text(0), QString("Chapter 4"));
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(ch4).center());
        QCOMPARE(v->currentPage(), 3);
        // "Section 1.1" points half-way down page 1.
        tree->expandAll();
        QTreeWidgetItem* sec = tree->topLevelItem(0)->child(0);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(sec).center());
        const QRect p0 = v->layout().pageRect(0);
        // The scroll offset equals the point half-way down page 1, so that point lies at the top
        // of the viewport, within 2 pixels.
        QVERIFY(qAbs(v->verticalScrollBar()->value() - (p0.top() + p0.height() / 2)) <= 2);

        // Page 1 carries a link to the last page: a click follows it.
        v->goToPage(0);
        QCOMPARE(v->linksOf(0).size(), 1);
        const PageLink l = v->linksOf(0).first();
        QCOMPARE(l.targetPage, 5);
        // Link areas are fractions of the page: the page rect, moved into viewport coordinates by
        // the scroll offsets, scales them into a click point.
        const QRect r = v->layout().pageRect(0).translated(-v->horizontalScrollBar()->value(),
                                                           -v->verticalScrollBar()->value());
        const QPoint at(r.left() + int(l.area.center().x() * r.width()), r.top() + int(l.area.center().y() * r.height()));
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(v->currentPage(), 5);
        // Page 2 links to a web address without a scheme: opened as https.
        v->followLink(v->linksOf(1).value(0));
        QCOMPARE(opened, QStringList{"https://example.com/more"});
    }

    void unsafeLinksAndNoOutline()
    {
        testing::TestPdfLayout layout;
        layout.outline = false;
        // A file address on page 2; following it must open nothing.
        layout.linkAddress = QStringLiteral("file:///bin/sh");
        auto w = open(PlayerOptions{}, layout);
        QVERIFY(w);
        // With no outline in the document, the tree is not shown.
        QVERIFY(w->outlineTree()->isHidden());
        w->pageView()->followLink(w->pageView()->linksOf(1).value(0));
        QVERIFY(opened.isEmpty());
    }

    void printingWithinLimit()
    {
        PlayerOptions o;
        o.allowPrint = true;
        o.maxPrints = 2;
        // Prints are counted per key in the store made by init.
        o.printCountKey = QStringLiteral("ABCDEF0123456789ABCDEF0123456789");
        testing::TestPdfLayout layout;
        layout.pages = 3;
        auto w = open(o, layout);
        QVERIFY(w);
        QAction* print = action(w.get(), "actionPrint");
        QVERIFY(print->isVisible() && print->isEnabled());

        int asked = 0;
        QString out;
        dialogs::Script script;
        // Stands in for the print dialog: it accepts, and it prints to a PDF file at 100 dpi
        // instead of a printer.
        script.onPrint = [&](QPrinter& printer) {
            ++asked;
            out = dir.filePath(QStringLiteral("print%1.pdf").arg(asked));
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(out);
            printer.setResolution(100);
            return true;
        };
        // From here on this script replaces the one from init, so shell-open requests are no
        // longer recorded; cleanup uninstalls it.
        dialogs::setScript(&script);
        QVERIFY(w->printDocument());
        auto printed = Poppler::Document::load(out);
        QVERIFY(printed);
        QCOMPARE(printed->numPages(), 3);
        // One accepted print counts once, whatever the page count.
        QCOMPARE(store->count(o.printCountKey), 1);

        // A cancelled dialog prints nothing and counts nothing.
        script.onPrint = [&](QPrinter&) { ++asked; return false; };
        QVERIFY(!w->printDocument());
        QCOMPARE(store->count(o.printCountKey), 1);

        // Pages 2 to 3 of 3 give a 2-page file; a partial print still counts as one.
        script.onPrint = [&](QPrinter& printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(dir.filePath("range.pdf"));
            printer.setResolution(100);
            printer.setPrintRange(QPrinter::PageRange);
            printer.setFromTo(2, 3);
            return true;
        };
        QVERIFY(w->printDocument());
        QCOMPARE(Poppler::Document::load(dir.filePath("range.pdf"))->numPages(), 2);
        // The limit is used up: printing is withdrawn.
        QCOMPARE(store->count(o.printCountKey), 2);
        QVERIFY(!print->isEnabled());
        QVERIFY(!w->printAvailable());
        const int before = asked;
        QVERIFY(!w->printDocument());
        QCOMPARE(asked, before); // not even asked
    }

    void buttonsFollowOptions()
    {
        PlayerOptions off;
        off.title = QStringLiteral("Window caption");
        off.statusText = QStringLiteral("First panel");
        off.navigateButton = true; // but with an address that is refused
        // An address with a javascript scheme is refused, so the navigate button stays hidden even
        // though it is asked for.
        off.navigateAddress = QStringLiteral("javascript:alert(1)");
        auto w = open(off);
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QString("Window caption"));
        QCOMPARE(w->statusText(), QString("First panel"));
        QVERIFY(!action(w.get(), "actionPrint")->isVisible());
        QVERIFY(!action(w.get(), "actionNavigate")->isVisible());
        // No full-screen buttons were asked for.
        QVERIFY(!action(w.get(), "actionFullScreen")->isVisible());
        w->close();
        // No close address was set, so closing opens nothing.
        QVERIFY(opened.isEmpty()); // nothing opened on closing

        PlayerOptions on;
        on.navigateButton = true;
        on.navigateAddress = QStringLiteral("example.com/nav");
        on.fullScreenButtons = true;
        on.openAddressOnClose = true;
        on.closeAddress = QStringLiteral("mailto:reader@example.com");
        auto w2 = open(on);
        QVERIFY(w2);
        QAction* nav = action(w2.get(), "actionNavigate");
        QVERIFY(nav->isVisible());
        nav->trigger();
        // A scheme-less address is opened as https, as with links.
        QCOMPARE(opened, QStringList{"https://example.com/nav"});
        action(w2.get(), "actionFullScreen")->trigger();
        QVERIFY(w2->isFullScreen());
        QVERIFY(action(w2.get(), "actionExitFullScreen")->isVisible());
        // Escape leaves full screen.
        QTest::keyClick(w2->pageView(), Qt::Key_Escape);
        QVERIFY(!w2->isFullScreen());
        w2->close();
        // Closing opens the close address, and a mailto address goes out as given.
        QCOMPARE(opened.last(), QString("mailto:reader@example.com"));
    }

    void clipboardKeptEmpty()
    {
        QClipboard* cb = QGuiApplication::clipboard();
        cb->setText(QStringLiteral("before"));
        {
            ClipboardGuard guard;
            // Creating the guard empties the clipboard at once.
            QVERIFY(cb->text().isEmpty());
            cb->setText(QStringLiteral("a screen copy"));
            // Clearing happens after the change, not inside setText, so the check retries; images
            // are cleared as well as text.
            QTRY_VERIFY(cb->text().isEmpty());
            cb->setImage(QImage(10, 10, QImage::Format_RGB32));
            QTRY_VERIFY(cb->image().isNull());
        }
        cb->setText(QStringLiteral("after"));
        QCOMPARE(cb->text(), QString("after")); // released when the guard goes
    }

    void longDocumentRendersOnlyWhatShows()
    {
        PlayerOptions o;
        o.initialView = ZoomMode::FitWidth;
        testing::TestPdfLayout layout;
        layout.pages = 500;
        layout.outline = false;
        auto w = open(o, layout);
        QVERIFY(w);
        PageView* v = w->pageView();
        QCOMPARE(v->pageCount(), 500);
        // Only the pages in view are rendered: at most 4 images for a 500-page document at the
        // start.
        QVERIFY(v->cache().size() <= 4);
        QTest::keyClick(v, Qt::Key_End);
        QSignalSpy ready(v, &PageView::visiblePagesRendered);
        QVERIFY(v->visiblePagesReady() || ready.wait(20000));
        QCOMPARE(v->currentPage(), 499);
        // After End, the last page is rendered, while a page in the middle that was never in view
        // is not, and the cache stays small.
        QVERIFY(v->cache().size() <= 8);
        QVERIFY(!v->cache().anyForPage(499).isNull());
        QVERIFY(v->cache().anyForPage(250).isNull());
    }
};

// QTEST_MAIN builds a full application, which the window needs.
QTEST_MAIN(TestPlayerUi)
#include "test_player_ui.moc"
