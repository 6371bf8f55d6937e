#pragma once
// The continuous page column: every page one below the other, only the
// visible ones rendered (off the user-interface thread), sharp on HiDPI
// screens, with keyboard, wheel, zoom and link navigation.
#include "player/PageLayout.h"
#include "player/PageRenderer.h"
#include "player/PdfSource.h"
#include "player/PlayerOptions.h"
#include "player/RenderCache.h"

#include <QAbstractScrollArea>
#include <QHash>
#include <QRectF>
#include <QTimer>
#include <memory>

namespace Poppler {
class Document;
}

namespace ff::player {

// Something drawn over the rendered pages (find matches, selected text).
class PageOverlay {
public:
    virtual ~PageOverlay() = default;
    // `rect` is the page on the viewport; the painter is restored afterwards.
    virtual void paintPage(QPainter& painter, int page, const QRect& rect) = 0;
};

// A link of a page, in page fractions (0..1 from the top left).
struct PageLink {
    QRectF area;
    int targetPage = -1;     // inside the document; -1 when none
    double targetTop = -1.0; // fraction of the target page, -1 when unspecified
    QString address;         // a web or mail address
    QString file;            // a carried file, by the name the document gives
};

class PageView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit PageView(QWidget* parent = nullptr);
    ~PageView() override;

    // `doc` serves this thread (page sizes, links) and must outlive the view;
    // the renderer opens its own from `source`, unless a renderer already
    // started on this document is handed over. False when that fails.
    bool setDocument(Poppler::Document* doc, const PdfSource& source, std::unique_ptr<PageRenderer> started = nullptr);

    // The scale (logical pixels per point) a zoom mode gives in a viewport;
    // fitted modes are rounded down to whole percents of the actual size.
    static double scaleFor(ZoomMode mode, QSize viewport, const PageLayout& layout, int logicalDpi,
                           double current = 1.0);

    int pageCount() const { return m_layout.count(); }
    int currentPage() const { return m_currentPage; } // from 0
    // Scrolls so that the page (from 0) starts at the top, or the given
    // fraction of it when topFraction is 0..1.
    void goToPage(int page, double topFraction = -1.0);

    ZoomMode zoomMode() const { return m_mode; }
    // 1.0 is actual size.
    double zoom() const;
    void setZoomMode(ZoomMode mode);
    void setZoom(double zoom);
    void zoomIn();
    void zoomOut();

    // Logical pixels per PDF point.
    double pixelsPerPoint() const { return m_layout.scale(); }
    double devicePixelsPerPoint() const;
    bool visiblePagesReady() const;
    const PageLayout& layout() const { return m_layout; }
    const RenderCache& cache() const { return m_cache; }
    // The links of a page (from 0), read once and kept.
    const QVector<PageLink>& linksOf(int page);
    // Follows a link as a click would.
    void followLink(const PageLink& link);

    // Overlays are drawn in the order added; not owned.
    void addOverlay(PageOverlay* overlay);
    void removeOverlay(PageOverlay* overlay);
    QRect pageRectOnViewport(int page) const;
    std::pair<int, int> visiblePages() const;
    // Scrolls as little as needed to show an area of a page (page fractions),
    // centring it when it was out of sight.
    void revealArea(int page, const QRectF& area);

signals:
    void currentPageChanged(int page);
    void zoomChanged();
    void firstPageRendered();
    void visiblePagesRendered();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // Moves finished renders into the cache; true when one of the current scale arrived.
    bool takeRenders();
    void applyScale(double pixelsPerPoint, QPoint anchor);
    double scaleForMode(ZoomMode mode) const;
    double actualSizeScale() const;
    void updateScrollBars();
    void scheduleRequests();
    void sendRequests();
    void updateCurrentPage();
    void checkReady();
    // Page and index of the link under a viewport point; {-1, -1} when none.
    std::pair<int, int> linkAt(QPoint viewportPos);
    void scrollPages(int direction);

    Poppler::Document* m_doc = nullptr;
    std::unique_ptr<PageRenderer> m_renderer;
    PageLayout m_layout;
    RenderCache m_cache;
    ZoomMode m_mode = ZoomMode::FitWidth;
    int m_currentPage = 0;
    bool m_firstRendered = false;
    bool m_requestPending = false;
    bool m_visibleReported = false;
    QHash<int, QVector<PageLink>> m_links;
    int m_pressedPage = -1, m_pressedIndex = -1;
    QVector<PageOverlay*> m_overlays;
};

} // namespace ff::player
