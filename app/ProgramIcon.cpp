/*
 * Draws the program icon from vector paths through a custom QIconEngine, so QIcon can render it
 * sharply at any requested size. The shapes are a rounded tile, a page with a folded corner and
 * text bars, and a play mark. ProgramIcon returns a new icon backed by a fresh engine.
 */
#include "app/ProgramIcon.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>

namespace ff::ui {

namespace {

void DrawProgramIcon(QPainter& p, const QRectF& r)
{
    // save and restore around the drawing leave the caller's painter transform, pen and brush as
    // they were.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(r.topLeft());
    // The drawing uses a 64-unit grid scaled to the target rectangle. For a 16 by 16 rect the
    // scale is 0.25, so the 60-unit tile comes out 15 pixels wide.
    p.scale(r.width() / 64.0, r.height() / 64.0);

    // Rounded tile.
    QLinearGradient tile(0, 0, 0, 64);
    tile.setColorAt(0, QColor(0x2d, 0x6c, 0xc0));
    tile.setColorAt(1, QColor(0x1b, 0x45, 0x86));
    p.setPen(Qt::NoPen);
    p.setBrush(tile);
    p.drawRoundedRect(QRectF(2, 2, 60, 60), 12, 12);

    // A page with a folded corner.
    QPainterPath page;
    page.moveTo(14, 10);
    page.lineTo(36, 10);
    page.lineTo(46, 20);
    page.lineTo(46, 54);
    page.lineTo(14, 54);
    page.closeSubpath();
    p.setBrush(QColor(0xf6, 0xf3, 0xee));
    p.drawPath(page);
    QPainterPath fold;
    fold.moveTo(36, 10);
    fold.lineTo(36, 20);
    fold.lineTo(46, 20);
    fold.closeSubpath();
    p.setBrush(QColor(0xc9, 0xd3, 0xe0));
    p.drawPath(fold);
    p.setBrush(QColor(0x9a, 0xa8, 0xbb));
    for (int y : {26, 32, 38})
        p.drawRect(QRectF(19, y, 20, 2.5));

    // The forge: an amber "play" mark over the page's corner.
    QPainterPath play;
    play.moveTo(36, 34);
    play.lineTo(56, 45);
    play.lineTo(36, 56);
    play.closeSubpath();
    p.setBrush(QColor(0xf5, 0xa6, 0x23));
    p.setPen(QPen(QColor(0x7a, 0x4a, 0x05), 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(play);
    p.restore();
}

class ProgramIconEngine : public QIconEngine {
public:
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) override
    {
        DrawProgramIcon(*painter, rect);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap pm(size);
        // Filling with transparency keeps the corners outside the rounded tile clear.
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        paint(&p, QRect(QPoint(), size), mode, state);
        return pm;
    }
    // The engine holds no state, so a clone is just a new engine.
    QIconEngine* clone() const override { return new ProgramIconEngine; }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        // Sizes offered to callers that ask; paint scales to any size.
        return {{16, 16}, {24, 24}, {32, 32}, {48, 48}, {64, 64}, {128, 128}, {256, 256}};
    }
    QString key() const override { return QStringLiteral("FolioforgeProgramIcon"); }
};

} // namespace

QIcon ProgramIcon() { return QIcon(new ProgramIconEngine); }

} // namespace ff::ui
