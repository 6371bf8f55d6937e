/*
 * Builds the Logo page: an icon file row and two image panels of the same shape, one for before
 * and one for after the document. Each block stays hidden while its checkbox is unticked.
 * imagePanel creates one panel's controls into an ImageControls record, and the public members are
 * then pointed at that record. This lets loadImage, storeImage and the previews treat both panels
 * alike. The constructor builds everything, wires the toggles, applies visibility once and only
 * then attaches the pickers and previews, which capture the finished controls.
 */
#include "app/LogoPage.h"

#include "app/Controls.h"
#include "inputs/ImagePickers.h"
#include "inputs/SplashPreview.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace ff::ui {

LogoPage::LogoPage(QWidget* parent) : OptionPage(parent)
{
    setObjectName(QStringLiteral("TabSheet3"));
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(8, 8, 8, 8);
    page->setSpacing(4);

    CheckBox8 = checkBox(QStringLiteral("CheckBox8"), QStringLiteral("Assign output file Icon:"));
    page->addWidget(CheckBox8);
    // Panel3 holds the icon row and is what CheckBox8Click shows and hides.
    Panel3 = panel(QStringLiteral("Panel3"));
    {
        auto* row = new QHBoxLayout(Panel3);
        row->setContentsMargins(20, 0, 0, 4);
        row->addWidget(label(QStringLiteral("Edit6Caption"), QStringLiteral("Icon source file:"), Panel3));
        // The field is read-only and starts out showing the prompt text; only the picker attached
        // in attachInputs changes it.
        Edit6 = fileField(QStringLiteral("Edit6"), QString::fromLatin1(initial::kIconPrompt), Panel3);
        row->addWidget(Edit6, 1);
        SpeedButton5 = pickerButton(QStringLiteral("SpeedButton5"), Panel3);
        row->addWidget(SpeedButton5);
    }
    page->addWidget(Panel3);

    CheckBox6 = checkBox(QStringLiteral("CheckBox6"), QStringLiteral("Display image before playing PDF: "));
    page->addWidget(CheckBox6);
    // imagePanel reads the names by position: file field, auto-close radio, seconds edit, up-down,
    // click-close radio, appear, disappear, preview button, picker. A reordered list would give
    // controls the wrong object names.
    Panel2 = imagePanel(QStringLiteral("Panel2"),
                        {QStringLiteral("Edit3"), QStringLiteral("RadioButton1"), QStringLiteral("Edit5"),
                         QStringLiteral("UpDown1"), QStringLiteral("RadioButton2"), QStringLiteral("CheckBox4"),
                         QStringLiteral("CheckBox5"), QStringLiteral("Button21"), QStringLiteral("SpeedButton3")},
                        QString::fromLatin1(initial::kStartImagePrompt), m_before, SpeedButton3, Button21);
    page->addWidget(Panel2);
    // These aliases must come after imagePanel, because m_before holds null pointers until it has
    // filled the record.
    Edit3 = m_before.file;
    RadioButton1 = m_before.autoClose;
    Edit5 = m_before.seconds;
    UpDown1 = m_before.upDown;
    RadioButton2 = m_before.clickClose;
    CheckBox4 = m_before.appear;
    CheckBox5 = m_before.disappear;

    CheckBox7 = checkBox(QStringLiteral("CheckBox7"), QStringLiteral("Display image after playing PDF: "));
    page->addWidget(CheckBox7);
    Panel4 = imagePanel(QStringLiteral("Panel4"),
                        {QStringLiteral("Edit7"), QStringLiteral("RadioButton3"), QStringLiteral("Edit8"),
                         QStringLiteral("UpDown2"), QStringLiteral("RadioButton4"), QStringLiteral("CheckBox9"),
                         QStringLiteral("CheckBox10"), QStringLiteral("Button13"), QStringLiteral("SpeedButton6")},
                        QString::fromLatin1(initial::kEndImagePrompt), m_after, SpeedButton6, Button13);
    page->addWidget(Panel4);
    Edit7 = m_after.file;
    RadioButton3 = m_after.autoClose;
    Edit8 = m_after.seconds;
    UpDown2 = m_after.upDown;
    RadioButton4 = m_after.clickClose;
    CheckBox9 = m_after.appear;
    CheckBox10 = m_after.disappear;
    page->addStretch(1);

    Button19 = button(QStringLiteral("Button19"), QStringLiteral("Save as default"));
    Button20 = button(QStringLiteral("Button20"), QStringLiteral("Load from default"));
    auto* defaults = new QHBoxLayout;
    defaults->addStretch(1);
    defaults->addWidget(Button19);
    defaults->addWidget(Button20);
    page->addLayout(defaults);

    // toggled fires only when the state changes, so load's setChecked calls show or hide panels
    // the way a click would.
    connect(CheckBox8, &QCheckBox::toggled, this, &LogoPage::CheckBox8Click);
    connect(CheckBox6, &QCheckBox::toggled, this, &LogoPage::CheckBox6Click);
    connect(CheckBox7, &QCheckBox::toggled, this, &LogoPage::CheckBox7Click);
    // Checkboxes start unticked and no toggled signal fires for that, so without this call all
    // three panels would start visible.
    applyVisibility();
    // Runs last because the connections need SpeedButton3/6, Button21/13 and the edits to exist
    // already.
    attachInputs();
}

// picker and preview are references so the caller's own members receive the new buttons. In the
// grid, row 0 is the file row spanning three columns. Rows 1 and 2 hold the closing choice in
// column 0 and the fades in column 1. The preview button spans both rows in column 2.
QWidget* LogoPage::imagePanel(const QString& name, const QStringList& n, const QString& prompt, ImageControls& c,
                              QToolButton*& picker, QPushButton*& preview)
{
    QWidget* p = panel(name);
    auto* grid = new QGridLayout(p);
    grid->setContentsMargins(20, 0, 0, 6);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(3);

    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(label(n[0] + QStringLiteral("Caption"), QStringLiteral("Image source file:"), p));
    c.file = fileField(n[0], prompt, p);
    fileRow->addWidget(c.file, 1);
    picker = pickerButton(n[8], p);
    fileRow->addWidget(picker);
    grid->addLayout(fileRow, 0, 0, 1, 3);

    c.autoClose = radioButton(n[1], QStringLiteral("Auto close after"), p);
    // Both radio buttons share the parent p, so Qt makes them mutually exclusive within this panel
    // only; the before and after panels choose independently. Auto close is the starting choice.
    c.autoClose->setChecked(true);
    auto* secondsRow = new QHBoxLayout;
    secondsRow->setSpacing(2);
    secondsRow->addWidget(c.autoClose);
    c.seconds = edit(n[2], QString(), p);
    c.seconds->setFixedWidth(52);
    secondsRow->addWidget(c.seconds);
    // The seconds are loaded and stored through this up-down's field(), not through the edit's
    // text.
    c.upDown = new TUpDown(c.seconds, 1, 32767, 3, p);
    c.upDown->setObjectName(n[3]);
    secondsRow->addWidget(c.upDown);
    secondsRow->addSpacing(4);
    secondsRow->addWidget(label(n[2] + QStringLiteral("Unit"), QStringLiteral("Sec."), p));
    secondsRow->addStretch(1);
    grid->addLayout(secondsRow, 1, 0);
    c.clickClose = radioButton(n[4], QStringLiteral("Not close until mouse click"), p);
    grid->addWidget(c.clickClose, 2, 0);

    c.appear = checkBox(n[5], QStringLiteral("Transparent appear"), p);
    c.disappear = checkBox(n[6], QStringLiteral("Transparent disappear"), p);
    grid->addWidget(c.appear, 1, 1);
    grid->addWidget(c.disappear, 2, 1);
    preview = button(n[7], QStringLiteral("Preview"), p);
    grid->addWidget(preview, 1, 2, 2, 1, Qt::AlignRight | Qt::AlignVCenter);
    // Only the first two columns stretch, equally, so the preview column keeps its natural width.
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    return p;
}

// The pickers write their result into the given field. m_previewClock is read on each click, so
// setPreviewClock may be called at any time after construction.
void LogoPage::attachInputs()
{
    connect(SpeedButton5, &QToolButton::clicked, this, [this] { inputs::PickIcon(window(), Edit6); });
    connect(SpeedButton3, &QToolButton::clicked, this, [this] { inputs::PickPicture(window(), Edit3); });
    connect(SpeedButton6, &QToolButton::clicked, this, [this] { inputs::PickPicture(window(), Edit7); });
    auto preview = [this](inputs::PictureRole role, const ImageControls& c) {
        // The request is taken from the controls at click time, with the seconds passed as the
        // edit's raw text.
        const inputs::PreviewRequest request{role, c.file->text(), c.autoClose->isChecked(), c.seconds->text(),
                                             c.appear->isChecked(), c.disappear->isChecked()};
        inputs::RunPreview(window(), request, m_previewClock);
    };
    // Each connection holds its own copy of the preview lambda; both copies refer to this page
    // through the captured pointer.
    connect(Button21, &QPushButton::clicked, this, [this, preview] { preview(inputs::PictureRole::Before, m_before); });
    connect(Button13, &QPushButton::clicked, this, [this, preview] { preview(inputs::PictureRole::After, m_after); });
}

void LogoPage::CheckBox8Click() { Panel3->setVisible(CheckBox8->isChecked()); }
void LogoPage::CheckBox6Click() { Panel2->setVisible(CheckBox6->isChecked()); }
void LogoPage::CheckBox7Click() { Panel4->setVisible(CheckBox7->isChecked()); }

// Syncs the panels with states set without a toggled signal, such as the initial unticked ones.
void LogoPage::applyVisibility()
{
    CheckBox8Click();
    CheckBox6Click();
    CheckBox7Click();
}

void LogoPage::loadImage(const ImageDetails& d, const ImageControls& c)
{
    c.file->setText(d.imagefile);
    // Moving the cursor to the start keeps the beginning of a long path in view.
    c.file->setCursorPosition(0);
    c.appear->setChecked(d.transparentapperar);
    c.disappear->setChecked(d.transparentdisapperar);
    // Only one radio button is checked; the exclusive group unchecks the other one. The seconds
    // are loaded even when click-close is chosen.
    c.upDown->setField(d.Autocloseafter);
    (d.notAutocloseafter ? c.clickClose : c.autoClose)->setChecked(true);
}

// Only clickClose is read for the closing choice, since autoClose is always its opposite. The
// seconds are stored whatever the choice.
void LogoPage::storeImage(ImageDetails& d, const ImageControls& c)
{
    d.imagefile = c.file->text();
    d.transparentapperar = c.appear->isChecked();
    d.transparentdisapperar = c.disappear->isChecked();
    d.Autocloseafter = c.upDown->field();
    d.notAutocloseafter = c.clickClose->isChecked();
}

// Each checkbox is set before its panel's values; if the state changes, the toggled handler
// updates visibility at once.
void LogoPage::load(const ConversionSettings& s)
{
    CheckBox8->setChecked(s.useicon);
    Edit6->setText(s.iconfile);
    Edit6->setCursorPosition(0);
    CheckBox6->setChecked(s.showimagebefore);
    loadImage(s.showimagebeforedetails, m_before);
    CheckBox7->setChecked(s.showimageafter);
    loadImage(s.showimageafterdetails, m_after);
}

// Reads the controls as they stand, including hidden panels, so a hidden panel's values are still
// written.
void LogoPage::store(ConversionSettings& s) const
{
    s.useicon = CheckBox8->isChecked();
    s.iconfile = Edit6->text();
    s.showimagebefore = CheckBox6->isChecked();
    storeImage(s.showimagebeforedetails, m_before);
    s.showimageafter = CheckBox7->isChecked();
    storeImage(s.showimageafterdetails, m_after);
}

} // namespace ff::ui
