/*
 * SourceListController connects the PDF source list's buttons: add files, add one folder level,
 * scan a whole folder tree in TForm8, remove the selected item, remove all, and choose the output
 * folder. Every addition skips captions already listed, using ListViewHasCaption. Model and
 * selection signals keep the two remove buttons in step with the list. The controller is a child
 * of ListView1, and DetachOnTeardown silences it once the list or any of its controls is
 * destroyed.
 */
#include "inputs/SourceList.h"

#include "inputs/Form8Unit1.h"
#include "inputs/InputRules.h"
#include "inputs/ListCaptions.h"
#include "inputs/ListViewTools.h"
#include "platform/Dialogs.h"
#include "inputs/FolderScan.h"

#include <QAbstractButton>
#include <QFileInfo>
#include <QLineEdit>
#include <QTimer>
#include <QTreeWidget>

namespace ff::inputs {

namespace {
const char kPdfFilter[] = "PDF Files|*.pdf";
const char kPdfFolderPrompt[] = "Please select PDF file folder";
const char kOutputFolderPrompt[] = "Please select EXE output folder";
} // namespace

SourceListController::SourceListController(const SourceListControls& controls, QWidget* owner)
    : QObject(controls.ListView1), c(controls), m_owner(owner)
{
    connect(c.bitb1, &QAbstractButton::clicked, this, &SourceListController::bitb1Click);
    connect(c.bitb2, &QAbstractButton::clicked, this, &SourceListController::bitb2Click);
    connect(c.BitBtn9, &QAbstractButton::clicked, this, &SourceListController::BitBtn9Click);
    connect(c.bitb3, &QAbstractButton::clicked, this, &SourceListController::bitb3Click);
    connect(c.bitb4, &QAbstractButton::clicked, this, &SourceListController::bitb4Click);
    connect(c.SpeedButton2, &QAbstractButton::clicked, this, &SourceListController::SpeedButton2Click);

    // ListView1Change: every change of an item, the selection included.
    QAbstractItemModel* model = c.ListView1->model();
    // Remove all needs at least one item, and Remove also needs a selection; these signals refresh
    // both whenever either can change.
    connect(c.ListView1, &QTreeWidget::itemSelectionChanged, this, &SourceListController::UpdateSourceButtons);
    connect(model, &QAbstractItemModel::rowsInserted, this, &SourceListController::UpdateSourceButtons);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &SourceListController::UpdateSourceButtons);
    connect(model, &QAbstractItemModel::modelReset, this, &SourceListController::UpdateSourceButtons);

    DetachOnTeardown(this, c.ListView1, {c.bitb1, c.bitb2, c.BitBtn9, c.bitb3, c.bitb4, c.Edit2, c.SpeedButton2});

    // Parented to the list. Delete acts only when an item is selected, as the enabled Remove
    // button does.
    new ListDropAndDelete(
        c.ListView1, [this](const QStringList& paths) { addDropped(paths); },
        [this] {
            if (SelectedIndex(c.ListView1) >= 0)
                bitb3Click();
        });
}

void SourceListController::UpdateSourceButtons()
{
    const bool any = c.ListView1->topLevelItemCount() > 0;
    c.bitb4->setEnabled(any);
    c.bitb3->setEnabled(any && SelectedIndex(c.ListView1) >= 0);
}

void SourceListController::bitb1Click()
{
    const QStringList files = dialogs::openFiles(m_owner->window(), QString(), QString::fromLatin1(kPdfFilter));
    if (files.isEmpty())
        return;
    // Files are added in the order the dialog returns them. The last row is selected even when
    // every file was already listed.
    for (const QString& file : files)
        if (!ListViewHasCaption(c.ListView1, file))
            new QTreeWidgetItem(c.ListView1, QStringList{file});
    SelectLast(c.ListView1);
    UpdateSourceButtons();
    ScrollSelectedIntoView(c.ListView1);
}

bool SourceListController::addFolderLevel(const QString& folder)
{
    QTreeWidget* list = c.ListView1;
    // The listing rule, the duplicate test and the adder are passed in, and the count of files
    // added decides the result.
    const int added = AddFolderLevel(
        folder, IsListablePdf, [list](const QString& p) { return ListViewHasCaption(list, p); },
        [list](const QString& p) { new QTreeWidgetItem(list, QStringList{p}); });
    return added > 0;
}

void SourceListController::bitb2Click()
{
    const QString folder = dialogs::selectFolder(m_owner->window(), QString::fromLatin1(kPdfFolderPrompt));
    if (folder.isEmpty())
        return;
    // The selection moves only when something was added; an existing selection is still scrolled
    // into view.
    if (addFolderLevel(folder))
        SelectLast(c.ListView1);
    ScrollSelectedIntoView(c.ListView1);
}

void SourceListController::BitBtn9Click()
{
    const QString folder = dialogs::selectFolder(m_owner->window(), QString::fromLatin1(kPdfFolderPrompt));
    if (folder.isEmpty())
        return;
    TForm8 form(m_owner->window());
    form.listview1 = c.ListView1;
    // "/data/pdf//" becomes "/data/pdf", and the root becomes "" and then "/".
    form.sdirr = FolderForListing(StripTrailingDelimiters(folder));
    form.Memo1->clear();
    // The timer fires 100 ms after it starts, while exec() is already running. Timer1Timer then
    // runs the scan inside the modal loop and closes the window.
    form.Timer1->start();
    form.exec();
    // j is 1 only when the scan appended at least one file.
    if (form.j == 1)
        SelectLast(c.ListView1);
    ScrollSelectedIntoView(c.ListView1);
}

void SourceListController::bitb3Click()
{
    const int i = SelectedIndex(c.ListView1);
    if (i >= 0)
        delete c.ListView1->takeTopLevelItem(i);
    // When nothing was selected, i is -1 and this only clears the selection.
    SelectAfterRemove(c.ListView1, i);
    UpdateSourceButtons();
}

void SourceListController::bitb4Click()
{
    c.ListView1->clear();
    UpdateSourceButtons();
}

void SourceListController::SpeedButton2Click()
{
    const QString folder = dialogs::selectFolder(m_owner->window(), QString::fromLatin1(kOutputFolderPrompt));
    if (folder.isEmpty())
        return;
    // The text always ends in exactly one "/", and the cursor goes to position 0 to show the start
    // of the path.
    c.Edit2->setText(OutputFolderText(folder));
    c.Edit2->setCursorPosition(0);
}

void SourceListController::addDropped(const QStringList& paths)
{
    bool select = false;
    for (const QString& path : paths) {
        const QFileInfo info(path);
        if (info.isDir()) {
            // The folder is scanned before select is read, so a folder later in the list is still
            // added after select has become true.
            select = addFolderLevel(path) || select;
        } else if (HasPdfExtension(path)) {
            // As "Add files": the last item is selected even when this one was listed.
            if (!ListViewHasCaption(c.ListView1, path))
                new QTreeWidgetItem(c.ListView1, QStringList{path});
            select = true;
        }
    }
    // Files without a .PDF extension are ignored and do not change the selection.
    if (select)
        SelectLast(c.ListView1);
    UpdateSourceButtons();
    ScrollSelectedIntoView(c.ListView1);
}

} // namespace ff::inputs
