/*
 * Feeds the field's text to a TextSearch, collects its per-page hits into SearchMatches as queued
 * result signals arrive, and draws them as an overlay on the PageView. A requested step is parked
 * in m_pending and retried after every batch, so pressing Enter before the search reaches a match
 * still lands on it once found. m_searchId tags each search so late results of a replaced or
 * cancelled one are dropped.
 */
#include "player/FindBar.h"

#include "player/ToolIcons.h"

#include <QAction>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>

namespace ff::player {

namespace {
constexpr int kTypingPauseMs = 250; // searching starts once typing pauses
const QColor kMatchFill(255, 214, 0, 110);
const QColor kCurrentFill(255, 128, 0, 150);
const QColor kCurrentEdge(214, 84, 0);

// Hits are fractions of the page; e.g. a hit at left 0.5, width 0.1 on a page at x 100, 800 wide
// maps to x 500, width 80.
QRectF onPage(const QRectF& f, const QRect& page)
{
    return QRectF(page.left() + f.left() * page.width(), page.top() + f.top() * page.height(),
                  f.width() * page.width(), f.height() * page.height());
}
} // namespace

FindBar::FindBar(PageView* view, const PdfSource& source, QWidget* parent)
    : QToolBar(tr("Find"), parent), m_view(view), m_search(source, view->pageCount())
{
    setObjectName(QStringLiteral("findBar"));
    setMovable(false);
    setFloatable(false);
    setIconSize(QSize(16, 16));

    auto* label = new QLabel(tr("Find:"));
    label->setContentsMargins(4, 0, 4, 0);
    addWidget(label);
    m_field = new QLineEdit;
    m_field->setObjectName(QStringLiteral("findField"));
    m_field->setClearButtonEnabled(true);
    m_field->setPlaceholderText(tr("Text to find"));
    // About 28 widths of 'x' in the field's font, so the width follows the font size.
    m_field->setMinimumWidth(m_field->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 28);
    // Lets eventFilter take Esc and Enter before QLineEdit handles them.
    m_field->installEventFilter(this);
    label->setBuddy(m_field);
    addWidget(m_field);

    QAction* prev = addAction(ToolIcon(QStringLiteral("previous")), tr("Previous"), this, &FindBar::findPrevious);
    prev->setObjectName(QStringLiteral("findPrevious"));
    prev->setToolTip(tr("Previous match (Shift+F3)"));
    QAction* next = addAction(ToolIcon(QStringLiteral("next")), tr("Next"), this, &FindBar::findNext);
    next->setObjectName(QStringLiteral("findNext"));
    next->setToolTip(tr("Next match (F3)"));

    m_matchCase = new QCheckBox(tr("Match case"));
    m_matchCase->setObjectName(QStringLiteral("findMatchCase"));
    addWidget(m_matchCase);
    m_status = new QLabel;
    m_status->setObjectName(QStringLiteral("findStatus"));
    m_status->setContentsMargins(8, 0, 8, 0);
    addWidget(m_status);

    auto* spacer = new QWidget;
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    addWidget(spacer);
    QAction* close = addAction(tr("Close"), this, &FindBar::closeBar);
    close->setObjectName(QStringLiteral("findClose"));
    close->setToolTip(tr("Close the find bar (Esc)"));

    m_typing.setSingleShot(true);
    m_typing.setInterval(kTypingPauseMs);
    connect(&m_typing, &QTimer::timeout, this, &FindBar::startSearch);
    // Only textEdited restarts the single-shot timer, so a search waits for a 250 ms pause in
    // typing, and setText in find() starts no delayed second search.
    connect(m_field, &QLineEdit::textEdited, this, [this] { m_typing.start(); });
    // Toggling case re-searches only once a search is active; otherwise it waits for typing or a
    // step.
    connect(m_matchCase, &QCheckBox::toggled, this, [this] {
        if (m_active)
            startSearch();
    });
    // Queued, so results are taken in this object's thread whichever thread emits them.
    connect(&m_search, &TextSearch::resultsReady, this, &FindBar::takeResults, Qt::QueuedConnection);
    // The destructor removes this overlay, so the view must still exist when the bar is destroyed.
    m_view->addOverlay(this);
    hide();
}

FindBar::~FindBar()
{
    m_view->removeOverlay(this);
}

void FindBar::open()
{
    show();
    m_field->setFocus(Qt::ShortcutFocusReason);
    m_field->selectAll();
}

void FindBar::closeBar()
{
    m_typing.stop();
    m_search.cancel();
    // Clearing m_active makes takeResults ignore any results already queued for the cancelled
    // search.
    m_active = false;
    m_pending = Pending::None;
    m_matches.reset(0, 0);
    m_status->clear();
    hide();
    m_view->viewport()->update();
    m_view->setFocus();
}

void FindBar::find(const QString& text)
{
    if (isHidden())
        show();
    m_field->setText(text);
    startSearch();
}

void FindBar::startSearch()
{
    m_typing.stop();
    m_searchedText = m_field->text();
    m_searchedCase = m_matchCase->isChecked();
    m_noMatch = false;
    m_pending = Pending::None;
    // An empty field ends the search and clears highlights without the no-match state, so no red
    // field appears.
    if (m_searchedText.isEmpty()) {
        m_search.cancel();
        m_active = false;
        m_matches.reset(0, 0);
        updateStatus();
        m_view->viewport()->update();
        return;
    }
    m_active = true;
    // From the page in sight on: the first match shown is the next one from here.
    m_matches.reset(m_view->pageCount(), m_view->currentPage());
    // Only results carrying this id are accepted later.
    m_searchId = m_search.start(m_searchedText, m_searchedCase, m_view->currentPage());
    // A fresh search asks for the next match, so the first hit from the page in sight is revealed
    // as soon as it arrives.
    m_pending = Pending::Next;
    updateStatus();
    m_view->viewport()->update();
}

void FindBar::findNext() { step(true); }

void FindBar::findPrevious() { step(false); }

void FindBar::step(bool forward)
{
    if (isHidden() || m_field->text().isEmpty()) {
        open();
        return;
    }
    // New text, or typing not yet settled: search it first; its first match is the step.
    if (!m_active || m_typing.isActive() || m_field->text() != m_searchedText ||
        m_matchCase->isChecked() != m_searchedCase) {
        startSearch();
        // Replaces the Next set by startSearch, so the first step on new text goes in the
        // requested direction.
        m_pending = forward ? Pending::Next : Pending::Previous;
        // Usually returns Waiting here; the step then completes in takeResults.
        tryPending();
        return;
    }
    m_pending = forward ? Pending::Next : Pending::Previous;
    tryPending();
}

void FindBar::tryPending()
{
    if (m_pending == Pending::None)
        return;
    m_lastForward = m_pending == Pending::Next;
    // Waiting keeps m_pending so the next batch retries the same step; NoMatch and Moved clear it.
    switch (m_matches.step(m_lastForward)) {
    case SearchMatches::Step::Waiting: break; // more pages to come
    case SearchMatches::Step::NoMatch:
        m_pending = Pending::None;
        m_noMatch = true;
        break;
    case SearchMatches::Step::Moved: {
        m_pending = Pending::None;
        const SearchMatches::Match m = m_matches.current();
        // value() gives an empty rectangle for an index outside the page's hits instead of
        // failing.
        m_view->revealArea(m.page, m_matches.hitsOn(m.page).value(m.index));
        m_view->viewport()->update();
        emit matchShown(m.page);
        break;
    }
    }
    updateStatus();
}

void FindBar::takeResults()
{
    bool fresh = false, inSight = false;
    // Only new hits on pages in sight force a repaint; others are drawn when scrolled to.
    const auto [first, last] = m_view->visiblePages();
    for (TextSearch::PageResult& r : m_search.takeResults()) {
        // Drops results of an older search or arriving after the bar closed; a batch of only these
        // changes nothing.
        if (r.search != m_searchId || !m_active)
            continue;
        fresh = true;
        inSight = inSight || (!r.hits.isEmpty() && r.page >= first && r.page <= last);
        m_matches.addPage(r.page, std::move(r.hits));
    }
    if (!fresh)
        return;
    if (inSight)
        m_view->viewport()->update();
    // Retried before the completion check so a waiting step sees the batch just added.
    tryPending();
    if (m_matches.complete()) {
        if (m_matches.total() == 0)
            m_noMatch = true;
        updateStatus();
        emit searchFinished();
    } else {
        updateStatus();
    }
}

QString FindBar::statusText() const { return m_status->text(); }

void FindBar::updateStatus()
{
    QString text;
    if (!m_active) {
        text.clear();
    } else if (m_noMatch || (m_matches.complete() && m_matches.total() == 0)) {
        text = tr("No matches");
    } else if (!m_matches.complete()) {
        text = m_matches.total() > 0
                   ? tr("%1 found, searching page %2 of %3\u2026").arg(m_matches.total()).arg(m_matches.searchedPages()).arg(m_matches.pageCount())
                   : tr("Searching page %1 of %2\u2026").arg(m_matches.searchedPages()).arg(m_matches.pageCount());
    } else if (m_matches.current().valid()) {
        text = tr("%1 of %2").arg(m_matches.ordinal()).arg(m_matches.total());
    } else {
        text = tr("%n match(es)", nullptr, m_matches.total());
    }
    // Names the direction of the last step when it wrapped past the end or start.
    if (m_active && m_matches.wrapped() && m_matches.current().valid() && !m_noMatch)
        text += m_lastForward ? tr(" \u2014 continued from the start") : tr(" \u2014 continued from the end");
    m_status->setText(text);
    // Red field for text that is nowhere in the document.
    m_field->setStyleSheet(m_active && m_noMatch ? QStringLiteral("QLineEdit { background: #f8d7d7; }") : QString());
}

void FindBar::paintPage(QPainter& painter, int page, const QRect& rect)
{
    if (!m_active || isHidden())
        return;
    const QVector<QRectF>& hits = m_matches.hitsOn(page);
    if (hits.isEmpty())
        return;
    painter.setPen(Qt::NoPen);
    // Multiply tints the text under the fill instead of covering it.
    painter.setCompositionMode(QPainter::CompositionMode_Multiply);
    const SearchMatches::Match cur = m_matches.current();
    for (int i = 0; i < hits.size(); ++i) {
        const bool current = cur.page == page && cur.index == i;
        painter.setBrush(current ? kCurrentFill : kMatchFill);
        painter.drawRect(onPage(hits[i], rect).adjusted(-1, -1, 1, 1));
    }
    // The bounds check skips the outline when the current index is not among this page's hits.
    if (cur.page == page && cur.index >= 0 && cur.index < hits.size()) {
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(kCurrentEdge, 1.5));
        painter.drawRect(onPage(hits[cur.index], rect).adjusted(-1.5, -1.5, 1.5, 1.5));
    }
}

bool FindBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_field && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape) {
            closeBar();
            return true;
        }
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Shift steps backward; both keys are consumed so the field never sees them.
            step(!(key->modifiers() & Qt::ShiftModifier));
            return true;
        }
    }
    return QToolBar::eventFilter(watched, event);
}

} // namespace ff::player
