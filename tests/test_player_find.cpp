// Finding text in the player: the steps from match to match as pages come
// in, and the find bar on a real window (several pages, order of next and
// previous, wrap-around, no match, match case, cancelled by closing).
#include "player/FindBar.h"
#include "player/PageView.h"
#include "player/PlayerWindow.h"
#include "player/TextSearch.h"
#include "tests/support/TestPdf.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest>
#include <poppler-qt6.h>

using namespace ff;
using namespace ff::player;
using Step = SearchMatches::Step;

class TestPlayerFind : public QObject {
    Q_OBJECT

    std::unique_ptr<PlayerWindow> open(int pages)
    {
        testing::TestPdfLayout layout;
        layout.pages = pages;
        layout.outline = false;
        const PdfSource source = PdfSource::fromBytes(testing::MakeTestPdf(layout));
        PlayerOptions o;
        o.initialView = ZoomMode::FitWidth;
        auto w = std::make_unique<PlayerWindow>(o, OpenDocument(source), source, nullptr, QStringLiteral("find"));
        w->resize(900, 700);
        w->show();
        if (!QTest::qWaitForWindowExposed(w.get()))
            return nullptr;
        return w;
    }

    // The current match lies wholly inside the page column's viewport.
    static bool currentInSight(PlayerWindow* w)
    {
        const SearchMatches& m = w->findBar()->matches();
        const QRect page = w->pageView()->pageRectOnViewport(m.current().page);
        const QRectF f = m.hitsOn(m.current().page).value(m.current().index);
        const QRect hit(page.left() + int(f.left() * page.width()), page.top() + int(f.top() * page.height()),
                        int(f.width() * page.width()), int(f.height() * page.height()));
        return !hit.isEmpty() && w->pageView()->viewport()->rect().contains(hit);
    }

private slots:
    void stepsAsPagesArrive()
    {
        const QVector<QRectF> one{QRectF(0.1, 0.1, 0.1, 0.02)};
        const QVector<QRectF> two{QRectF(0.1, 0.1, 0.1, 0.02), QRectF(0.1, 0.5, 0.1, 0.02)};
        SearchMatches m;
        m.reset(5, 2);
        // Nothing known of the start page: the first step waits.
        QCOMPARE(m.step(true), Step::Waiting);
        m.addPage(2, {});
        m.addPage(3, two);
        QCOMPARE(m.step(true), Step::Moved);
        QCOMPARE(m.current(), (SearchMatches::Match{3, 0}));
        QCOMPARE(m.ordinal(), 0); // not every page searched yet
        QCOMPARE(m.step(true), Step::Moved);
        QCOMPARE(m.current(), (SearchMatches::Match{3, 1}));
        QCOMPARE(m.step(true), Step::Waiting); // page 4 still to come
        m.addPage(4, {});
        m.addPage(0, one);
        m.addPage(1, {});
        m.addPage(1, one); // a page comes once
        QVERIFY(m.complete());
        QCOMPARE(m.total(), 3);
        QCOMPARE(m.step(true), Step::Moved); // past the end, round to page 0
        QCOMPARE(m.current(), (SearchMatches::Match{0, 0}));
        QVERIFY(m.wrapped());
        QCOMPARE(m.ordinal(), 1);
        QCOMPARE(m.step(false), Step::Moved); // and back over the start
        QCOMPARE(m.current(), (SearchMatches::Match{3, 1}));
        QVERIFY(m.wrapped());
        QCOMPARE(m.ordinal(), 3);
        QCOMPARE(m.step(false), Step::Moved);
        QCOMPARE(m.current(), (SearchMatches::Match{3, 0}));
        QVERIFY(!m.wrapped());

        // Backward without a current match: the last one up to the start page's end.
        m.reset(4, 2);
        m.addPage(2, {});
        m.addPage(3, one);
        m.addPage(0, two);
        QCOMPARE(m.step(false), Step::Waiting); // page 1 unknown
        m.addPage(1, {});
        QCOMPARE(m.step(false), Step::Moved);
        QCOMPARE(m.current(), (SearchMatches::Match{0, 1}));

        // A single match steps onto itself, wrapping; nothing at all is no match.
        m.reset(3, 0);
        for (int p : {0, 1, 2})
            m.addPage(p, p == 1 ? one : QVector<QRectF>{});
        QCOMPARE(m.step(true), Step::Moved);
        QCOMPARE(m.step(true), Step::Moved);
        QCOMPARE(m.current(), (SearchMatches::Match{1, 0}));
        QVERIFY(m.wrapped());
        m.reset(3, 1);
        for (int p : {1, 2, 0})
            m.addPage(p, {});
        QCOMPARE(m.step(true), Step::NoMatch);
        QCOMPARE(m.step(false), Step::NoMatch);
    }

    void searchOffThread()
    {
        testing::TestPdfLayout layout;
        layout.pages = 12;
        TextSearch search(PdfSource::fromBytes(testing::MakeTestPdf(layout)), 12);
        QSignalSpy ready(&search, &TextSearch::resultsReady);
        // Every page's result, in the order they came.
        auto collect = [&search](std::vector<TextSearch::PageResult>& out) {
            QElapsedTimer t;
            t.start();
            while (out.size() < 12 && t.elapsed() < 20000) {
                for (auto& r : search.takeResults())
                    out.push_back(std::move(r));
                QTest::qWait(5);
            }
        };
        const int id = search.start(QStringLiteral("CHAPTER 1"), false, 5);
        std::vector<TextSearch::PageResult> results;
        collect(results);
        QCOMPARE(int(results.size()), 12);
        QVERIFY(ready.count() >= 1);
        QVector<int> order;
        int total = 0;
        for (const auto& r : results) {
            QCOMPARE(r.search, id);
            order.append(r.page);
            // "Chapter 1", "Chapter 10" .. "Chapter 12": case does not matter by default.
            QCOMPARE(int(r.hits.size()), (r.page == 0 || r.page >= 9) ? 1 : 0);
            total += int(r.hits.size());
        }
        // From the start page to the end, then round from the first page.
        QCOMPARE(order, (QVector<int>{5, 6, 7, 8, 9, 10, 11, 0, 1, 2, 3, 4}));
        QCOMPARE(total, 4);
        QTRY_VERIFY(!search.isRunning());

        search.start(QStringLiteral("CHAPTER 1"), true, 0);
        results.clear();
        collect(results);
        QCOMPARE(int(results.size()), 12);
        total = 0;
        for (const auto& r : results)
            total += int(r.hits.size());
        QCOMPARE(total, 0);
    }

    void findBarAcrossPages()
    {
        auto w = open(12);
        QVERIFY(w);
        FindBar* bar = w->findBar();
        QVERIFY(bar->isHidden());
        QTest::keyClick(w->pageView(), Qt::Key_F, Qt::ControlModifier);
        QVERIFY(bar->isVisible());
        QTRY_VERIFY(bar->field()->hasFocus());

        // The first match from the page in sight shows once typing pauses.
        QSignalSpy shown(bar, &FindBar::matchShown);
        QSignalSpy finished(bar, &FindBar::searchFinished);
        QTest::keyClicks(bar->field(), QStringLiteral("chapter 1"));
        QVERIFY(finished.wait(20000));
        QTRY_COMPARE(shown.count(), 1);
        QCOMPARE(bar->matches().total(), 4);
        QCOMPARE(bar->matches().current().page, 0);
        QCOMPARE(bar->statusText(), QString("1 of 4"));

        // Enter and F3 go forward, Shift+F3 and Shift+Enter back, wrapping at both ends.
        auto pageAfter = [&](auto press) {
            press();
            return bar->matches().current().page;
        };
        QCOMPARE(pageAfter([&] { QTest::keyClick(bar->field(), Qt::Key_Return); }), 9);
        QVERIFY(currentInSight(w.get()));
        QCOMPARE(pageAfter([&] { QTest::keyClick(w->pageView(), Qt::Key_F3); }), 10);
        QCOMPARE(pageAfter([&] { QTest::keyClick(w->pageView(), Qt::Key_F3); }), 11);
        QVERIFY(currentInSight(w.get()));
        QCOMPARE(pageAfter([&] { QTest::keyClick(w->pageView(), Qt::Key_F3); }), 0);
        QVERIFY(bar->statusText().startsWith("1 of 4"));
        QVERIFY(bar->statusText().contains("continued from the start"));
        QVERIFY(currentInSight(w.get()));
        QCOMPARE(pageAfter([&] { QTest::keyClick(w->pageView(), Qt::Key_F3, Qt::ShiftModifier); }), 11);
        QVERIFY(bar->statusText().contains("continued from the end"));
        QCOMPARE(pageAfter([&] { QTest::keyClick(bar->field(), Qt::Key_Return, Qt::ShiftModifier); }), 10);
        QCOMPARE(bar->statusText(), QString("3 of 4"));
        QVERIFY(currentInSight(w.get()));

        // The matches are drawn over the page.
        PageView* v = w->pageView();
        QTRY_VERIFY(v->visiblePagesReady());
        const QImage marked = v->viewport()->grab().toImage();
        QTest::keyClick(bar->field(), Qt::Key_Escape);
        QVERIFY(bar->isHidden());
        QVERIFY(!bar->search().isRunning());
        QVERIFY(marked != v->viewport()->grab().toImage());
    }

    void noMatchAndMatchCase()
    {
        auto w = open(6);
        QVERIFY(w);
        FindBar* bar = w->findBar();
        QSignalSpy finished(bar, &FindBar::searchFinished);
        bar->find(QStringLiteral("xylophone"));
        QVERIFY(finished.wait(20000));
        QCOMPARE(bar->statusText(), QString("No matches"));
        QVERIFY(!bar->matches().current().valid());
        QTest::keyClick(w->pageView(), Qt::Key_F3); // nothing to go to, nothing breaks
        QCOMPARE(bar->statusText(), QString("No matches"));

        // Case-insensitive by default; "Match case" searches again.
        bar->find(QStringLiteral("SECTION 3.1"));
        QVERIFY(finished.wait(20000));
        QCOMPARE(bar->matches().total(), 1);
        QCOMPARE(bar->matches().current().page, 2);
        bar->findChild<QCheckBox*>("findMatchCase")->setChecked(true);
        QVERIFY(finished.wait(20000));
        QCOMPARE(bar->matches().total(), 0);
        QCOMPARE(bar->statusText(), QString("No matches"));
    }

    void cancelledByClosing()
    {
        auto w = open(400);
        QVERIFY(w);
        FindBar* bar = w->findBar();
        bar->find(QStringLiteral("nowhere to be found"));
        QVERIFY(bar->search().isRunning());
        bar->closeBar();
        QTRY_VERIFY(!bar->search().isRunning());
        QVERIFY(bar->matches().searchedPages() == 0);
        QVERIFY(bar->statusText().isEmpty());

        // Closing the window in the middle of a search ends it without waiting for the rest.
        bar->find(QStringLiteral("nowhere to be found"));
        QVERIFY(bar->search().isRunning());
        QElapsedTimer t;
        t.start();
        w.reset();
        QVERIFY(t.elapsed() < 5000);
    }
};

QTEST_MAIN(TestPlayerFind)
#include "test_player_find.moc"
