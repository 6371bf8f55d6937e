/*
 * Snapshots the clipboard's data on construction and, on every later clipboard change, writes a
 * fresh copy of that snapshot back unless the clipboard already holds the same formats and bytes.
 * The restoring flag and the content check keep the guard's own write from starting another
 * restore, and a counter records how many restores happened.
 */
#include "player/ClipboardGuard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace ff::player {

namespace {
std::unique_ptr<QMimeData> copyOf(const QMimeData* from)
{
    auto copy = std::make_unique<QMimeData>();
    if (from)
        for (const QString& format : from->formats())
            copy->setData(format, from->data(format));
    return copy;
}

bool sameContent(const QMimeData* a, const QMimeData* b)
{
    const QStringList formats = a ? a->formats() : QStringList();
    if (formats != (b ? b->formats() : QStringList()))
        return false;
    for (const QString& f : formats)
        if (a->data(f) != b->data(f))
            return false;
    return true;
}
} // namespace

ClipboardGuard::ClipboardGuard(QObject* parent) : QObject(parent)
{
    QClipboard* cb = QGuiApplication::clipboard();
    // The user's clipboard stays as it was; only later arrivals are undone.
    m_kept = copyOf(cb->mimeData());
    connect(cb, &QClipboard::dataChanged, this, &ClipboardGuard::restore);
}

ClipboardGuard::~ClipboardGuard() = default;

void ClipboardGuard::restore()
{
    QClipboard* cb = QGuiApplication::clipboard();
    // Our own restore coming back is no foreign copy.
    if (m_restoring || sameContent(cb->mimeData(), m_kept.get()))
        return;
    m_restoring = true;
    // setMimeData takes ownership of what it is given, so each restore hands over a new copy and
    // m_kept stays owned here.
    cb->setMimeData(copyOf(m_kept.get()).release());
    ++m_restores;
    m_restoring = false;
}

} // namespace ff::player
