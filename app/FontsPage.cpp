/*
 * Builds the embedded-fonts page: a check box that shows or hides a panel holding the font file
 * list and its buttons, plus a fixed read-only note. A FontListController attached after
 * construction drives the list buttons. load and store move the check state and the list's paths
 * to and from ConversionSettings.
 */
#include "app/FontsPage.h"

#include "app/Controls.h"
#include "inputs/FontList.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace ff::ui {

FontsPage::FontsPage(QWidget* parent) : OptionPage(parent)
{
    setObjectName(QStringLiteral("TabSheet4"));
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(8, 8, 8, 8);

    CheckBox32 = checkBox(QStringLiteral("CheckBox32"), QStringLiteral("Add embedded fonts"));
    page->addWidget(CheckBox32);

    Panel16 = panel(QStringLiteral("Panel16"));
    auto* row = new QHBoxLayout(Panel16);
    row->setContentsMargins(0, 0, 0, 0);
    ListViewfont = MakeListView(QStringLiteral("ListViewfont"), {QStringLiteral("Font file")}, Panel16);
    ListViewfont->setColumnWidth(0, 400);
    row->addWidget(ListViewfont, 1);
    auto* buttons = new QVBoxLayout;
    Button5 = button(QStringLiteral("Button5"), QStringLiteral("Add files"), Panel16);
    Button17 = button(QStringLiteral("Button17"), QStringLiteral("Add folder"), Panel16);
    Button9 = button(QStringLiteral("Button9"), QStringLiteral("Remove"), Panel16);
    Button12 = button(QStringLiteral("Button12"), QStringLiteral("Remove all"), Panel16);
    for (QPushButton* b : {Button5, Button17, Button9, Button12})
        buttons->addWidget(b);
    buttons->addStretch(1);
    row->addLayout(buttons);
    // A stretch of 100 gives the list panel the spare height while it is shown.
    page->addWidget(Panel16, 100);
    // Keeps the note at the bottom while the list is hidden.
    page->addStretch(1);

    FontNote = new QPlainTextEdit(this);
    FontNote->setObjectName(QStringLiteral("FontNote"));
    FontNote->setPlainText(QStringLiteral("If your PDF has some special fonts and not be embedded in PDF,  \n"
                                          "your  PDF fonts will not display correctly if your end user does not has "
                                          "these fonts in the system.\n"
                                          "In this case,  you can embeded these special fonts to avoid it."));
    FontNote->setReadOnly(true);
    // Disabled as well as read-only, so the note takes no focus and is drawn greyed.
    FontNote->setEnabled(false);
    FontNote->setFixedHeight(72);
    page->addWidget(FontNote);

    connect(CheckBox32, &QCheckBox::toggled, this, &FontsPage::CheckBox32Click);
    // Run once here so that the panel's visibility matches the check box's starting state before
    // any toggle.
    applyVisibility();
    attachInputs();
}

void FontsPage::attachInputs()
{
    new inputs::FontListController({ListViewfont, Button5, Button17, Button9, Button12}, this);
}

void FontsPage::CheckBox32Click() { Panel16->setVisible(CheckBox32->isChecked()); }

void FontsPage::applyVisibility() { CheckBox32Click(); }

void FontsPage::load(const ConversionSettings& s)
{
    // setChecked fires toggled only when the state changes, which is exactly when Panel16 needs
    // updating.
    CheckBox32->setChecked(s.embedfonts);
    // The list is cleared first, so load replaces the current font files rather than adding to
    // them.
    ListViewfont->clear();
    for (const QString& path : s.fontfiles)
        new QTreeWidgetItem(ListViewfont, {path});
}

void FontsPage::store(ConversionSettings& s) const
{
    s.embedfonts = CheckBox32->isChecked();
    // Each row's column 0, read top to bottom, becomes fontfiles.
    s.fontfiles = ListColumn(ListViewfont, 0);
}

} // namespace ff::ui
