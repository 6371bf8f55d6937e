/*
 * Shows every page of a document in one scrolled column and drives rendering from what is on
 * screen. PageLayout gives the geometry, RenderCache holds images keyed by page and scale key, and
 * PageRenderer renders on its own thread. Scrolling, zooming, resizing and painting call
 * scheduleRequests, which coalesces into one sendRequests asking for missing visible pages and
 * their neighbours. resultsReady and paintEvent both call takeRenders to move finished images into
 * the cache and repaint them, and checkReady then emits the readiness signals. Links are read
 * lazily, one page at a time, from the view's own document.
 */
#include "player/PageView.h"

#include "player/CarriedFiles.h"
#include "player/PageRenderer.h"
#include "player/WebAddress.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>
#include <poppler-qt6.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace ff::player {

namespace {
// Zoom factors relative to actual size, in ascending order. zoomIn, zoomOut and Ctrl+wheel move to
// the next one past a 1% tolerance.
constexpr std::array kZoomSteps{0.25, 0.33, 0.5, 0.67, 0.75, 0.9, 1.0, 1.1, 1.25, 1.5, 1.75, 2.0, 2.5, 3.0, 4.0, 6.0, 8.0};
// Pixels per arrow key or scroll-bar line, and also the overlap kept when paging.
constexpr int kLineStep = 40;

QVector<PageLink> readLinks(Poppler::Document* doc, int page)
{
    QVector<PageLink> out;
    std::unique_ptr<Poppler::Page> p = doc ? doc->page(page) : nullptr;
    if (!p)
        return out;
    for (const auto& link : p->links()) {
        PageLink l;
        // Areas come in page fractions, as PageLink expects. Normalizing makes the width and
        // height positive so that contains works.
        l.area = link->linkArea().normalized();
        if (link->linkType() == Poppler::Link::Goto) {
            const auto* g = static_cast<const Poppler::LinkGoto*>(link.get());
            if (g->isExternal()) {
                // Another file: opened only when it is one of the carried files.
                if (!IsCarriedFileLink(g->fileName()))
                    continue;
                l.file = g->fileName();
                out.append(l);
                continue;
            }
            Poppler::LinkDestination dest = g->destination();
            // A destination with no page number but with a name is looked up in the document. One
            // that stays unresolved leaves the page at -1, and the link is dropped below.
            if (dest.pageNumber() <= 0 && !dest.destinationName().isEmpty())
                if (auto named = doc->linkDestination(dest.destinationName()))
                    dest = *named;
            // Poppler numbers pages from 1 and PageLink from 0. Only a destination that changes
            // the top gives targetTop, clamped to 0..1.
            l.targetPage = dest.pageNumber() - 1;
            if (dest.isChangeTop())
                l.targetTop = std::clamp(dest.top(), 0.0, 1.0);
        } else if (link->linkType() == Poppler::Link::Browse) {
            l.address = static_cast<const Poppler::LinkBrowse*>(link.get())->url();
            // A browse link naming a carried file moves into file and leaves address empty, so
            // followLink opens it as a file.
            if (IsCarriedFileLink(l.address))
                std::swap(l.file, l.address);
        } else if (link->linkType() == Poppler::Link::Execute) {
            // Launch: never run; a carried file it names is opened.
            const QString name = static_cast<const Poppler::LinkExecute*>(link.get())->fileName();
            if (!IsCarriedFileLink(name))
                continue;
            l.file = name;
        } else {
            continue; // launch, actions, media: not followed
        }
        // Any link left with no page, address or file, such as an unresolved destination, is not
        // kept.
        if (l.targetPage >= 0 || !l.address.isEmpty() || !l.file.isEmpty())
            out.append(l);
    }
    return out;
}
} // namespace

PageView::PageView(QWidget* parent) : QAbstractScrollArea(parent)
{
    setObjectName(QStringLiteral("pageView"));
    // Mouse tracking delivers moves without a pressed button, so the cursor can change over links.
    viewport()->setMouseTracking(true);
    // paintEvent fills the whole exposed area itself.
    viewport()->setAutoFillBackground(false);
    setFocusPolicy(Qt::StrongFocus);
    setFrameShape(QFrame::NoFrame);
    verticalScrollBar()->setSingleStep(kLineStep);
    horizontalScrollBar()->setSingleStep(kLineStep);
}

PageView::~PageView()
{
    // Stop the render thread before anything it reports to goes away.
    m_renderer.reset();
}

bool PageView::setDocument(Poppler::Document* doc, const PdfSource& source, std::unique_ptr<PageRenderer> started)
{
    m_doc = doc;
    // A renderer that is handed over is used as it is, and source is not opened again.
    m_renderer = std::move(started);
    if (!m_renderer) {
        m_renderer = std::make_unique<PageRenderer>();
        if (!doc || !m_renderer->setDocument(source))
            return false;
    }
    // resultsReady comes from the render thread; the queued connection runs this handler on the
    // view's thread.
    connect(m_renderer.get(), &PageRenderer::resultsReady, this, [this] {
        if (takeRenders())
            checkReady();
    }, Qt::QueuedConnection);
    QVector<QSizeF> sizes;
    const int n = doc->numPages();
    sizes.reserve(n);
    for (int i = 0; i < n; ++i) {
        std::unique_ptr<Poppler::Page> p = doc->page(i);
        // An unreadable page gets an empty size, which PageLayout shows at Letter size.
        sizes.append(p ? p->pageSizeF() : QSizeF());
    }
    m_layout.setPageSizes(sizes);
    m_layout.setViewportWidth(viewport()->width());
    // The page sizes must be in place first, because the fitted scales read the largest page.
    m_layout.setScale(scaleForMode(m_mode));
    updateScrollBars();
    scheduleRequests();
    // A document with no pages counts as failure, even though the renderer is already set up.
    return n > 0;
}

// 96 logical dots per inch give 96 / 72 = 1.333 pixels per point, which is the scale of zoom 1.0.
double PageView::actualSizeScale() const { return logicalDpiY() / 72.0; }

// At a device pixel ratio of 2, the same 1.333 becomes 2.667, the density renders are made at.
double PageView::devicePixelsPerPoint() const { return m_layout.scale() * viewport()->devicePixelRatioF(); }

double PageView::zoom() const { return m_layout.scale() / actualSizeScale(); }

double PageView::scaleFor(ZoomMode mode, QSize viewport, const PageLayout& layout, int logicalDpi, double current)
{
    const double actual = logicalDpi / 72.0;
    double fitted = 0;
    // With an actual scale of 1.333 and a fitted one of 1.5, the ratio 1.125 is floored to 1.12,
    // giving 1.12 x 1.333 = 1.493. The 1e-6 keeps a ratio such as 0.9999999 at 100%, and zoom
    // never goes below 5%.
    switch (mode) {
    case ZoomMode::ActualSize: return actual;
    case ZoomMode::WholePage: fitted = layout.wholePageScale(viewport); break;
    case ZoomMode::FitWidth: fitted = layout.fitWidthScale(viewport.width()); break;
    case ZoomMode::Custom: return current;
    }
    // Whole percents: a few pixels of window size more or less keep the same
    // scale, so renders made for the first window size stay sharp.
    return std::max(0.05, std::floor(fitted / actual * 100.0 + 1e-6) / 100.0) * actual;
}

double PageView::scaleForMode(ZoomMode mode) const
{
    QSize vp = viewport()->size();
    // Leave room for the vertical bar the column will surely need. (Hidden,
    // not invisible: before the window shows, a needed bar is not yet visible
    // but already has its room.)
    if (mode == ZoomMode::FitWidth && verticalScrollBar()->isHidden())
        vp.rwidth() -= style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // Custom passes the current scale back, so recomputing it changes nothing.
    return scaleFor(mode, vp, m_layout, logicalDpiY(), m_layout.scale());
}

void PageView::setZoomMode(ZoomMode mode)
{
    m_mode = mode;
    // The anchor is the viewport's top left, so the content there stays in place.
    applyScale(scaleForMode(mode), QPoint(0, 0));
}

void PageView::setZoom(double zoom)
{
    m_mode = ZoomMode::Custom;
    applyScale(zoom * actualSizeScale(), QPoint(0, 0));
}

void PageView::zoomIn()
{
    const double z = zoom();
    // At zoom 1.005 the threshold is 1.015, so the next step is 1.1, not 1.0. Past 8.0 nothing
    // changes.
    for (double s : kZoomSteps)
        if (s > z * 1.01)
            return setZoom(s);
}

void PageView::zoomOut()
{
    const double z = zoom();
    // This mirrors zoomIn, taking the largest step below 99% of the zoom. At 0.25 or below nothing
    // changes.
    for (auto it = kZoomSteps.rbegin(); it != kZoomSteps.rend(); ++it)
        if (*it < z * 0.99)
            return setZoom(*it);
}

void PageView::applyScale(double scale, QPoint anchor)
{
    // Keep the point of the document under the anchor where it is.
    const int ax = horizontalScrollBar()->value() + anchor.x();
    const int ay = verticalScrollBar()->value() + anchor.y();
    // The anchor is remembered as a page and a fraction down it, plus a fraction of the content
    // width. A point 30% down page 4 stays 30% down page 4 at the new scale. page is -1 only when
    // there are no pages.
    const int page = m_layout.pageAt(ay);
    const QRect before = m_layout.pageRect(page);
    const double fy = before.height() > 0 ? double(ay - before.top()) / before.height() : 0.0;
    const double fx = m_layout.contentSize().width() > 0 ? double(ax) / m_layout.contentSize().width() : 0.0;

    m_layout.setScale(scale);
    // The ranges are updated before the values are set, so the new positions are not clamped to
    // the old ranges.
    updateScrollBars();
    if (page >= 0) {
        const QRect after = m_layout.pageRect(page);
        verticalScrollBar()->setValue(after.top() + int(std::lround(fy * after.height())) - anchor.y());
        horizontalScrollBar()->setValue(int(std::lround(fx * m_layout.contentSize().width())) - anchor.x());
    }
    // The new scale needs new renders, so visiblePagesRendered may fire again.
    m_visibleReported = false;
    viewport()->update();
    scheduleRequests();
    updateCurrentPage();
    // This is emitted even when the clamped scale did not change.
    emit zoomChanged();
}

void PageView::updateScrollBars()
{
    const QSize vp = viewport()->size();
    // The width is set first so that pageRect centres pages in the current viewport.
    m_layout.setViewportWidth(vp.width());
    const QSize content = m_layout.contentSize();
    verticalScrollBar()->setPageStep(vp.height());
    // Content shorter or narrower than the viewport gives a range of 0, so there is no scrolling.
    verticalScrollBar()->setRange(0, std::max(0, content.height() - vp.height()));
    horizontalScrollBar()->setPageStep(vp.width());
    horizontalScrollBar()->setRange(0, std::max(0, content.width() - vp.width()));
}

void PageView::goToPage(int page, double topFraction)
{
    if (page < 0 || page >= pageCount())
        return;
    const QRect r = m_layout.pageRect(page);
    // By default, half a gap above the page shows at the top, so page 1 with its top at 1208
    // scrolls to 1203.
    int y = r.top() - PageLayout::kGap / 2;
    if (topFraction >= 0.0)
        y = r.top() + int(std::lround(std::clamp(topFraction, 0.0, 1.0) * r.height()));
    verticalScrollBar()->setValue(y);
    // When the bar reached y, the requested page becomes current even if updateCurrentPage, run by
    // the scroll, chose another. When y was clamped, that update stands.
    if (m_currentPage != page && verticalScrollBar()->value() == y) {
        m_currentPage = page;
        emit currentPageChanged(page);
    }
}

QRect PageView::pageRectOnViewport(int page) const
{
    return m_layout.pageRect(page).translated(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
}

std::pair<int, int> PageView::visiblePages() const
{
    const int top = verticalScrollBar()->value();
    return m_layout.visibleRange(top, top + viewport()->height());
}

bool PageView::visiblePagesReady() const
{
    const int key = ScaleKey(devicePixelsPerPoint());
    const auto [first, last] = visiblePages();
    for (int p = first; p <= last; ++p)
        if (!m_cache.contains({p, key}))
            return false;
    // With no page on screen, nothing counts as ready.
    return last >= first;
}

void PageView::scheduleRequests()
{
    // Many triggers within one turn of the event loop give a single sendRequests.
    if (m_requestPending)
        return;
    m_requestPending = true;
    QTimer::singleShot(0, this, &PageView::sendRequests);
}

void PageView::sendRequests()
{
    m_requestPending = false;
    if (pageCount() == 0)
        return;
    takeRenders(); // finished but not yet taken: not wanted again
    const int key = ScaleKey(devicePixelsPerPoint());
    const auto [first, last] = visiblePages();
    QVector<RenderKey> wanted;
    auto want = [&](int p) {
        if (p >= 0 && p < pageCount() && !m_cache.contains({p, key}))
            wanted.append({p, key});
    };
    // Visible pages are listed first, in order, then the next and the previous page. The list
    // replaces whatever the renderer still had queued.
    for (int p = first; p <= last; ++p)
        want(p);
    // Then the neighbours, so paging on finds them ready.
    want(last + 1);
    want(first - 1);
    m_renderer->request(wanted);
    // Pages already in the cache may make the readiness signals due now.
    checkReady();
}

void PageView::checkReady()
{
    const int key = ScaleKey(devicePixelsPerPoint());
    const auto [first, last] = visiblePages();
    bool any = false, all = last >= first;
    for (int p = first; p <= last; ++p) {
        if (m_cache.contains({p, key}))
            any = true;
        else
            all = false;
    }
    // This is emitted at most once for the view's life, because m_firstRendered is never cleared.
    if (any && !m_firstRendered) {
        m_firstRendered = true;
        emit firstPageRendered();
    }
    // This is emitted once per scroll or zoom position; scrollContentsBy and applyScale clear
    // m_visibleReported.
    if (all && !m_visibleReported) {
        m_visibleReported = true;
        emit visiblePagesRendered();
    }
}

bool PageView::takeRenders()
{
    const int current = ScaleKey(devicePixelsPerPoint());
    const QRect visible = viewport()->rect();
    bool arrived = false;
    for (PageRenderer::Result& r : m_renderer->takeResults()) {
        // The device pixel ratio makes an image with 2x the pixels draw at its logical size.
        r.image.setDevicePixelRatio(viewport()->devicePixelRatioF());
        // Results at other scales are cached too. Only those at the current scale count as arrived
        // and repaint their page when it is on screen.
        m_cache.insert(r.key, r.image);
        if (r.key.scaleKey != current)
            continue;
        arrived = true;
        if (const QRect pr = pageRectOnViewport(r.key.page); pr.intersects(visible))
            viewport()->update(pr);
    }
    return arrived;
}

void PageView::paintEvent(QPaintEvent* event)
{
    // Pages finished since the last look show in this frame already.
    const bool arrived = m_renderer && takeRenders();
    QPainter p(viewport());
    // Dark grey fills the background behind and between pages.
    p.fillRect(event->rect(), QColor(0x52, 0x56, 0x59));
    const int key = ScaleKey(devicePixelsPerPoint());
    const auto [first, last] = visiblePages();
    bool missing = false;
    for (int i = first; i <= last; ++i) {
        const QRect r = pageRectOnViewport(i);
        // Only pages that meet the exposed rectangle are drawn.
        if (!r.intersects(event->rect()))
            continue;
        p.fillRect(r.translated(2, 3), QColor(0, 0, 0, 60)); // shadow
        QImage img = m_cache.find({i, key});
        if (img.isNull()) {
            missing = true;
            p.fillRect(r, Qt::white);
            // A rendering at another zoom stands in until this one arrives.
            const QImage stand = m_cache.anyForPage(i);
            if (!stand.isNull()) {
                p.setRenderHint(QPainter::SmoothPixmapTransform);
                // The image from another zoom is scaled into the page rectangle with smoothing,
                // because its pixel size differs.
                p.drawImage(QRectF(r), stand);
            }
        } else {
            // This image is drawn unscaled, since its device pixel ratio already makes it fit r.
            p.drawImage(r.topLeft(), img);
        }
        for (PageOverlay* o : std::as_const(m_overlays)) {
            p.save();
            o->paintPage(p, i, r);
            p.restore();
        }
    }
    // A page still missing is requested again, coalesced with the other triggers.
    if (missing)
        scheduleRequests();
    if (arrived)
        checkReady();
}

void PageView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // Fitted modes follow the new size. Other modes keep their scale and only need new scroll
    // ranges and centring.
    if (m_mode == ZoomMode::FitWidth || m_mode == ZoomMode::WholePage)
        applyScale(scaleForMode(m_mode), QPoint(0, 0));
    else
        updateScrollBars();
    scheduleRequests();
}

// dx and dy are unused, because paintEvent places everything from the scroll-bar values, so the
// whole viewport repaints.
void PageView::scrollContentsBy(int, int)
{
    m_visibleReported = false;
    viewport()->update();
    scheduleRequests();
    updateCurrentPage();
}

void PageView::updateCurrentPage()
{
    QScrollBar* vb = verticalScrollBar();
    // The current page is the one a quarter of the viewport below its top. With a value of 1000
    // and a height of 800, it is the page holding y 1200.
    int page = m_layout.pageAt(vb->value() + viewport()->height() / 4);
    // At the end of the range the last page is current, even when the quarter line still lies on
    // an earlier page.
    if (vb->maximum() > 0 && vb->value() == vb->maximum())
        page = pageCount() - 1; // the end reached: the last page is on screen
    if (page >= 0 && page != m_currentPage) {
        m_currentPage = page;
        emit currentPageChanged(page);
    }
}

void PageView::scrollPages(int direction)
{
    // In WholePage mode, paging moves to the neighbouring page.
    if (m_mode == ZoomMode::WholePage) {
        goToPage(std::clamp(m_currentPage + direction, 0, pageCount() - 1));
        return;
    }
    QScrollBar* vb = verticalScrollBar();
    // One line of overlap is kept, so an 800-pixel viewport pages by 760 and never by less than
    // 40.
    vb->setValue(vb->value() + direction * std::max(kLineStep, viewport()->height() - kLineStep));
}

void PageView::keyPressEvent(QKeyEvent* event)
{
    QScrollBar* vb = verticalScrollBar();
    QScrollBar* hb = horizontalScrollBar();
    switch (event->key()) {
    case Qt::Key_PageDown:
    case Qt::Key_Space: scrollPages(event->modifiers() & Qt::ShiftModifier ? -1 : 1); break;
    case Qt::Key_PageUp: scrollPages(-1); break;
    case Qt::Key_Home:
        // goToPage makes page 0 current, and the value 0 then also shows the top margin.
        goToPage(0);
        vb->setValue(0);
        break;
    case Qt::Key_End:
        goToPage(pageCount() - 1);
        vb->setValue(vb->maximum());
        break;
    case Qt::Key_Down: vb->setValue(vb->value() + kLineStep); break;
    case Qt::Key_Up: vb->setValue(vb->value() - kLineStep); break;
    // Arrows scroll sideways when the column is wider than the viewport; otherwise they turn the
    // page.
    case Qt::Key_Right:
        if (hb->maximum() > 0)
            hb->setValue(hb->value() + kLineStep);
        else
            goToPage(std::min(m_currentPage + 1, pageCount() - 1));
        break;
    case Qt::Key_Left:
        if (hb->maximum() > 0)
            hb->setValue(hb->value() - kLineStep);
        else
            goToPage(std::max(m_currentPage - 1, 0));
        break;
    // Keys not handled here go to the base class.
    default: QAbstractScrollArea::keyPressEvent(event); return;
    }
    event->accept();
}

void PageView::wheelEvent(QWheelEvent* event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        const int d = event->angleDelta().y();
        // A purely horizontal Ctrl+wheel does nothing.
        if (d == 0)
            return;
        const double z = zoom();
        double target = z;
        if (d > 0) {
            // The same step rule as zoomIn and zoomOut applies. At either end of the steps, the
            // zoom stays the same.
            for (double s : kZoomSteps)
                if (s > z * 1.01) {
                    target = s;
                    break;
                }
        } else {
            for (auto it = kZoomSteps.rbegin(); it != kZoomSteps.rend(); ++it)
                if (*it < z * 0.99) {
                    target = *it;
                    break;
                }
        }
        m_mode = ZoomMode::Custom;
        // The anchor is the pointer, so the point under it stays in place.
        applyScale(target * actualSizeScale(), event->position().toPoint());
        event->accept();
        return;
    }
    // Without Ctrl, the wheel scrolls.
    QAbstractScrollArea::wheelEvent(event);
}

const QVector<PageLink>& PageView::linksOf(int page)
{
    auto it = m_links.find(page);
    if (it == m_links.end())
        it = m_links.insert(page, readLinks(m_doc, page));
    return *it;
}

std::pair<int, int> PageView::linkAt(QPoint pos)
{
    const auto [first, last] = visiblePages();
    for (int p = first; p <= last; ++p) {
        const QRect r = pageRectOnViewport(p);
        if (!r.contains(pos))
            continue;
        // The point is turned into page fractions, so 459 pixels into a 918-pixel-wide page is
        // 0.5. The first link whose area contains it wins.
        const QPointF f((pos.x() - r.left()) / double(r.width()), (pos.y() - r.top()) / double(r.height()));
        const QVector<PageLink>& links = linksOf(p);
        for (int i = 0; i < links.size(); ++i)
            if (links[i].area.contains(f))
                return {p, i};
        // Pages do not overlap, so no later page can contain the point.
        break;
    }
    return {-1, -1};
}

void PageView::followLink(const PageLink& link)
{
    // A page inside the document comes first, then a carried file, then an address.
    if (link.targetPage >= 0)
        goToPage(link.targetPage, link.targetTop);
    else if (!link.file.isEmpty())
        OpenFileLink(link.file);
    else if (!link.address.isEmpty())
        OpenWebAddress(link.address);
}

void PageView::addOverlay(PageOverlay* overlay)
{
    // Null overlays and ones already added are ignored.
    if (overlay && !m_overlays.contains(overlay))
        m_overlays.append(overlay);
    viewport()->update();
}

void PageView::removeOverlay(PageOverlay* overlay)
{
    m_overlays.removeAll(overlay);
    viewport()->update();
}

void PageView::revealArea(int page, const QRectF& area)
{
    const QRect r = m_layout.pageRect(page);
    if (r.isEmpty())
        return;
    // The area is converted to content pixels, floored at its start and rounded up in size to at
    // least 1 pixel.
    const QRect want(r.left() + int(std::floor(area.left() * r.width())), r.top() + int(std::floor(area.top() * r.height())),
                     std::max(1, int(std::ceil(area.width() * r.width()))), std::max(1, int(std::ceil(area.height() * r.height()))));
    const QSize vp = viewport()->size();
    // Already in sight: stay; else the page's start when that shows the area; else the area centred.
    auto place = [](QScrollBar* bar, int lo, int hi, int extent, int start) {
        const int v = bar->value();
        if (lo >= v && hi <= v + extent)
            return;
        // With an 800-pixel viewport and an area from 1400 to 1500 on a page whose start is 1203,
        // the span 1203..2003 contains the area, so the page start is used.
        bar->setValue(lo >= start && hi <= start + extent ? start : lo + (hi - lo) / 2 - extent / 2);
    };
    place(verticalScrollBar(), want.top(), want.bottom(), vp.height(), r.top() - PageLayout::kGap / 2);
    // Horizontally, the start is the left edge of the content.
    place(horizontalScrollBar(), want.left(), want.right(), vp.width(), 0);
}

void PageView::mouseMoveEvent(QMouseEvent* event)
{
    // The cursor becomes a pointing hand over any link.
    viewport()->setCursor(linkAt(event->position().toPoint()).first >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QAbstractScrollArea::mouseMoveEvent(event);
}

void PageView::mousePressEvent(QMouseEvent* event)
{
    std::tie(m_pressedPage, m_pressedIndex) =
        event->button() == Qt::LeftButton ? linkAt(event->position().toPoint()) : std::pair(-1, -1);
    QAbstractScrollArea::mousePressEvent(event);
}

void PageView::mouseReleaseEvent(QMouseEvent* event)
{
    const auto hit = linkAt(event->position().toPoint());
    // The link is followed only when the release lands on the same link as the press, so dragging
    // off cancels it.
    if (event->button() == Qt::LeftButton && hit.first >= 0 && hit == std::pair(m_pressedPage, m_pressedIndex)) {
        const PageLink link = linksOf(hit.first)[hit.second];
        // The press is cleared before the link is followed.
        m_pressedPage = m_pressedIndex = -1;
        followLink(link);
    }
    QAbstractScrollArea::mouseReleaseEvent(event);
}

} // namespace ff::player
