/*
 * Draws the tool bar's line icons with QPainter strokes and packs them into a QIcon. ToolIcon
 * renders each name at 1x and 2x for both the normal and the disabled state, using the palette's
 * active and disabled window-text colours. It goes through render, which scales the painter so
 * that draw keeps one set of coordinates.
 */
#include "player/ToolIcons.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPixmap>

namespace ff::player {

namespace {

// Draws on a 16 x 16 grid.
void draw(QPainter& p, const QString& name)
{
    // A page outline with its top right corner cut off diagonally by 3 units; for QRectF(3.5, 1.5,
    // 9, 13) the cut runs from 9.5,1.5 to 12.5,4.5.
    auto page = [&](QRectF r) {
        QPainterPath path;
        path.moveTo(r.left(), r.top());
        path.lineTo(r.right() - 3, r.top());
        path.lineTo(r.right(), r.top() + 3);
        path.lineTo(r.right(), r.bottom());
        path.lineTo(r.left(), r.bottom());
        path.closeSubpath();
        p.drawPath(path);
    };
    // A magnifier: a circle, a handle towards the bottom right and a horizontal bar; only a sign
    // starting with '+' adds the vertical bar that turns it into a plus.
    auto lens = [&](const char* sign) {
        p.drawEllipse(QRectF(1.5, 1.5, 9, 9));
        p.drawLine(QPointF(9.3, 9.3), QPointF(14.5, 14.5));
        p.drawLine(QPointF(4, 6), QPointF(8, 6));
        if (sign[0] == '+')
            p.drawLine(QPointF(6, 4), QPointF(6, 8));
    };
    // Most coordinates end in .5 so that the 1.3-unit strokes sit on pixel centres at 1x. A name
    // that matches no branch draws nothing and leaves a transparent icon.
    if (name == "print") {
        p.drawRect(QRectF(4.5, 1.5, 7, 4));
        p.drawRoundedRect(QRectF(1.5, 5.5, 13, 6), 1.5, 1.5);
        p.drawRect(QRectF(4.5, 9.5, 7, 5));
    } else if (name == "previous") {
        p.drawPolyline(QPolygonF({QPointF(3, 10.5), QPointF(8, 5.5), QPointF(13, 10.5)}));
    } else if (name == "next") {
        p.drawPolyline(QPolygonF({QPointF(3, 5.5), QPointF(8, 10.5), QPointF(13, 5.5)}));
    } else if (name == "zoom-out") {
        lens("-");
    } else if (name == "zoom-in") {
        lens("+");
    } else if (name == "actual-size") {
        page(QRectF(3.5, 1.5, 9, 13));
        p.drawLine(QPointF(6.5, 6), QPointF(6.5, 11));
        p.drawLine(QPointF(9.5, 6), QPointF(9.5, 11));
    } else if (name == "whole-page") {
        p.drawRect(QRectF(1.5, 1.5, 13, 13));
        page(QRectF(5, 3.5, 6, 9));
    } else if (name == "fit-width") {
        page(QRectF(3.5, 1.5, 9, 13));
        p.drawLine(QPointF(0.5, 8), QPointF(15.5, 8));
        p.drawPolyline(QPolygonF({QPointF(2.5, 6), QPointF(0.5, 8), QPointF(2.5, 10)}));
        p.drawPolyline(QPolygonF({QPointF(13.5, 6), QPointF(15.5, 8), QPointF(13.5, 10)}));
    } else if (name == "full-screen" || name == "exit-full-screen") {
        // Four corner brackets come from mirroring one corner through pt. For full-screen the
        // vertex is at 1.5,1.5 and the arms reach 5.5, so the corners point outward. For
        // exit-full-screen the vertex is at 5.5,5.5 and the arms reach back to 1.5, so they point
        // inward. For sx 1 and sy 0, pt(1.5, 1.5) is 14.5,1.5.
        const bool out = name == "full-screen";
        const qreal a = out ? 1.5 : 5.5, b = out ? 5.5 : 1.5;
        for (int sx : {0, 1})
            for (int sy : {0, 1}) {
                auto pt = [&](qreal x, qreal y) { return QPointF(sx ? 16 - x : x, sy ? 16 - y : y); };
                p.drawPolyline(QPolygonF({pt(a, b), pt(a, a), pt(b, a)}));
            }
    } else if (name == "website") {
        p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        p.drawEllipse(QRectF(5, 1.5, 6, 13));
        p.drawLine(QPointF(1.5, 8), QPointF(14.5, 8));
    } else if (name == "find") {
        p.drawEllipse(QRectF(1.5, 1.5, 9, 9));
        p.drawLine(QPointF(9.3, 9.3), QPointF(14.5, 14.5));
    } else if (name == "thumbnails") {
        p.drawRect(QRectF(1.5, 1.5, 13, 13));
        p.drawLine(QPointF(6.5, 1.5), QPointF(6.5, 14.5));
        for (qreal y : {3.5, 7.0, 10.5})
            p.drawRect(QRectF(3, y, 2, 2));
    }
}

QPixmap render(const QString& name, int scale, const QColor& colour)
{
    // The pixmap has 16 pixels per scale step and starts transparent, so only the strokes show.
    QPixmap pm(16 * scale, 16 * scale);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(scale, scale);
    QPen pen(colour, 1.3);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    draw(p, name);
    p.end();
    return pm;
}

} // namespace

QIcon ToolIcon(const QString& name)
{
    const QPalette pal = QApplication::palette();
    QIcon icon;
    for (int scale : {1, 2}) {
        icon.addPixmap(render(name, scale, pal.color(QPalette::Active, QPalette::WindowText)), QIcon::Normal);
        icon.addPixmap(render(name, scale, pal.color(QPalette::Disabled, QPalette::WindowText)), QIcon::Disabled);
    }
    return icon;
}

} // namespace ff::player
