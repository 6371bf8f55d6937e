/*
 * Draws a vertical strip of page thumbnails, with the page number under each and the current page
 * framed. relayout() fixes each thumbnail's size and top from the page sizes in points, and
 * painting, hit testing and scrolling all read those arrays. Images come from a PageRenderer that
 * is created when first needed and are kept in a RenderCache keyed by page and scale. Painting
 * schedules a request when visible pages lack images. takeRenders() stores what arrives and emits
 * visibleThumbnailsRendered() once every visible page is rendered at the current scale.
 */
#include "player/ThumbnailPanel.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace ff::player {

namespace {
constexpr int kMargin = 10;
constexpr int kSpacing = 12;
constexpr int kFrame = 3;
} // namespace

ThumbnailPanel::ThumbnailPanel(QWidget* parent) : QAbstractScrollArea(parent)
{
    setObjectName(QStringLiteral("thumbnailPanel"));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    viewport()->setAutoFillBackground(false);
    setFocusPolicy(Qt::NoFocus);
}

ThumbnailPanel::~ThumbnailPanel()
{
    m_renderer.reset(); // its thread reports to us
}

void ThumbnailPanel::setDocument(const PdfSource& source, QVector<QSizeF> pagePoints)
{
    m_source = source;
    m_points = std::move(pagePoints);
    // Dropping the renderer and the cache means the next request builds a renderer for the new
    // source, and no image of the previous document is reused.
    m_renderer.reset();
    m_cache.clear();
    relayout();
}

QSize ThumbnailPanel::sizeHint() const
{
    return QSize(kThumbWidth + 2 * kMargin + verticalScrollBar()->sizeHint().width(), 400);
}

void ThumbnailPanel::relayout()
{
    double widest = 1;
    for (QSizeF& s : m_points) {
        // Sizes that are not finite or not above 1 point are replaced with 612 by 792. The tests
        // are negated so that NaN is caught as well.
        if (!(s.width() > 1) || !(s.height() > 1) || !std::isfinite(s.width()) || !std::isfinite(s.height()))
            s = QSizeF(612, 792);
        widest = std::max(widest, s.width());
    }
    // Every page shares one scale, set so the widest page is kThumbWidth pixels wide. widest
    // starts at 1 so the division is defined even with no pages.
    m_scale = kThumbWidth / widest;
    const int label = fontMetrics().height();
    m_tops.resize(m_points.size());
    m_sizes.resize(m_points.size());
    int y = kMargin;
    for (qsizetype i = 0; i < m_points.size(); ++i) {
        // Very long pages are cut to a sensible height.
        m_sizes[i] = QSize(std::max(1, int(std::lround(m_points[i].width() * m_scale))),
                           std::clamp(int(std::lround(m_points[i].height() * m_scale)), 1, 4 * kThumbWidth));
        // The tops are in ascending order, which itemAt's binary search relies on.
        m_tops[i] = y;
        // Each slot holds the thumbnail, 4 pixels, one label line and the spacing. For example, a
        // 200-pixel thumbnail with a 16-pixel font advances y by 200 + 4 + 16 + 12 = 232.
        y += m_sizes[i].height() + 4 + label + kSpacing;
    }
    // The last slot's spacing is replaced by the bottom margin.
    m_height = y - kSpacing + kMargin;
    verticalScrollBar()->setSingleStep(40);
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setRange(0, std::max(0, m_height - viewport()->height()));
    // A new layout means the visible thumbnails must be reported again.
    m_reported = false;
    viewport()->update();
}

// The key includes the screen's pixel ratio, so a denser screen gets its own, sharper renders.
int ThumbnailPanel::scaleKey() const { return ScaleKey(m_scale * viewport()->devicePixelRatioF()); }

int ThumbnailPanel::itemAt(int y) const
{
    if (m_tops.isEmpty())
        return -1;
    const auto it = std::upper_bound(m_tops.begin(), m_tops.end(), y);
    // upper_bound finds the first top past y, and the slot before it holds y. A y above the first
    // top maps to page 0, and any y past the last top maps to the last page.
    return it == m_tops.begin() ? 0 : int(it - m_tops.begin()) - 1;
}

QRect ThumbnailPanel::itemRect(int page) const
{
    if (page < 0 || page >= m_sizes.size())
        return {};
    const QSize s = m_sizes[page];
    // Centred horizontally, in viewport coordinates.
    return QRect((viewport()->width() - s.width()) / 2, m_tops[page] - verticalScrollBar()->value(), s.width(), s.height());
}

std::pair<int, int> ThumbnailPanel::visibleItems() const
{
    if (m_tops.isEmpty() || !isVisible())
        return {0, -1};
    const int top = verticalScrollBar()->value();
    // Runs from the item at the top edge to the one at the bottom edge, both included. The {0, -1}
    // returned when hidden or empty makes callers' loops do nothing.
    return {itemAt(top), itemAt(top + viewport()->height())};
}

bool ThumbnailPanel::hasThumbnail(int page) const { return !m_cache.anyForPage(page).isNull(); }

void ThumbnailPanel::setCurrentPage(int page)
{
    if (page == m_current || page < 0 || page >= pageCount())
        return;
    m_current = page;
    if (isVisible()) {
        // The slot spans from the frame above to the label below. The strip scrolls only as far as
        // needed to show it with a margin, and only while visible, because showEvent repeats the
        // call.
        const int top = m_tops[page] - kFrame, bottom = m_tops[page] + m_sizes[page].height() + fontMetrics().height() + 4;
        QScrollBar* vb = verticalScrollBar();
        if (top < vb->value())
            vb->setValue(top - kMargin);
        else if (bottom > vb->value() + viewport()->height())
            vb->setValue(bottom + kMargin - viewport()->height());
    }
    viewport()->update();
}

void ThumbnailPanel::scheduleRequests()
{
    if (m_requestPending || !isVisible())
        return;
    m_requestPending = true;
    // A zero-delay timer merges the paints, resizes and scrolls of one event cycle into a single
    // request.
    QTimer::singleShot(0, this, &ThumbnailPanel::sendRequests);
}

void ThumbnailPanel::sendRequests()
{
    m_requestPending = false;
    if (!isVisible() || pageCount() == 0)
        return;
    if (!m_renderer) {
        m_renderer = std::make_unique<PageRenderer>();
        // A source that cannot be opened drops the renderer, so the next request tries again.
        if (!m_renderer->setDocument(m_source)) {
            m_renderer.reset();
            return;
        }
        // Queued, because the renderer reports from its own thread.
        connect(m_renderer.get(), &PageRenderer::resultsReady, this, &ThumbnailPanel::takeRenders, Qt::QueuedConnection);
    }
    // Waiting results are stored first, so pages that have just arrived are not asked for again.
    takeRenders();
    const int key = scaleKey();
    const auto [first, last] = visibleItems();
    QVector<RenderKey> wanted;
    for (int p = first; p <= last; ++p)
        if (!m_cache.contains({p, key}))
            wanted.append({p, key});
    m_renderer->request(wanted);
}

void ThumbnailPanel::takeRenders()
{
    if (!m_renderer)
        return;
    const int key = scaleKey();
    for (PageRenderer::Result& r : m_renderer->takeResults()) {
        r.image.setDevicePixelRatio(viewport()->devicePixelRatioF());
        m_cache.insert(r.key, r.image);
        // Images at every scale are cached, but only those at the current scale repaint their
        // slot, frame included.
        if (r.key.scaleKey == key)
            viewport()->update(itemRect(r.key.page).adjusted(-kFrame, -kFrame, kFrame, kFrame));
    }
    const auto [first, last] = visibleItems();
    bool all = last >= first;
    for (int p = first; all && p <= last; ++p)
        all = m_cache.contains({p, key});
    // m_reported makes the signal fire once after each layout, scroll, resize or show.
    if (all && !m_reported) {
        m_reported = true;
        emit visibleThumbnailsRendered();
    }
}

void ThumbnailPanel::paintEvent(QPaintEvent* event)
{
    QPainter p(viewport());
    p.fillRect(event->rect(), palette().color(QPalette::Window));
    const int key = scaleKey();
    const auto [first, last] = visibleItems();
    const int label = fontMetrics().height();
    bool missing = false;
    for (int i = first; i <= last; ++i) {
        const QRect r = itemRect(i);
        const QRect whole = r.adjusted(-kFrame, -kFrame, kFrame, label + 4 + kFrame);
        if (!whole.intersects(event->rect()))
            continue;
        if (i == m_current) {
            p.setPen(Qt::NoPen);
            p.setBrush(palette().color(QPalette::Highlight));
            p.drawRoundedRect(r.adjusted(-kFrame, -kFrame, kFrame, kFrame), 2, 2);
        }
        const QImage img = m_cache.find({i, key});
        if (img.isNull()) {
            missing = true;
            // A page with no image at this scale is drawn on white from any cached scale of it,
            // stretched, until the right image arrives.
            p.fillRect(r, Qt::white);
            const QImage stand = m_cache.anyForPage(i);
            if (!stand.isNull())
                p.drawImage(QRectF(r), stand);
        } else {
            p.drawImage(QRectF(r), img);
        }
        p.setPen(QColor(0, 0, 0, 60));
        p.setBrush(Qt::NoBrush);
        p.drawRect(r.adjusted(0, 0, -1, -1));
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(QRect(0, r.bottom() + 4, viewport()->width(), label), Qt::AlignHCenter | Qt::AlignTop,
                   QString::number(i + 1));
    }
    // Asking from paint closes the loop: arrivals cause repaints, and a repaint that still has
    // gaps asks again.
    if (missing)
        scheduleRequests();
}

void ThumbnailPanel::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setRange(0, std::max(0, m_height - viewport()->height()));
    m_reported = false;
    // The visible set may have changed, so it is reported and requested again.
    scheduleRequests();
}

void ThumbnailPanel::scrollContentsBy(int, int)
{
    m_reported = false;
    viewport()->update();
    scheduleRequests();
}

void ThumbnailPanel::showEvent(QShowEvent* event)
{
    QAbstractScrollArea::showEvent(event);
    m_reported = false;
    if (m_current >= 0) {
        // Clearing m_current first gets past setCurrentPage's guard for an unchanged page, so the
        // scroll that was skipped while hidden happens now.
        const int page = std::exchange(m_current, -1);
        setCurrentPage(page);
    }
    scheduleRequests();
}

void ThumbnailPanel::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        const int y = event->position().toPoint().y() + verticalScrollBar()->value();
        const int page = itemAt(y);
        // Only y is tested, so a click anywhere across the width from a thumbnail's top down
        // through its label picks that page. A click in the spacing below falls through to the
        // base class.
        if (page >= 0 && y <= m_tops[page] + m_sizes[page].height() + fontMetrics().height() + 4) {
            setCurrentPage(page);
            emit pageActivated(page);
            event->accept();
            return;
        }
    }
    QAbstractScrollArea::mousePressEvent(event);
}

} // namespace ff::player
