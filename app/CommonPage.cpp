/*
 * Builds the "General Option:" group of the Common page and moves its values between the widgets
 * and a ConversionSettings. The constructor lays out rows of captions, edits, check boxes, two
 * TSpinEdit boxes and an open-mode combo, each given an object name and a starting value. load
 * then overwrites each of those values from the settings and store writes them back field by
 * field, so the two methods must list the same controls. The Save and Load default buttons are
 * only created here, and nothing in this file connects them.
 */
#include "app/CommonPage.h"

#include "app/Controls.h"
#include "util/Maker.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace ff::ui {

CommonPage::CommonPage(QWidget* parent) : OptionPage(parent)
{
    setObjectName(QStringLiteral("TabSheet2"));
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(8, 8, 8, 8);

    auto* group = new QGroupBox(QStringLiteral("General Option:"), this);
    group->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1 = group;
    auto* g = new QVBoxLayout(group);
    g->setSpacing(5);

    auto* titleRow = new QHBoxLayout;
    titleRow->addWidget(label(QStringLiteral("Edit23Caption"), QStringLiteral("Application title:"), group));
    // The starting title comes from initial::kAppTitle; load replaces it with the stored apptitle.
    Edit23 = edit(QStringLiteral("Edit23"), QString::fromLatin1(initial::kAppTitle), group);
    titleRow->addWidget(Edit23, 1);
    CheckBox19 = checkBox(QStringLiteral("CheckBox19"), QStringLiteral("PDF File name"), group);
    CheckBox19->setChecked(true);
    titleRow->addWidget(CheckBox19);
    g->addLayout(titleRow);

    auto* printRow = new QHBoxLayout;
    CheckBox2 = checkBox(QStringLiteral("CheckBox2"), QStringLiteral("Allow print "), group);
    printRow->addWidget(CheckBox2);
    printRow->addSpacing(12);
    printRow->addWidget(label(QStringLiteral("SpinEdit2Caption"), QStringLiteral("Maximum print"), group));
    // Built with the same range constants that load passes to ClampSpin, so the spin's range and
    // the loaded value's check agree; change both together.
    SpinEdit2 = new TSpinEdit(range::kMaximumprintMin, range::kMaximumprintMax, 0, group);
    SpinEdit2->setObjectName(QStringLiteral("SpinEdit2"));
    SpinEdit2->setMinimumWidth(70);
    printRow->addWidget(SpinEdit2);
    printRow->addWidget(
        label(QStringLiteral("SpinEdit2Unit"), QStringLiteral("timers. Leave it blank or 0 for no limitation."), group));
    printRow->addStretch(1);
    g->addLayout(printRow);

    auto* modeRow = new QHBoxLayout;
    modeRow->addWidget(label(QStringLiteral("ComboBox3Caption"), QStringLiteral("PDF open mode"), group));
    ComboBox3 = new QComboBox(group);
    ComboBox3->setObjectName(QStringLiteral("ComboBox3"));
    // The item order is the stored value: store saves currentIndex, so 0 is Actual Size, 1 Fit One
    // Full Page and 2 Fit to Width Scrolling. Inserting or reordering items changes what saved
    // settings mean.
    ComboBox3->addItems({QStringLiteral("Actual Size"), QStringLiteral("Fit One Full Page"),
                         QStringLiteral("Fit to Width Scrolling")});
    ComboBox3->setCurrentIndex(0);
    modeRow->addWidget(ComboBox3);
    modeRow->addStretch(1);
    g->addLayout(modeRow);

    g->addWidget(label(QStringLiteral("Edit43Caption"),
                       QStringLiteral("String text in status bar at bottom of application:"), group));
    Edit43 = edit(QStringLiteral("Edit43"), QString::fromLatin1(maker::kCopyright), group);
    g->addWidget(Edit43);

    CheckBox24 = checkBox(QStringLiteral("CheckBox24"),
                          QStringLiteral("Allow add a navigate button in toolbar , when mouse click , a website will open."),
                          group);
    g->addWidget(CheckBox24);
    // Edit22 and Edit24 both start with maker::kWebsite; load gives each its own stored text.
    Edit22 = edit(QStringLiteral("Edit22"), QString::fromLatin1(maker::kWebsite), group);
    g->addWidget(Edit22);

    CheckBox3 = checkBox(QStringLiteral("CheckBox3"), QStringLiteral("Open website after closing the player window:"), group);
    g->addWidget(CheckBox3);
    Edit24 = edit(QStringLiteral("Edit24"), QString::fromLatin1(maker::kWebsite), group);
    g->addWidget(Edit24);

    CheckBox26 = checkBox(QStringLiteral("CheckBox26"), QStringLiteral("Allow fullscreen, show fullscreen button in toolbar"), group);
    g->addWidget(CheckBox26);
    CheckBox29 = checkBox(QStringLiteral("CheckBox29"), QStringLiteral("Disable press 'Prt Scr' key to copy screen"), group);
    g->addWidget(CheckBox29);

    auto* outlineRow = new QHBoxLayout;
    outlineRow->addWidget(label(QStringLiteral("SpinEdit3Caption"), QStringLiteral("If has outline, the font size is:"), group));
    SpinEdit3 = new TSpinEdit(range::kOutlineMin, range::kOutlineMax, 8, group);
    SpinEdit3->setObjectName(QStringLiteral("SpinEdit3"));
    SpinEdit3->setMinimumWidth(60);
    outlineRow->addWidget(SpinEdit3);
    outlineRow->addStretch(1);
    g->addLayout(outlineRow);

    CheckBox25 = checkBox(QStringLiteral("CheckBox25"), QStringLiteral("Show print button in toolbar."), group);
    // Parented to the group but never put in a layout, and kept hidden. load and store still pass
    // allowshowprintbutton through it, so the setting survives a load and store unchanged.
    CheckBox25->setVisible(false);
    g->addStretch(1);
    page->addWidget(group, 1);

    // Nothing in this file connects these two buttons; they only get their names and captions
    // here.
    Button15 = button(QStringLiteral("Button15"), QStringLiteral("Save as default"));
    Button27 = button(QStringLiteral("Button27"), QStringLiteral("Load from default"));
    auto* defaults = new QHBoxLayout;
    defaults->addStretch(1);
    defaults->addWidget(Button15);
    defaults->addWidget(Button27);
    page->addLayout(defaults);
}

void CommonPage::load(const ConversionSettings& s)
{
    Edit23->setText(s.apptitle);
    CheckBox19->setChecked(s.apptitleadd);
    CheckBox2->setChecked(s.allowprint);
    SpinEdit2->setValue(ClampSpin(s.Maximumprint, range::kMaximumprintMin, range::kMaximumprintMax));
    // ComboIndex is given the item count, three here, so a stored pdfopenmode is judged against
    // the items that exist.
    ComboBox3->setCurrentIndex(ComboIndex(s.pdfopenmode, ComboBox3->count()));
    Edit43->setText(s.statustext);
    CheckBox24->setChecked(s.allowshownavigatebutton);
    Edit22->setText(s.avigatebuttontext);
    CheckBox3->setChecked(s.allowopenwebsite);
    Edit24->setText(s.allowopenwebsitetext);
    CheckBox26->setChecked(s.allowfullscreen);
    CheckBox29->setChecked(s.disableprckey);
    SpinEdit3->setValue(ClampSpin(s.outlinefontsize, range::kOutlineMin, range::kOutlineMax));
    CheckBox25->setChecked(s.allowshowprintbutton);
    // setText leaves the cursor at the end, so a long title, status text or address would show its
    // tail; moving the cursor to 0 shows the start of each.
    for (QLineEdit* e : {Edit23, Edit43, Edit22, Edit24})
        e->setCursorPosition(0);
}

void CommonPage::store(ConversionSettings& s) const
{
    s.apptitle = Edit23->text();
    s.apptitleadd = CheckBox19->isChecked();
    s.allowprint = CheckBox2->isChecked();
    // currentValue parses the spin's text as it stands, so a number that has been typed but not
    // yet committed by Enter or focus loss is stored too.
    s.Maximumprint = SpinEdit2->currentValue();
    s.pdfopenmode = ComboBox3->currentIndex();
    s.statustext = Edit43->text();
    s.allowshownavigatebutton = CheckBox24->isChecked();
    s.avigatebuttontext = Edit22->text();
    s.allowopenwebsite = CheckBox3->isChecked();
    s.allowopenwebsitetext = Edit24->text();
    s.allowfullscreen = CheckBox26->isChecked();
    s.disableprckey = CheckBox29->isChecked();
    s.outlinefontsize = SpinEdit3->currentValue();
    // The hidden CheckBox25 is stored like the rest, keeping whatever value load gave it.
    s.allowshowprintbutton = CheckBox25->isChecked();
}

} // namespace ff::ui
