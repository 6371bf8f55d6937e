/*
 * Runs the font list and its four buttons: add one file through a dialog, add the font files of
 * one folder level, remove the selected row, and clear the list. Each row's caption is a full
 * path, and a path already shown is never added again. UpdateFontButtons enables Button12 whenever
 * rows exist, and Button9 only when a row is also selected. It runs on selection changes, row
 * insertions and removals, and after any reset that had or left rows. Drops accept folders, read
 * one level deep, and files that have a font extension.
 */
#include "inputs/FontList.h"

#include "inputs/FolderScan.h"
#include "inputs/InputRules.h"
#include "inputs/ListCaptions.h"
#include "inputs/ListViewTools.h"
#include "platform/Dialogs.h"

#include <QAbstractButton>
#include <QFileInfo>
#include <QTreeWidget>

namespace ff::inputs {

namespace {
const char kFontFilter[] = "Font files|*.otf;*.ttf;*.ttc";
const char kFontFolderPrompt[] = "Please select font files folder";
} // namespace

FontListController::FontListController(const FontListControls& controls, QWidget* owner)
    : QObject(controls.ListViewfont), c(controls), m_owner(owner)
{
    connect(c.Button5, &QAbstractButton::clicked, this, &FontListController::Button5Click);
    connect(c.Button17, &QAbstractButton::clicked, this, &FontListController::Button17Click);
    connect(c.Button9, &QAbstractButton::clicked, this, &FontListController::Button9Click);
    connect(c.Button12, &QAbstractButton::clicked, this, &FontListController::Button12Click);

    // ListViewfontChange: a change of an item, the selection included. Emptying
    // a list that was already empty changes no item.
    QAbstractItemModel* model = c.ListViewfont->model();
    connect(c.ListViewfont, &QTreeWidget::itemSelectionChanged, this, &FontListController::UpdateFontButtons);
    connect(model, &QAbstractItemModel::rowsInserted, this, &FontListController::UpdateFontButtons);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &FontListController::UpdateFontButtons);
    // By the time modelReset fires, the rows are gone, so whether the list had items must be
    // recorded here, before the reset.
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this,
            [this] { m_hadItems = c.ListViewfont->topLevelItemCount() > 0; });
    connect(model, &QAbstractItemModel::modelReset, this, [this] {
        if (m_hadItems || c.ListViewfont->topLevelItemCount() > 0)
            UpdateFontButtons();
    });

    DetachOnTeardown(this, c.ListViewfont, {c.Button5, c.Button17, c.Button9, c.Button12});

    new ListDropAndDelete(
        c.ListViewfont, [this](const QStringList& paths) { addDropped(paths); },
        [this] {
            // The delete key removes a row only when one is selected.
            if (SelectedIndex(c.ListViewfont) >= 0)
                Button9Click();
        });
}

void FontListController::UpdateFontButtons()
{
    const bool any = c.ListViewfont->topLevelItemCount() > 0;
    c.Button12->setEnabled(any);
    c.Button9->setEnabled(any && SelectedIndex(c.ListViewfont) >= 0);
}

void FontListController::Button5Click()
{
    const QString file = dialogs::openFile(m_owner->window(), QString(), QString::fromLatin1(kFontFilter));
    if (file.isEmpty())
        return;
    // Picking a file that is already listed adds nothing, but the last row is still selected.
    if (!ListViewHasCaption(c.ListViewfont, file))
        new QTreeWidgetItem(c.ListViewfont, QStringList{file});
    SelectLast(c.ListViewfont);
    UpdateFontButtons();
    ScrollSelectedIntoView(c.ListViewfont);
}

bool FontListController::addFolderLevel(const QString& folder)
{
    QTreeWidget* list = c.ListViewfont;
    // The count becomes a yes/no answer, and Button17Click moves the selection only when at least
    // one font was appended.
    return AddFolderLevel(
               folder, IsListableFont, [list](const QString& p) { return ListViewHasCaption(list, p); },
               [list](const QString& p) { new QTreeWidgetItem(list, QStringList{p}); }) > 0;
}

void FontListController::Button17Click()
{
    const QString folder = dialogs::selectFolder(m_owner->window(), QString::fromLatin1(kFontFolderPrompt));
    if (folder.isEmpty())
        return;
    if (addFolderLevel(folder))
        SelectLast(c.ListViewfont);
    // This scroll runs even when nothing was added, so an existing selection is brought into view.
    ScrollSelectedIntoView(c.ListViewfont);
}

void FontListController::Button9Click()
{
    const int i = SelectedIndex(c.ListViewfont);
    if (i >= 0)
        delete c.ListViewfont->takeTopLevelItem(i);
    SelectAfterRemove(c.ListViewfont, i);
    UpdateFontButtons();
}

void FontListController::Button12Click()
{
    c.ListViewfont->clear();
    // Called directly because clearing a list that was already empty makes the reset handler skip
    // the update.
    UpdateFontButtons();
}

void FontListController::addDropped(const QStringList& paths)
{
    bool select = false;
    for (const QString& path : paths) {
        if (QFileInfo(path).isDir()) {
            // The call comes before `select` so that every dropped folder is scanned, even after
            // an earlier one has added fonts.
            select = addFolderLevel(path) || select;
        } else if (HasFontExtension(path)) {
            if (!ListViewHasCaption(c.ListViewfont, path))
                new QTreeWidgetItem(c.ListViewfont, QStringList{path});
            // This is set even for a font that is already listed, so dropping only duplicates
            // still selects the last row.
            select = true;
        }
    }
    if (select)
        SelectLast(c.ListViewfont);
    UpdateFontButtons();
    ScrollSelectedIntoView(c.ListViewfont);
}

} // namespace ff::inputs
