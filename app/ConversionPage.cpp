/*
 * Builds the conversion page. It holds the source list with its add and remove buttons, the output
 * folder field and picker, the additional-files list with its buttons, a column of option rows,
 * and the Convert, Open-output-folder and Close commands. The list and picker behaviour belongs to
 * controllers that attachInputs creates at the end of the constructor, over widgets already built.
 * load refills both lists and the window's name list from the settings and sets the remove
 * buttons' enabled state; store reads the lists back column by column.
 */
#include "app/ConversionPage.h"

#include "app/Controls.h"
#include "inputs/AdditionalFiles.h"
#include "inputs/SourceList.h"
#include "platform/Dialogs.h"
#include "util/UnitCommentfunctions.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cmath>

namespace ff::ui {

// Only a reference to the window's name list is kept, so that list must outlive the page; it is
// also handed to the additional-files controller.
ConversionPage::ConversionPage(QStringList& names, QWidget* parent) : OptionPage(parent), m_names(names)
{
    setObjectName(QStringLiteral("TabSheet1"));
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(8, 8, 8, 8);
    page->setSpacing(6);

    // Source list with its buttons on the right.
    ListView1 = MakeListView(QStringLiteral("ListView1"), {QStringLiteral("File list")}, this);
    // The one column keeps its width of 420 whatever the list's size.
    ListView1->header()->setStretchLastSection(false);
    ListView1->header()->setSectionResizeMode(QHeaderView::Fixed);
    ListView1->header()->setMinimumSectionSize(420);
    ListView1->header()->setMaximumSectionSize(420);
    ListView1->setColumnWidth(0, 420);
    bitb1 = button(QStringLiteral("bitb1"), QStringLiteral("Add files"));
    bitb2 = button(QStringLiteral("bitb2"), QStringLiteral("Add Folder"));
    BitBtn9 = button(QStringLiteral("BitBtn9"), QStringLiteral("Add Folders"));
    bitb3 = button(QStringLiteral("bitb3"), QStringLiteral("Remove"));
    bitb4 = button(QStringLiteral("bitb4"), QStringLiteral("Remove All"));
    // Remove and Remove All start disabled while the list is empty; load recomputes them.
    bitb3->setEnabled(false);
    bitb4->setEnabled(false);
    auto* sourceRow = new QHBoxLayout;
    sourceRow->addWidget(ListView1, 1);
    auto* sourceButtons = new QVBoxLayout;
    for (QPushButton* b : {bitb1, bitb2, BitBtn9, bitb3, bitb4})
        sourceButtons->addWidget(b);
    sourceButtons->addStretch(1);
    sourceRow->addLayout(sourceButtons);
    // A stretch of 3 against 2 for the additional files gives the source list the larger share of
    // extra height.
    page->addLayout(sourceRow, 3);

    // Output folder.
    page->addWidget(label(QStringLiteral("Edit2Caption"), QStringLiteral("Executable output folder:")));
    Edit2 = fileField(QStringLiteral("Edit2"), QString::fromLatin1(initial::kOutputFolderPrompt));
    SpeedButton2 = pickerButton(QStringLiteral("SpeedButton2"));
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(Edit2, 1);
    folderRow->addWidget(SpeedButton2);
    page->addLayout(folderRow);

    // Additional files.
    CheckBox30 = checkBox(QStringLiteral("CheckBox30"),
                          QStringLiteral("Package additional files to output exe, such as music, video or any other "
                                         "linked files."));
    page->addWidget(CheckBox30);
    ListView2 = MakeListView(QStringLiteral("ListView2"),
                             {QStringLiteral("Name"), QStringLiteral("Full Name"), QStringLiteral("Size(KB)")}, this);
    ListView2->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Only the size column's header is right-aligned.
    ListView2->headerItem()->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    Button30 = button(QStringLiteral("Button30"), QStringLiteral("Add files"));
    Button29 = button(QStringLiteral("Button29"), QStringLiteral("Remove"));
    Button31 = button(QStringLiteral("Button31"), QStringLiteral("Remove all"));
    Button29->setEnabled(false);
    Button31->setEnabled(false);
    auto* addRow = new QHBoxLayout;
    addRow->addWidget(ListView2, 1);
    auto* addButtons = new QVBoxLayout;
    for (QPushButton* b : {Button30, Button29, Button31})
        addButtons->addWidget(b);
    addButtons->addStretch(1);
    addRow->addLayout(addButtons);
    page->addLayout(addRow, 2);

    // Further conversion options go into these rows.
    m_optionRows = new QVBoxLayout;
    m_optionRows->setSpacing(4);
    page->addLayout(m_optionRows);
    // Kept with the Common page's defaults.
    CheckBoxCarryRuntime = checkBox(QStringLiteral("CheckBoxCarryRuntime"),
                                    QStringLiteral("Carry the viewer's libraries (runs where Qt 6 and Poppler are not "
                                                   "installed)"));
    // On by default; load replaces it with carryruntime.
    CheckBoxCarryRuntime->setChecked(true);
    m_optionRows->addWidget(CheckBoxCarryRuntime);

    // Commands.
    Button1 = button(QStringLiteral("Button1"), QStringLiteral("Convert"));
    Button6 = button(QStringLiteral("Button6"), QStringLiteral("Open output foler"));
    Button2 = button(QStringLiteral("Button2"), QStringLiteral("Close"));
    // Open output folder starts disabled, and nothing in this file enables it.
    Button6->setEnabled(false);
    auto* commands = new QHBoxLayout;
    commands->addStretch(1);
    for (QPushButton* b : {Button1, Button6, Button2}) {
        b->setMinimumWidth(90);
        commands->addWidget(b);
    }
    page->addLayout(commands);

    connect(Button6, &QPushButton::clicked, this, &ConversionPage::Button6Click);
    // Called last, so that every widget handed to the controllers already exists.
    attachInputs();
}

void ConversionPage::attachInputs()
{
    // The controllers are not kept in members; each one is handed the page as its parent.
    new inputs::SourceListController({ListView1, bitb1, bitb2, BitBtn9, bitb3, bitb4, Edit2, SpeedButton2}, this);
    new inputs::AdditionalFilesController({ListView2, Button30, Button29, Button31}, m_names, this);
}

void ConversionPage::Button6Click()
{
    const QString folder = Edit2->text();
    // Only an existing directory is opened. Any other text, an empty field included, does nothing
    // and shows no message.
    if (QFileInfo(folder).isDir())
        dialogs::shellOpen(window(), folder);
}

void ConversionPage::load(const ConversionSettings& s)
{
    Edit2->setText(s.outputfolder);
    Edit2->setCursorPosition(0);
    ListView1->clear();
    for (const QString& path : s.sourcefiles)
        new QTreeWidgetItem(ListView1, {path});
    CheckBox30->setChecked(s.packageadditionalfiles);
    CheckBoxCarryRuntime->setChecked(s.carryruntime);
    ListView2->clear();
    // m_names is cleared and then refilled with column 0 of each new item, so it stays in step
    // with ListView2 row for row.
    m_names.clear();
    for (const QString& path : s.additionalfiles) {
        QTreeWidgetItem* item = inputs::MakeAdditionalFileItem(path);
        ListView2->addTopLevelItem(item);
        m_names << item->text(0);
    }
    // Remove needs a current item as well as rows; Remove All only needs rows.
    bitb3->setEnabled(ListView1->topLevelItemCount() > 0 && ListView1->currentItem());
    bitb4->setEnabled(ListView1->topLevelItemCount() > 0);
    Button29->setEnabled(ListView2->currentItem() != nullptr);
    Button31->setEnabled(ListView2->topLevelItemCount() > 0);
}

void ConversionPage::store(ConversionSettings& s) const
{
    s.outputfolder = Edit2->text();
    // Column 0 of the source list holds the paths that load put there.
    s.sourcefiles = ListColumn(ListView1, 0);
    s.packageadditionalfiles = CheckBox30->isChecked();
    s.carryruntime = CheckBoxCarryRuntime->isChecked();
    // The additional files are read from column 1, the Full Name column, while m_names holds
    // column 0, the Name column.
    s.additionalfiles = ListColumn(ListView2, 1);
}

} // namespace ff::ui
