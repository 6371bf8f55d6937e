/*
 * Helpers for flat lists of top-level items: reading and setting a selection of at most one row,
 * and choosing the row to select after a removal. DetachOnTeardown cuts a controller off from a
 * list's model and controls as soon as any one of them is destroyed. ListDropAndDelete filters the
 * list's events, hands local paths dropped on it to a callback, and sends it the plain Delete key.
 */
#include "inputs/ListViewTools.h"

#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTreeWidget>
#include <QUrl>

namespace ff::inputs {

int SelectedIndex(const QTreeWidget* list)
{
    const QList<QTreeWidgetItem*> items = list->selectedItems();
    // With several items selected, the first one in the selection decides the row.
    return items.isEmpty() ? -1 : list->indexOfTopLevelItem(items.first());
}

void SelectIndex(QTreeWidget* list, int row)
{
    // A row of -1, or one past the end, clears both the selection and the current item.
    if (row >= 0 && row < list->topLevelItemCount()) {
        list->setCurrentItem(list->topLevelItem(row));
        return;
    }
    list->clearSelection();
    list->setCurrentItem(nullptr);
}

void SelectLast(QTreeWidget* list) { SelectIndex(list, list->topLevelItemCount() - 1); }

void ScrollSelectedIntoView(QTreeWidget* list)
{
    const int row = SelectedIndex(list);
    if (row >= 0)
        list->scrollToItem(list->topLevelItem(row), QAbstractItemView::EnsureVisible);
}

// Removing row 3 selects row 2. Removing row 0 first clears the selection (row -1) and then
// selects the new row 0, if there is one. A call with -1, when nothing was removed, also clears
// the selection.
void SelectAfterRemove(QTreeWidget* list, int removedRow)
{
    SelectIndex(list, removedRow - 1);
    if (removedRow == 0 && list->topLevelItemCount() > 0)
        SelectIndex(list, 0);
}

void DetachOnTeardown(QObject* controller, QTreeWidget* list, std::initializer_list<QObject*> controls)
{
    QAbstractItemModel* model = list->model();
    QList<QObject*> all{list};
    for (QObject* c : controls)
        all << c;
    // Every captured pointer is still valid when the first destroyed signal fires. The handler
    // also disconnects the other objects' destroyed connections to the controller, so it runs only
    // once.
    for (QObject* c : all)
        QObject::connect(c, &QObject::destroyed, controller, [controller, model, all] {
            model->disconnect(controller);
            for (QObject* other : all)
                other->disconnect(controller);
        });
}

namespace {
QStringList LocalPaths(const QMimeData* mime)
{
    QStringList paths;
    // A null mime object, or one without URLs, yields no paths, and non-local URLs are skipped.
    if (!mime || !mime->hasUrls())
        return paths;
    for (const QUrl& url : mime->urls())
        if (url.isLocalFile())
            paths << url.toLocalFile();
    return paths;
}
} // namespace

ListDropAndDelete::ListDropAndDelete(QTreeWidget* list, std::function<void(const QStringList&)> dropped,
                                     std::function<void()> deleteKey)
    : QObject(list), m_list(list), m_dropped(std::move(dropped)), m_deleteKey(std::move(deleteKey))
{
    list->setAcceptDrops(true);
    list->setDragDropMode(QAbstractItemView::DropOnly);
    // An item view receives drag and drop events on its viewport but key presses on itself, so
    // both need the filter.
    list->viewport()->installEventFilter(this);
    list->installEventFilter(this);
}

bool ListDropAndDelete::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* e = static_cast<QDropEvent*>(event);
        // The event is consumed either way, so the view's own drop handling never inserts items.
        // Drags without local files are refused.
        if (LocalPaths(e->mimeData()).isEmpty()) {
            e->ignore();
        } else {
            e->setDropAction(Qt::CopyAction);
            e->accept();
        }
        return true;
    }
    case QEvent::Drop: {
        auto* e = static_cast<QDropEvent*>(event);
        const QStringList paths = LocalPaths(e->mimeData());
        if (paths.isEmpty()) {
            e->ignore();
            return true;
        }
        e->setDropAction(Qt::CopyAction);
        e->accept();
        m_dropped(paths);
        return true;
    }
    case QEvent::KeyPress:
        // Only Delete with no modifiers, pressed on the list itself, is taken; other keys go on to
        // the list.
        if (watched == m_list && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete &&
            static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier) {
            m_deleteKey();
            return true;
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace ff::inputs
