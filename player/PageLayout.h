#pragma once
// Where each page sits in the continuous page column, at a given scale.
// Pure geometry: sizes in PDF points in, logical pixels out.
#include <QRect>
#include <QSize>
#include <QSizeF>
#include <QVector>
#include <utility>

namespace ff::player {

class PageLayout {
public:
    static constexpr int kGap = 10;    // between pages
    static constexpr int kMargin = 10; // around the column

    void setPageSizes(QVector<QSizeF> points);
    // Logical pixels per point.
    void setScale(double pixelsPerPoint);
    double scale() const { return m_scale; }
    // Pages are centred in a viewport this wide when the column is narrower.
    void setViewportWidth(int width);

    int count() const { return int(m_points.size()); }
    QSizeF pagePoints(int page) const { return m_points.value(page); }
    QRect pageRect(int page) const;
    QSize contentSize() const;
    // The page whose slot (page plus the gap below it) holds content y.
    int pageAt(int y) const;
    // First and last page meeting [top, bottom]; {0, -1} when there are none.
    std::pair<int, int> visibleRange(int top, int bottom) const;

    // Scales that fit the widest page to a viewport width, or the largest page
    // wholly into a viewport.
    double fitWidthScale(int viewportWidth) const;
    double wholePageScale(QSize viewport) const;

private:
    void relayout();

    QVector<QSizeF> m_points;
    QVector<int> m_tops;    // top of every page
    QVector<QSize> m_sizes; // pixel size of every page
    double m_scale = 1.0;
    int m_viewportWidth = 0;
    int m_columnWidth = 0;
    int m_height = 0;
    QSizeF m_maxPoints;
};

} // namespace ff::player
