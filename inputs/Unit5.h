#pragma once
// The preview window of the start and end pictures: no border, on top of other
// windows, centred, the picture at its own size under a hand pointer. Its
// fields `stage`, `clickclose`, `firsttrans`, `secondtrans`, `closetime` and
// its three timers (`Timer1` hold, `Timer2` fade in, `Timer3` fade out) are
// those of its SplashSequence.
#include "util/SplashBackground.h"
#include "util/SplashSequence.h"

#include <QDialog>
#include <QImage>

class QLabel;

namespace ff::inputs {

class TForm5 : public QDialog {
    Q_OBJECT
public:
    using Background = SplashBackground;

    explicit TForm5(SplashClock& clock, QWidget* parent = nullptr);

    // Puts the picture at the top left corner and sizes the window to it.
    void setPicture(const QImage& picture);
    void setBackground(Background background);

    SplashSequence& sequence() { return m_sequence; }
    QLabel* Image1 = nullptr;

    // Only the picture sequence closes the window (no Escape key).
    void reject() override {}

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormShow();
    void centre();

    SplashSequence m_sequence;
    QImage m_picture;
    Background m_background = Background::Painted;
    bool m_started = false;
};

} // namespace ff::inputs
