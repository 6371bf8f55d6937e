#pragma once
// What the three input lists share: their selection, which holds one item at
// most, and the file manager's drops and the Delete key.
#include <QObject>
#include <QStringList>
#include <functional>
#include <initializer_list>

class QTreeWidget;
class QTreeWidgetItem;

namespace ff::inputs {

// The row of the selected item; -1 when none is selected.
int SelectedIndex(const QTreeWidget* list);
// Selects the item at the row; a row outside the list selects nothing.
void SelectIndex(QTreeWidget* list, int row);
void SelectLast(QTreeWidget* list);
// Scrolls the selected item, if any, fully into view.
void ScrollSelectedIntoView(QTreeWidget* list);
// The list after a remove: the item above the removed one (row i - 1), or
// the new first item when the first was removed.
void SelectAfterRemove(QTreeWidget* list, int removedRow);

// The list's model announces its last reset while the window is being torn
// down, when the list itself is half gone and its buttons may be gone: from the
// moment the first of the controls goes, the controller hears nothing more.
void DetachOnTeardown(QObject* controller, QTreeWidget* list, std::initializer_list<QObject*> controls);

// Accepts local files and folders dropped from the file manager on the list,
// and the Delete key on it.
class ListDropAndDelete : public QObject {
public:
    ListDropAndDelete(QTreeWidget* list, std::function<void(const QStringList&)> dropped,
                      std::function<void()> deleteKey);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTreeWidget* m_list;
    std::function<void(const QStringList&)> m_dropped;
    std::function<void()> m_deleteKey;
};

} // namespace ff::inputs
