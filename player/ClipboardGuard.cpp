#include "player/ClipboardGuard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace ff::player {

ClipboardGuard::ClipboardGuard(QObject* parent) : QObject(parent)
{
    QClipboard* cb = QGuiApplication::clipboard();
    connect(cb, &QClipboard::dataChanged, this, &ClipboardGuard::clearNow);
    clearNow();
}

void ClipboardGuard::clearNow()
{
    if (m_clearing)
        return;
    QClipboard* cb = QGuiApplication::clipboard();
    const QMimeData* md = cb->mimeData();
    if (md && md->formats().isEmpty() && m_clears > 0)
        return; // already ours and empty
    m_clearing = true;
    // Holding an empty selection of our own keeps the clipboard owned by us.
    cb->setMimeData(new QMimeData);
    ++m_clears;
    m_clearing = false;
}

} // namespace ff::player
