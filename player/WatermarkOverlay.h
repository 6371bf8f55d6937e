#pragma once
// The watermark on screen: a small widget over the page column's viewport that
// stays on top of the pages through scrolling, zooming and full screen. With
// an address it shows a hand and opens the address on a click; without one it
// lets every click through to the pages.
#include "player/Watermark.h"

#include <QTimer>
#include <QWidget>

namespace ff::player {

class WatermarkOverlay : public QWidget {
    Q_OBJECT
public:
    // Placed over `viewport`, which it follows.
    WatermarkOverlay(const Watermark& watermark, QWidget* viewport);

    const Watermark& watermark() const { return m_watermark; }
    // Puts the box in its place again (a random placement takes a new place).
    void place();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    Watermark m_watermark;
    QTimer m_move;
    bool m_pressed = false;
};

} // namespace ff::player
