#pragma once
// Keeps screen copies out of the clipboard while the document is open: what
// the clipboard held before the document opened is kept, and whatever another
// program places there meanwhile is replaced by that earlier content.
#include <QObject>
#include <memory>

class QMimeData;

namespace ff::player {

class ClipboardGuard : public QObject {
    Q_OBJECT
public:
    explicit ClipboardGuard(QObject* parent = nullptr);
    ~ClipboardGuard() override;
    int restores() const { return m_restores; }

private:
    void restore();
    std::unique_ptr<QMimeData> m_kept;
    bool m_restoring = false;
    int m_restores = 0;
};

} // namespace ff::player
