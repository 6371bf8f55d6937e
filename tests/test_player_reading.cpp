// Reading aids of the player window: text selection and copy (and none of
// it when the output blocks screen copies), the last position per output,
// and thumbnails rendered only when in sight.
#include "player/LastPosition.h"
#include "player/PageView.h"
#include "player/PlayerWindow.h"
#include "player/TextSelection.h"
#include "player/ThumbnailPanel.h"
#include "tests/support/TestPdf.h"

#include <QAction>
#include <QClipboard>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <poppler-qt6.h>

using namespace ff;
using namespace ff::player;

class TestPlayerReading : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

    // Builds a window from an in-memory test PDF with the given page count; pdfOut hands back the
    // same bytes, so Poppler can find word positions in exactly what is shown. The fixed size
    // keeps page layout predictable.
    std::unique_ptr<PlayerWindow> make(const PlayerOptions& o, int pages, QByteArray* pdfOut = nullptr)
    {
        testing::TestPdfLayout layout;
        layout.pages = pages;
        const QByteArray pdf = testing::MakeTestPdf(layout);
        if (pdfOut)
            *pdfOut = pdf;
        const PdfSource source = PdfSource::fromBytes(pdf);
        auto w = std::make_unique<PlayerWindow>(o, OpenDocument(source), source, nullptr, QStringLiteral("reading"));
        w->resize(900, 700);
        return w;
    }
    // visiblePagesReady is checked first because the render signal may already have fired before
    // the spy existed; otherwise the test waits up to 20 s for it.
    static bool shown(PlayerWindow* w)
    {
        w->show();
        if (!QTest::qWaitForWindowExposed(w))
            return false;
        QSignalSpy ready(w->pageView(), &PageView::visiblePagesRendered);
        return w->pageView()->visiblePagesReady() || ready.wait(20000);
    }
    // Where a word of page 1 lies on the viewport: its left or right end, mid-height.
    static QPoint wordEnd(PlayerWindow* w, const Poppler::Document& doc, const QString& word, bool right)
    {
        // Converts the word's box from page points to the viewport through the page's fraction. On
        // a 612-point-wide page, a word starting at 72 points gives (72 + 1) / 612 ≈ 0.119 of the
        // page rect's width. The one-point inset keeps the point inside the word. If no word
        // matches, a null point is returned, which the caller rejects.
        const auto page = doc.page(0);
        const QSizeF size = page->pageSizeF();
        for (const auto& box : page->textList())
            if (box->text() == word) {
                const QRectF b = box->boundingBox();
                const QRect r = w->pageView()->pageRectOnViewport(0);
                const double x = (right ? b.right() - 1 : b.left() + 1) / size.width();
                return QPoint(r.left() + int(x * r.width()), r.top() + int(b.center().y() / size.height() * r.height()));
            }
        return {};
    }
    static void drag(QWidget* on, QPoint from, QPoint to)
    {
        // Events are sent synchronously to the widget; the moves carry the held left button so
        // they count as a drag.
        auto send = [on](QEvent::Type t, QPoint p, Qt::MouseButton b, Qt::MouseButtons bs) {
            QMouseEvent e(t, p, on->mapToGlobal(p), b, bs, Qt::NoModifier);
            QApplication::sendEvent(on, &e);
        };
        send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        // A midpoint move comes before the end point, so the drag passes over the link area on its
        // way.
        send(QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    }

private slots:
    void selectAndCopy_data()
    {
        QTest::addColumn<bool>("blocked");
        QTest::newRow("copies allowed") << false;
        QTest::newRow("screen copies blocked (line 10)") << true;
    }
    void selectAndCopy()
    {
        QFETCH(bool, blocked);
        PlayerOptions o;
        o.initialView = ZoomMode::FitWidth;
        // When set, the window is expected to offer neither a selection nor a copy action.
        o.blockScreenCopies = blocked;
        QByteArray pdf;
        auto w = make(o, 3, &pdf);
        QVERIFY(shown(w.get()));
        auto doc = Poppler::Document::loadFromData(pdf);
        QVERIFY(doc);
        // A known clipboard text shows afterwards whether Ctrl+C changed anything.
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));

        // "Section 1.1" sits over the link to the last page: dragging over it
        // selects the words and follows no link.
        const QPoint from = wordEnd(w.get(), *doc, "Section", false);
        const QPoint to = wordEnd(w.get(), *doc, "1.1", true);
        QVERIFY(!from.isNull() && !to.isNull());
        drag(w->pageView()->viewport(), from, to);
        QTest::keyClick(w->pageView(), Qt::Key_C, Qt::ControlModifier);
        if (blocked) {
            // With screen copies blocked, no selection object exists, there is no copy action, and
            // the clipboard still says "before".
            QVERIFY(!w->textSelection());
            QVERIFY(!w->findChild<QAction*>("actionCopy"));
            QCOMPARE(QGuiApplication::clipboard()->text(), QString("before"));
            return;
        }
        // Still on the first page: the link to the last page under the words was not followed.
        QCOMPARE(w->pageView()->currentPage(), 0);
        QVERIFY(w->textSelection()->hasSelection());
        QCOMPARE(w->textSelection()->selectedText(), QString("Section 1.1"));
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("Section 1.1"));

        // From the heading to the next line's first word, across the line break;
        // a plain click clears the selection.
        w->textSelection()->selectBetween(wordEnd(w.get(), *doc, "Chapter", false), to);
        // Selected lines are joined with newlines; the prefix check allows for whatever follows
        // "1.1".
        QVERIFY(w->textSelection()->selectedText().startsWith("Chapter 1\nFolioforge sample document - 3 pages\nSection 1.1"));
        // A click in the top-left margin, away from any word.
        QTest::mouseClick(w->pageView()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(!w->textSelection()->hasSelection());
    }

    void lastPositionPerOutput()
    {
        const QString file = dir.filePath("player.ini");
        // Two 32-character keys stand for two different outputs whose positions are stored side by
        // side in one file.
        const QString outputA = "0123456789ABCDEF0123456789ABCDEF", outputB = "FEDCBA9876543210FEDCBA9876543210";
        PlayerOptions o;
        o.initialView = ZoomMode::WholePage;
        {
            o.printCountKey = outputA;
            auto w = make(o, 9);
            LastPosition remember(w.get(), LastPositionStore(file), outputA);
            QVERIFY(shown(w.get()));
            QVERIFY(!remember.restored()); // first opening: line 15's view
            QCOMPARE(w->pageView()->zoomMode(), ZoomMode::WholePage);
            // A custom zoom, page index 5 scrolled a quarter down, and thumbnails on; closing the
            // window stores them under outputA.
            w->pageView()->setZoom(1.5);
            w->pageView()->goToPage(5, 0.25);
            w->setThumbnailsShown(true);
            w->close();
        }
        const auto saved = LastPositionStore(file).load(outputA);
        QVERIFY(saved);
        QCOMPARE(saved->page, 5);
        QVERIFY(qAbs(saved->top - 0.25) < 0.01);
        // Setting a zoom value turns the mode into Custom, and that is what is saved.
        QCOMPARE(saved->mode, ZoomMode::Custom);
        QCOMPARE(saved->zoom, 1.5);
        QVERIFY(saved->thumbnails);

        // The same output reopens there.
        {
            auto w = make(o, 9);
            LastPosition remember(w.get(), LastPositionStore(file), outputA);
            QVERIFY(shown(w.get()));
            QVERIFY(remember.restored());
            // Reads the view's present page and offset, in the same form the store saves.
            const ViewPosition now = LastPosition::current(w.get());
            QCOMPARE(now.page, 5);
            QVERIFY(qAbs(now.top - 0.25) < 0.01);
            QCOMPARE(w->pageView()->zoomMode(), ZoomMode::Custom);
            QCOMPARE(w->pageView()->zoom(), 1.5);
            QVERIFY(w->thumbnailsShown());
        }
        // Another output starts at its own initial view.
        {
            auto w = make(o, 9);
            LastPosition remember(w.get(), LastPositionStore(file), outputB);
            QVERIFY(shown(w.get()));
            QVERIFY(!remember.restored());
            // The initial view from the options, on the first page, with thumbnails off.
            QCOMPARE(w->pageView()->zoomMode(), ZoomMode::WholePage);
            QCOMPARE(w->pageView()->currentPage(), 0);
            QVERIFY(!w->thumbnailsShown());
        }
        QVERIFY(!LastPositionStore(file).load(outputB)); // closed by no one: nothing saved yet
        // An empty key has no stored position either.
        QVERIFY(!LastPositionStore(file).load(""));

        // Values that cannot be read are no position.
        QSettings s(file, QSettings::IniFormat);
        // Entries live under "lastposition/<key>/<field>". Only the page is unreadable here, and
        // that alone makes the whole entry no position.
        s.setValue("lastposition/" + outputB + "/page", "x");
        s.setValue("lastposition/" + outputB + "/top", "0.5");
        s.setValue("lastposition/" + outputB + "/zoom", "1");
        s.setValue("lastposition/" + outputB + "/mode", "fit");
        s.sync();
        QVERIFY(!LastPositionStore(file).load(outputB));
        // A readable page that lies past the end of the 9-page document still restores, clamped to
        // index 8.
        s.setValue("lastposition/" + outputB + "/page", "999");
        s.sync();
        auto w = make(o, 9);
        LastPosition remember(w.get(), LastPositionStore(file), outputB);
        QVERIFY(shown(w.get()));
        QVERIFY(remember.restored()); // a page past the end goes to the last page
        QCOMPARE(w->pageView()->currentPage(), 8);
    }

    void thumbnailsOnlyWhenInSight()
    {
        PlayerOptions o;
        auto w = make(o, 200);
        QVERIFY(shown(w.get()));
        ThumbnailPanel* panel = w->thumbnailPanel();
        QVERIFY(panel->isHidden());
        // A short wait gives a lazily started renderer the chance to show up; none must.
        QTest::qWait(50);
        QVERIFY(!panel->rendererStarted());
        QCOMPARE(panel->thumbnailCount(), 0);

        QSignalSpy drawn(panel, &ThumbnailPanel::visibleThumbnailsRendered);
        // The same action shows and hides the panel.
        w->findChild<QAction*>("actionThumbnails")->trigger();
        QVERIFY(panel->isVisible());
        QVERIFY(drawn.wait(20000));
        const auto [first, last] = panel->visibleItems();
        QCOMPARE(first, 0);
        // Of 200 pages, only a first stretch of fewer than 20 items is in view, and only those get
        // pictures.
        QVERIFY(last >= 1 && last < 20);
        QVERIFY(panel->hasThumbnail(0) && panel->hasThumbnail(last));
        QVERIFY(panel->thumbnailCount() <= last - first + 1);
        QVERIFY(!panel->hasThumbnail(150));
        // Low resolution: a picture as wide as the panel's column, not the page's.
        QVERIFY(panel->itemRect(0).width() <= ThumbnailPanel::kThumbWidth);

        // A click goes to the page; the page in view is framed in the panel.
        QTest::mouseClick(panel->viewport(), Qt::LeftButton, {}, panel->itemRect(1).center());
        QCOMPARE(w->pageView()->currentPage(), 1);
        // Moving the main view moves the panel's framed page, which then renders the newly visible
        // items; page 60 is never in sight.
        w->pageView()->goToPage(120);
        QCOMPARE(panel->currentPage(), 120);
        QVERIFY(drawn.wait(20000));
        QVERIFY(panel->hasThumbnail(120));
        QVERIFY(!panel->hasThumbnail(60));

        // Hidden again: nothing more is rendered.
        w->findChild<QAction*>("actionThumbnails")->trigger();
        QVERIFY(panel->isHidden());
        const int count = panel->thumbnailCount();
        w->pageView()->goToPage(190);
        // A wait long enough for a renderer to run, after which the count must not have grown.
        QTest::qWait(200);
        QCOMPARE(panel->thumbnailCount(), count);
    }
};

// QTEST_MAIN builds a full application, which the widgets need.
QTEST_MAIN(TestPlayerReading)
#include "test_player_reading.moc"
