/*
 * Decodes, places and paints a watermark that is either a text box or a picture. boxIn turns the
 * options into a rectangle within an area, and paint draws into that rectangle. paintOnPage scales
 * a printed page to 96-per-inch units, so both run there as they do on screen.
 */
#include "player/Watermark.h"

#include <QPainter>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>

namespace ff::player {

QImage DecodeWatermarkImage(const QByteArray& bytes)
{
    // An empty byte array gives a null image, so isActive reports the image form as inactive.
    if (bytes.isEmpty())
        return {};
    QImage img = QImage::fromData(bytes, "JPEG");
    if (img.isNull())
        img = QImage::fromData(bytes);
    return img;
}

Watermark::Watermark(const WatermarkOptions& options, const QByteArray& imageBytes) : m_options(options)
{
    if (options.form == WatermarkForm::Image)
        m_image = DecodeWatermarkImage(imageBytes);
}

bool Watermark::isActive() const
{
    switch (m_options.form) {
    case WatermarkForm::Text: return !m_options.box.isEmpty();
    case WatermarkForm::Image: return !m_image.isNull();
    case WatermarkForm::None: break;
    }
    return false;
}

QRect Watermark::boxIn(QSize area, QRandomGenerator* rng) const
{
    // A picture ignores the placement: it sits at its own position at its natural size.
    if (m_options.form == WatermarkForm::Image)
        return QRect(m_options.imagePosition, m_image.size());
    const QRect& b = m_options.box;
    // The free room is clamped at zero, so a box larger than the area gets x or y 0 under the
    // relative and random placements.
    const int roomX = std::max(0, area.width() - b.width());
    const int roomY = std::max(0, area.height() - b.height());
    switch (m_options.placement) {
    case WatermarkPlacement::Custom: return b;
    case WatermarkPlacement::Relative:
        // The position moves in half-steps of the room. With an 800-wide area and a 200-wide box
        // the room is 600; horizontal 1 gives x 300 and 2 gives 600.
        return QRect(QPoint(roomX * m_options.horizontal / 2, roomY * m_options.vertical / 2), b.size());
    case WatermarkPlacement::Random: {
        QRandomGenerator* g = rng ? rng : QRandomGenerator::global();
        // bounded(room + 1) draws from 0 to room inclusive, so the box stays within the area.
        return QRect(QPoint(int(g->bounded(roomX + 1)), int(g->bounded(roomY + 1))), b.size());
    }
    }
    return b;
}

void Watermark::paint(QPainter& p, const QRect& box, double logicalDpi) const
{
    p.save();
    if (m_options.form == WatermarkForm::Image) {
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(box, m_image);
    } else if (m_options.form == WatermarkForm::Text) {
        p.setClipRect(box);
        if (!m_options.transparent)
            p.fillRect(box, m_options.background);
        QFont f = m_options.font;
        // In logical pixels, so paper and screen put the same text in the box.
        const double points = f.pointSizeF() > 0 ? f.pointSizeF() : 12.0;
        // 12 points at 96 logical dpi become 16 pixels. A font sized in pixels has no point size,
        // so it falls back to 12 points.
        f.setPixelSize(std::max(1, int(std::lround(points * logicalDpi / 72.0))));
        p.setFont(f);
        p.setPen(m_options.textColour);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.drawText(box, Qt::AlignCenter | Qt::TextWordWrap, m_options.text);
    }
    p.restore();
}

void Watermark::paintOnPage(QPainter& p, const QRect& page, double dotsPerInch) const
{
    // At 600 dpi s is 6.25, so a page 5100 device pixels wide becomes an area 816 units wide, as
    // at 96 per inch.
    const double s = dotsPerInch / kWatermarkDpi;
    if (s <= 0 || !isActive())
        return;
    p.save();
    p.translate(page.topLeft());
    p.scale(s, s);
    p.setClipRect(QRectF(0, 0, page.width() / s, page.height() / s));
    paint(p, boxIn(QSize(int(page.width() / s), int(page.height() / s))), kWatermarkDpi);
    p.restore();
}

} // namespace ff::player
