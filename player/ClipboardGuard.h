#pragma once
// Keeps screen copies out of the clipboard while the document is open: the
// clipboard is emptied at the start and again whenever anything is placed there.
#include <QObject>

namespace ff::player {

class ClipboardGuard : public QObject {
    Q_OBJECT
public:
    explicit ClipboardGuard(QObject* parent = nullptr);
    int clears() const { return m_clears; }

private:
    void clearNow();
    bool m_clearing = false;
    int m_clears = 0;
};

} // namespace ff::player
