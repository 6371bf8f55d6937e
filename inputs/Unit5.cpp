/*
 * Builds the frameless, always-on-top modal preview window and ties it to its SplashSequence. The
 * sequence's opacity signal sets the window opacity, mapping 0..255 to 0.0..1.0, and its close
 * request accepts the dialog. setPicture scales an oversized picture to the screen, sizes the
 * window to it and centres it. The first show starts the sequence, and left clicks on the picture
 * go to it.
 */
#include "inputs/Unit5.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>

namespace ff::inputs {

TForm5::TForm5(SplashClock& clock, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), m_sequence(clock)
{
    setObjectName(QStringLiteral("Form5"));
    setModal(true);
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->move(0, 0);
    Image1->setCursor(Qt::PointingHandCursor);
    Image1->installEventFilter(this);
    connect(&m_sequence, &SplashSequence::opacityChanged, this, [this](int value) { setWindowOpacity(value / 255.0); });
    connect(&m_sequence, &SplashSequence::closeRequested, this, &QDialog::accept);
}

void TForm5::setPicture(const QImage& picture)
{
    m_picture = picture;
    // A picture larger than the screen is shown whole, scaled down.
    QScreen* screen = QGuiApplication::primaryScreen();
    // With no primary screen a 1280 by 900 area is assumed. For example, a 2560x1440 picture then
    // scales by 0.5 to 1280x720, keeping its aspect ratio.
    const QRect avail = screen ? screen->availableGeometry() : QRect(0, 0, 1280, 900);
    if (m_picture.width() > avail.width() || m_picture.height() > avail.height())
        m_picture = m_picture.scaled(avail.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    Image1->setPixmap(QPixmap::fromImage(m_picture));
    Image1->resize(m_picture.size());
    setFixedSize(m_picture.size());
    // Reapplied because ApplySplashBackground is passed m_picture, which has just changed.
    setBackground(m_background);
    centre();
}

void TForm5::setBackground(Background background)
{
    m_background = background;
    ApplySplashBackground(this, background, m_picture);
}

void TForm5::centre()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    if (screen)
        move(screen->availableGeometry().center() - rect().center());
}

void TForm5::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // showEvent can run again after a hide; m_started keeps the sequence from restarting.
    if (!m_started) {
        m_started = true;
        FormShow();
    }
}

void TForm5::FormShow()
{
    m_sequence.start();
    setWindowOpacity(m_sequence.effectiveOpacity() / 255.0);
}

bool TForm5::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Image1 && event->type() == QEvent::MouseButtonRelease) {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() == Qt::LeftButton && Image1->rect().contains(e->position().toPoint()))
            m_sequence.click();
        // Every release on the image is consumed, right clicks included; only a left release
        // inside the label counts as a click.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace ff::inputs
