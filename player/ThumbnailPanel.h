#pragma once
// A column of small page pictures beside the outline. Only the thumbnails in
// sight are rendered, at low resolution, by a renderer of its own that starts
// the first time the panel shows; a click on one goes to its page.
#include "player/PageRenderer.h"
#include "player/PdfSource.h"
#include "player/RenderCache.h"

#include <QAbstractScrollArea>
#include <QSizeF>
#include <QVector>
#include <memory>

namespace ff::player {

class ThumbnailPanel : public QAbstractScrollArea {
    Q_OBJECT
public:
    static constexpr int kThumbWidth = 112; // logical pixels, the widest page

    explicit ThumbnailPanel(QWidget* parent = nullptr);
    ~ThumbnailPanel() override;

    // The document the renderer will open, and its page sizes in points.
    void setDocument(const PdfSource& source, QVector<QSizeF> pagePoints);
    int pageCount() const { return int(m_points.size()); }
    // Framed and kept in sight.
    void setCurrentPage(int page);
    int currentPage() const { return m_current; }

    bool hasThumbnail(int page) const;
    int thumbnailCount() const { return m_cache.size(); }
    // The thumbnail's frame on the viewport.
    QRect itemRect(int page) const;
    std::pair<int, int> visibleItems() const;
    // The renderer has started (only once the panel was shown).
    bool rendererStarted() const { return m_renderer != nullptr; }
    QSize sizeHint() const override;

signals:
    void pageActivated(int page);
    // Every thumbnail in sight is drawn.
    void visibleThumbnailsRendered();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void relayout();
    void scheduleRequests();
    void sendRequests();
    void takeRenders();
    int scaleKey() const;
    int itemAt(int contentY) const;

    PdfSource m_source;
    QVector<QSizeF> m_points;
    QVector<int> m_tops;     // top of every item (picture and number)
    QVector<QSize> m_sizes;  // picture size of every item
    double m_scale = 0;      // logical pixels per point
    int m_height = 0;
    int m_current = -1;
    std::unique_ptr<PageRenderer> m_renderer;
    RenderCache m_cache{32LL << 20};
    bool m_requestPending = false;
    bool m_reported = false;
};

} // namespace ff::player
