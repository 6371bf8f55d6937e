/*
 * Turns page sizes in points into a vertical column of pixel rectangles. setPageSizes cleans and
 * stores the sizes and setScale changes the pixels per point; both rebuild the cached tops and
 * pixel sizes through relayout, which every query below reads. The viewport width only affects
 * horizontal centring in pageRect, so setting it needs no relayout.
 */
#include "player/PageLayout.h"

#include <algorithm>
#include <cmath>

namespace ff::player {

void PageLayout::setPageSizes(QVector<QSizeF> points)
{
    m_points = std::move(points);
    m_maxPoints = {};
    for (QSizeF& s : m_points) {
        // The negated comparisons also catch NaN, since every comparison with NaN is false, so
        // zero, negative, NaN or infinite sides all become 612 x 792.
        if (!(s.width() > 1) || !(s.height() > 1) || !std::isfinite(s.width()) || !std::isfinite(s.height()))
            s = QSizeF(612, 792); // a page without a usable size shows as Letter
        // Each side is capped at 14400 points. m_maxPoints keeps the widest width and the tallest
        // height separately, and these may come from different pages.
        s = s.boundedTo(QSizeF(14400, 14400));
        m_maxPoints = m_maxPoints.expandedTo(s);
    }
    relayout();
}

void PageLayout::setScale(double pixelsPerPoint)
{
    m_scale = std::clamp(pixelsPerPoint, 0.05, 20.0);
    relayout();
}

void PageLayout::setViewportWidth(int width)
{
    m_viewportWidth = std::max(0, width);
}

void PageLayout::relayout()
{
    m_tops.resize(m_points.size());
    m_sizes.resize(m_points.size());
    int y = kMargin, widest = 0;
    for (qsizetype i = 0; i < m_points.size(); ++i) {
        // Sizes are rounded to whole pixels and are never below 1. Letter at scale 1.5 gives 918 x
        // 1188, so the first top is 10 and the second is 10 + 1188 + 10 = 1208.
        const QSize px(std::max(1, int(std::lround(m_points[i].width() * m_scale))),
                       std::max(1, int(std::lround(m_points[i].height() * m_scale))));
        m_sizes[i] = px;
        m_tops[i] = y;
        y += px.height() + kGap;
        widest = std::max(widest, px.width());
    }
    // The height is the margin, then the pages with one gap between each pair, then the margin. A
    // single Letter page at 1.5 gives 10 + 1188 + 10 = 1208.
    m_height = m_points.isEmpty() ? 0 : y - kGap + kMargin;
    m_columnWidth = widest + 2 * kMargin;
}

QRect PageLayout::pageRect(int page) const
{
    if (page < 0 || page >= count())
        return {};
    const int width = std::max(m_columnWidth, m_viewportWidth);
    const QSize s = m_sizes[page];
    // Pages are centred, with integer division, in whichever is wider, the column or the viewport.
    // A 918-pixel page in 1200 pixels starts at 141.
    return QRect((width - s.width()) / 2, m_tops[page], s.width(), s.height());
}

QSize PageLayout::contentSize() const { return QSize(m_columnWidth, m_height); }

int PageLayout::pageAt(int y) const
{
    if (m_tops.isEmpty())
        return -1;
    const auto it = std::upper_bound(m_tops.begin(), m_tops.end(), y);
    // upper_bound finds the first top beyond y, so the page before it owns y. A y in the top
    // margin gives page 0 and a y past the end gives the last page.
    return it == m_tops.begin() ? 0 : int(it - m_tops.begin()) - 1;
}

std::pair<int, int> PageLayout::visibleRange(int top, int bottom) const
{
    if (m_tops.isEmpty() || bottom < top)
        return {0, -1};
    int first = pageAt(top);
    // Page 0 spans 10 to 1198, so a top of 1200 lies in the gap and page 1 comes first. If the
    // bottom is in that gap too, first exceeds last and the range is empty.
    if (top > m_tops[first] + m_sizes[first].height())
        ++first; // top lies in the gap below that page
    const int last = pageAt(bottom);
    if (first > last)
        return {0, -1};
    return {first, last};
}

double PageLayout::fitWidthScale(int viewportWidth) const
{
    if (m_points.isEmpty())
        return 1.0;
    // The margins come off the viewport, leaving at least 1 pixel. A 938-pixel viewport and a
    // widest page of 612 points give 918 / 612 = 1.5.
    return std::max(1, viewportWidth - 2 * kMargin) / m_maxPoints.width();
}

double PageLayout::wholePageScale(QSize viewport) const
{
    if (m_points.isEmpty())
        return 1.0;
    const double w = std::max(1, viewport.width() - 2 * kMargin) / m_maxPoints.width();
    const double h = std::max(1, viewport.height() - 2 * kMargin) / m_maxPoints.height();
    // The smaller ratio makes both the widest width and the tallest height fit.
    return std::min(w, h);
}

} // namespace ff::player
