/*
 * Keeps the additional-file list and its "Add files", "Remove" and "Remove all" buttons in step
 * with the window's name list, so a file name is in that list exactly while its row is shown. Adds
 * from the file dialog and from drops both pass through addFile, which refuses anything that is
 * not a file and any name already shown as a caption. After a removal, the selection moves to a
 * neighbouring row, and "Remove all" is disabled once the list is empty.
 */
#include "inputs/AdditionalFiles.h"

#include "inputs/InputRules.h"
#include "inputs/ListCaptions.h"
#include "inputs/ListViewTools.h"
#include "platform/Dialogs.h"
#include "platform/Platform.h"

#include <QAbstractButton>
#include <QFileInfo>
#include <QTreeWidget>

namespace ff::inputs {

QTreeWidgetItem* MakeAdditionalFileItem(const QString& path)
{
    const int64_t bytes = platform::findEntrySize(path).value_or(-1);
    auto* item = new QTreeWidgetItem(QStringList{FileNameOf(path), path, QString::number(SizeKB(bytes))});
    // Column 2 is the size column, right-aligned so the kilobyte numbers line up.
    item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

AdditionalFilesController::AdditionalFilesController(const AdditionalFileControls& controls,
                                                     QStringList& listviewstring2, QWidget* owner)
    : QObject(controls.ListView2), c(controls), m_names(listviewstring2), m_owner(owner)
{
    connect(c.Button30, &QAbstractButton::clicked, this, &AdditionalFilesController::Button30Click);
    connect(c.Button29, &QAbstractButton::clicked, this, &AdditionalFilesController::Button29Click);
    connect(c.Button31, &QAbstractButton::clicked, this, &AdditionalFilesController::Button31Click);
    connect(c.ListView2, &QTreeWidget::itemSelectionChanged, this, &AdditionalFilesController::ListView2SelectItem);

    DetachOnTeardown(this, c.ListView2, {c.Button30, c.Button29, c.Button31});

    // Drops go through addDropped, and the delete hook reuses Button29Click, which does nothing
    // when no row is selected.
    new ListDropAndDelete(
        c.ListView2, [this](const QStringList& paths) { addDropped(paths); },
        [this] { Button29Click(); });
}

void AdditionalFilesController::ListView2SelectItem() { c.Button29->setEnabled(SelectedIndex(c.ListView2) >= 0); }

bool AdditionalFilesController::addFile(const QString& path)
{
    if (!QFileInfo(path).isFile())
        return false;
    const QString name = FileNameOf(path);
    // The captions are the names: the list's own index answers for the name list.
    if (ListViewHasCaption(c.ListView2, name))
        return false;
    // The name is recorded before the row is added, so the name list and the rows grow together.
    m_names << name;
    c.ListView2->addTopLevelItem(MakeAdditionalFileItem(path));
    return true;
}

void AdditionalFilesController::Button30Click()
{
    const QString file = dialogs::openFile(m_owner->window(), QString(), QString());
    if (file.isEmpty())
        return;
    addFile(file);
    c.Button31->setEnabled(true);
    SelectLast(c.ListView2);
}

void AdditionalFilesController::Button29Click()
{
    const int i = SelectedIndex(c.ListView2);
    if (i < 0)
        return;
    // Only the first matching name is removed; addFile refuses duplicate captions, so each name
    // appears only once.
    m_names.removeOne(c.ListView2->topLevelItem(i)->text(0));
    delete c.ListView2->takeTopLevelItem(i);
    // When the list becomes empty, nothing is left to select, so ListView2SelectItem disables
    // "Remove".
    if (c.ListView2->topLevelItemCount() == 0) {
        c.Button31->setEnabled(false);
        ListView2SelectItem();
        return;
    }
    // The selection stays near the removed row: removing row 3 of 5 selects row 2, and removing
    // row 0 selects the new row 0.
    if (i != 0) {
        c.Button31->setEnabled(true);
        SelectIndex(c.ListView2, i - 1);
    } else {
        SelectIndex(c.ListView2, 0);
    }
}

void AdditionalFilesController::Button31Click()
{
    m_names.clear();
    c.ListView2->clear();
    c.Button31->setEnabled(false);
    // Nothing is selected after clearing, so this call turns "Remove" off.
    ListView2SelectItem();
}

void AdditionalFilesController::addDropped(const QStringList& paths)
{
    bool any = false;
    for (const QString& path : paths)
        any = addFile(path) || any;
    // When every path was skipped, the buttons and the selection are left as they were.
    if (!any)
        return;
    c.Button31->setEnabled(true);
    SelectLast(c.ListView2);
}

} // namespace ff::inputs
