/*
 * Keeps a watermark widget over a viewport. place sizes and positions it from boxIn, and the event
 * filter on the viewport re-places it on resize and raises it when children are added. A timer
 * moves a random text box. A left press and release inside the widget opens the address.
 */
#include "player/WatermarkOverlay.h"

#include "player/WebAddress.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

namespace ff::player {

WatermarkOverlay::WatermarkOverlay(const Watermark& watermark, QWidget* viewport)
    : QWidget(viewport), m_watermark(watermark)
{
    setObjectName(QStringLiteral("watermark"));
    setAttribute(Qt::WA_NoSystemBackground);
    if (m_watermark.hasAddress()) {
        setCursor(Qt::PointingHandCursor);
        setToolTip(m_watermark.options().address);
    } else {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    viewport->installEventFilter(this);
    if (m_watermark.options().form == WatermarkForm::Text &&
        m_watermark.options().placement == WatermarkPlacement::Random) {
        // Only a random text watermark moves: every kRandomWatermarkSeconds, place draws a new
        // spot.
        connect(&m_move, &QTimer::timeout, this, &WatermarkOverlay::place);
        m_move.start(kRandomWatermarkSeconds * 1000);
    }
    place();
    show();
}

void WatermarkOverlay::place()
{
    setGeometry(m_watermark.boxIn(parentWidget()->size()));
    // raise keeps it above pages that were added to the viewport after it.
    raise();
    update();
}

bool WatermarkOverlay::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        // A random place stays put until its next move, unless it no longer fits.
        if (m_watermark.options().placement != WatermarkPlacement::Random ||
            !parentWidget()->rect().contains(geometry()))
            place();
    } else if (watched == parentWidget() && event->type() == QEvent::ChildAdded) {
        raise();
    }
    // Events are only watched, never consumed, so the viewport still handles its own resize and
    // children.
    return QWidget::eventFilter(watched, event);
}

void WatermarkOverlay::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    m_watermark.paint(p, rect(), logicalDpiY());
}

void WatermarkOverlay::mousePressEvent(QMouseEvent* event)
{
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void WatermarkOverlay::mouseReleaseEvent(QMouseEvent* event)
{
    // Press and release must both use the left button and the release must land inside the box, so
    // dragging off it cancels the open.
    if (m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        OpenWebAddress(m_watermark.options().address);
    m_pressed = false;
    event->accept();
}

} // namespace ff::player
