#pragma once
// Calls `step` with the modal window on top, every few milliseconds, until it
// returns true: how a test answers a window that runs its own event loop.
#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace ff::testing {

class ModalWatcher : public QObject {
public:
    explicit ModalWatcher(std::function<bool(QWidget*)> step) : m_step(std::move(step))
    {
        m_timer.setInterval(2);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            if (QWidget* w = QApplication::activeModalWidget(); w && m_step(w))
                m_timer.stop();
        });
        m_timer.start();
    }

private:
    std::function<bool(QWidget*)> m_step;
    QTimer m_timer;
};

} // namespace ff::testing
