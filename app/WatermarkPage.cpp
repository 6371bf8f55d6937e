/*
 * Builds and binds the Watermark option page. Three radio buttons choose none, text or image. Only
 * the panel for the chosen kind stays visible, and the link field shows for either real kind. The
 * text edit previews the chosen font, text colour and background colour, which the page keeps in
 * m_waterfont and m_watercolor rather than in widgets. load copies a ConversionSettings into the
 * controls and store reads them back, including a row of controls that are created but kept
 * hidden.
 */
#include "app/WatermarkPage.h"

#include "app/Controls.h"
#include "inputs/ImagePickers.h"
#include "util/Maker.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace ff::ui {

// m_waterfont starts from initial::waterFont(); the font dialog lives as long as the page.
WatermarkPage::WatermarkPage(QWidget* parent)
    : OptionPage(parent), m_waterfont(initial::waterFont()), m_fontDialog(std::make_unique<inputs::WatermarkFontDialog>())
{
    setObjectName(QStringLiteral("TabSheet8"));
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(8, 8, 8, 8);
    page->setSpacing(6);

    auto* kinds = new QHBoxLayout;
    RadioButton16 = radioButton(QStringLiteral("RadioButton16"), QStringLiteral("No watermark"));
    RadioButton14 = radioButton(QStringLiteral("RadioButton14"), QStringLiteral("Text string waterwark"));
    RadioButton15 = radioButton(QStringLiteral("RadioButton15"), QStringLiteral("Image watermark"));
    // No watermark is the starting choice, so the first applyVisibility call below hides both
    // panels.
    RadioButton16->setChecked(true);
    for (QRadioButton* r : {RadioButton16, RadioButton14, RadioButton15})
        kinds->addWidget(r);
    kinds->addStretch(1);
    page->addLayout(kinds);

    // Text options.
    Panel10 = panel(QStringLiteral("Panel10"));
    {
        auto* v = new QVBoxLayout(Panel10);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(4);
        Panel12 = panel(QStringLiteral("Panel12"), Panel10);
        auto* textRow = new QHBoxLayout(Panel12);
        textRow->setContentsMargins(0, 0, 0, 0);
        textRow->addWidget(label(QStringLiteral("Edit32Caption"), QStringLiteral("Watermark text:"), Panel12));
        Edit32 = edit(QStringLiteral("Edit32"), QString::fromLatin1(initial::kWaterText), Panel12);
        textRow->addWidget(Edit32, 1);
        v->addWidget(Panel12);

        auto* styleRow = new QHBoxLayout;
        BitBtn6 = button(QStringLiteral("BitBtn6"), QStringLiteral("Select Font"), Panel10);
        BitBtn8 = button(QStringLiteral("BitBtn8"), QStringLiteral("Font color"), Panel10);
        BitBtn7 = button(QStringLiteral("BitBtn7"), QStringLiteral("Background color"), Panel10);
        for (QPushButton* b : {BitBtn6, BitBtn8, BitBtn7})
            styleRow->addWidget(b);
        CheckBox28 = checkBox(QStringLiteral("CheckBox28"), QStringLiteral("Background transparent"), Panel10);
        styleRow->addSpacing(8);
        styleRow->addWidget(CheckBox28);
        styleRow->addStretch(1);
        v->addLayout(styleRow);

        auto* customRow = new QHBoxLayout;
        RadioButton21 = radioButton(QStringLiteral("RadioButton21"), QStringLiteral("Custom position"), Panel10);
        // Custom position starts checked; the three position buttons share Panel10 as parent,
        // which Qt's auto-exclusive radio buttons use as their group.
        RadioButton21->setChecked(true);
        customRow->addWidget(RadioButton21);
        UpDown10 = numberField(customRow, Panel10, QStringLiteral("Left:"), QStringLiteral("Edit33"),
                               QStringLiteral("UpDown10"), Edit33, 0, 10000, 0);
        UpDown11 = numberField(customRow, Panel10, QStringLiteral("Top:"), QStringLiteral("Edit34"),
                               QStringLiteral("UpDown11"), Edit34, 0, 10000, 0);
        customRow->addStretch(1);
        v->addLayout(customRow);

        auto* relativeRow = new QHBoxLayout;
        RadioButton22 = radioButton(QStringLiteral("RadioButton22"), QStringLiteral("Relative position"), Panel10);
        relativeRow->addWidget(RadioButton22);
        relativeRow->addSpacing(8);
        relativeRow->addWidget(label(QStringLiteral("ComboBox1Caption"), QStringLiteral("Horizontal:"), Panel10));
        ComboBox1 = new QComboBox(Panel10);
        ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
        ComboBox1->addItems({QStringLiteral("Left"), QStringLiteral("Center"), QStringLiteral("Right")});
        relativeRow->addWidget(ComboBox1);
        relativeRow->addSpacing(8);
        relativeRow->addWidget(label(QStringLiteral("ComboBox2Caption"), QStringLiteral("Vertical:"), Panel10));
        ComboBox2 = new QComboBox(Panel10);
        ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
        ComboBox2->addItems({QStringLiteral("Top"), QStringLiteral("Center"), QStringLiteral("Bottom")});
        relativeRow->addWidget(ComboBox2);
        relativeRow->addStretch(1);
        v->addLayout(relativeRow);

        RadioButton23 = radioButton(QStringLiteral("RadioButton23"), QStringLiteral("Random position"), Panel10);
        v->addWidget(RadioButton23);

        // Kept for the option and defaults files; the author does not see them.
        CheckBox37 = checkBox(QStringLiteral("CheckBox37"), QStringLiteral("Watermark will appear every"), Panel10);
        // The TUpDown arguments give these ranges of 1 to 10000, starting at 275 and 28; load and
        // store still carry their values.
        Edit35 = edit(QStringLiteral("Edit35"), QString(), Panel10);
        UpDown12 = new TUpDown(Edit35, 1, 10000, 275, Panel10);
        UpDown12->setObjectName(QStringLiteral("UpDown12"));
        QLabel* after = label(QStringLiteral("Edit35Unit"), QStringLiteral("seconds and disappear after"), Panel10);
        Edit36 = edit(QStringLiteral("Edit36"), QString(), Panel10);
        UpDown13 = new TUpDown(Edit36, 1, 10000, 28, Panel10);
        UpDown13->setObjectName(QStringLiteral("UpDown13"));
        QLabel* seconds = label(QStringLiteral("Edit36Unit"), QStringLiteral("seconds"), Panel10);
        // Hidden one by one because they sit in no layout; an explicitly hidden child stays hidden
        // even when Panel10 is shown.
        for (QWidget* w : std::initializer_list<QWidget*>{CheckBox37, Edit35, UpDown12, after, Edit36, UpDown13, seconds})
            w->setVisible(false);
    }
    page->addWidget(Panel10);

    // Image options.
    Panel11 = panel(QStringLiteral("Panel11"));
    {
        auto* v = new QVBoxLayout(Panel11);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(4);
        auto* fileRow = new QHBoxLayout;
        fileRow->addWidget(label(QStringLiteral("Edit37Caption"), QStringLiteral("Image source file:"), Panel11));
        // Starts with initial::kWaterImagePrompt as its text, which store saves as the image file
        // unless a file replaces it.
        Edit37 = fileField(QStringLiteral("Edit37"), QString::fromLatin1(initial::kWaterImagePrompt), Panel11);
        fileRow->addWidget(Edit37, 1);
        SpeedButton1 = pickerButton(QStringLiteral("SpeedButton1"), Panel11);
        fileRow->addWidget(SpeedButton1);
        v->addLayout(fileRow);

        auto* sizeRow = new QHBoxLayout;
        Label60 = label(QStringLiteral("Label60"), QStringLiteral("Width: 0"), Panel11);
        Label61 = label(QStringLiteral("Label61"), QStringLiteral("Height:  0"), Panel11);
        Label60->setMinimumWidth(110);
        Label61->setMinimumWidth(110);
        sizeRow->addWidget(Label60);
        sizeRow->addWidget(Label61);
        sizeRow->addStretch(1);
        v->addLayout(sizeRow);

        v->addWidget(label(QStringLiteral("Edit38Caption"), QStringLiteral("Image watermark position((pixels):"), Panel11));
        auto* posRow = new QHBoxLayout;
        posRow->addSpacing(20);
        // Image offsets allow up to 32767 pixels, while the text offsets stop at 10000.
        UpDown14 = numberField(posRow, Panel11, QStringLiteral("Left:"), QStringLiteral("Edit38"),
                               QStringLiteral("UpDown14"), Edit38, 0, 32767, 0);
        UpDown15 = numberField(posRow, Panel11, QStringLiteral("Top:"), QStringLiteral("Edit39"),
                               QStringLiteral("UpDown15"), Edit39, 0, 32767, 0);
        posRow->addStretch(1);
        v->addLayout(posRow);
    }
    page->addWidget(Panel11);

    // Link.
    Label63 = label(QStringLiteral("Label63"),
                    QStringLiteral("Nagivate to website when mouse click watermark, if not, please leave it blank:"));
    Label63->setWordWrap(true);
    page->addWidget(Label63);
    // The link starts as maker::kWebsite rather than empty.
    Edit31 = edit(QStringLiteral("Edit31"), QString::fromLatin1(maker::kWebsite));
    page->addWidget(Edit31);
    page->addStretch(1);

    Button10 = button(QStringLiteral("Button10"), QStringLiteral("Save as default"));
    Button11 = button(QStringLiteral("Button11"), QStringLiteral("Load from default"));
    auto* defaults = new QHBoxLayout;
    defaults->addStretch(1);
    defaults->addWidget(Button10);
    defaults->addWidget(Button11);
    page->addLayout(defaults);

    // Applies the starting font and background colour, so the preview matches m_waterfont and
    // m_watercolor from the start.
    setWaterFont(m_waterfont);
    setWaterColour(m_watercolor);
    // Each change toggles two buttons, one off and one on; reacting only to the one turned on
    // updates visibility once per change.
    for (QRadioButton* r : {RadioButton16, RadioButton14, RadioButton15})
        connect(r, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                RadioButton16Click();
        });
    applyVisibility();
    // Connected last, once every widget the handlers touch exists.
    attachInputs();
}

TUpDown* WatermarkPage::numberField(QLayout* row, QWidget* parent, const QString& caption, const QString& editName,
                                    const QString& upDownName, QLineEdit*& e, int32_t min, int32_t max, int32_t initial)
{
    // Precondition: row must really be a QBoxLayout. The cast is unchecked, and every caller here
    // passes a QHBoxLayout.
    auto* box = static_cast<QBoxLayout*>(row);
    box->addSpacing(8);
    // Names follow editName: the caption is editName plus Caption, so Edit33 gets Edit33Caption.
    box->addWidget(label(editName + QStringLiteral("Caption"), caption, parent));
    e = edit(editName, QString(), parent);
    e->setFixedWidth(60);
    box->addWidget(e);
    // The up-down is bound to the edit it follows and starts at initial within min and max; the
    // edit is handed back through e.
    auto* upDown = new TUpDown(e, min, max, initial, parent);
    upDown->setObjectName(upDownName);
    box->addWidget(upDown);
    return upDown;
}

WatermarkPage::~WatermarkPage() = default;

void WatermarkPage::attachInputs()
{
    connect(SpeedButton1, &QToolButton::clicked, this,
            [this] { inputs::PickWatermarkImage(window(), Edit37, Label60, Label61); });
    connect(BitBtn6, &QPushButton::clicked, this, [this] {
        // The dialog edits a copy, so cancelling leaves the current font unchanged; a true result
        // applies the copy and refreshes the preview.
        FontRecord font = m_waterfont;
        if (m_fontDialog->run(window(), font))
            setWaterFont(font);
    });
    connect(BitBtn8, &QPushButton::clicked, this, [this] {
        // Font colour is part of the FontRecord, so it goes through setWaterFont and sets the
        // preview's text colour.
        FontRecord font = m_waterfont;
        if (inputs::PickColour(window(), font.colour))
            setWaterFont(font);
    });
    connect(BitBtn7, &QPushButton::clicked, this, [this] {
        // The background colour is kept apart from the font and becomes the edit's base colour.
        int32_t colour = m_watercolor;
        if (inputs::PickColour(window(), colour))
            setWaterColour(colour);
    });
}

// Text is tested before image; with neither checked the result is 0, even if no button is checked
// at all.
int32_t WatermarkPage::waterType() const
{
    if (RadioButton14->isChecked())
        return 1;
    if (RadioButton15->isChecked())
        return 2;
    return 0;
}

void WatermarkPage::RadioButton16Click()
{
    const int32_t type = waterType();
    // Example: type 2 shows Panel11 and the link and hides Panel10, while type 0 hides both panels
    // and the link.
    Panel10->setVisible(type == 1);
    Panel11->setVisible(type == 2);
    Label63->setVisible(type != 0);
    Edit31->setVisible(type != 0);
}

void WatermarkPage::applyVisibility() { RadioButton16Click(); }

void WatermarkPage::setWaterFont(const FontRecord& font)
{
    m_waterfont = font;
    Edit32->setFont(ToQFont(font));
    // Starts from the current palette so the Base colour set by setWaterColour survives;
    // setWaterColour keeps Text the same way.
    QPalette p = Edit32->palette();
    p.setColor(QPalette::Text, ToQColor(font.colour));
    Edit32->setPalette(p);
}

void WatermarkPage::setWaterColour(int32_t colour)
{
    m_watercolor = colour;
    QPalette p = Edit32->palette();
    p.setColor(QPalette::Base, ToQColor(colour));
    Edit32->setPalette(p);
}

void WatermarkPage::load(const ConversionSettings& s)
{
    QRadioButton* kinds[] = {RadioButton16, RadioButton14, RadioButton15};
    // An out-of-range watertype leaves the current choice as it is; checking a different button
    // fires toggled, which updates visibility.
    if (s.watertype >= 0 && s.watertype <= 2)
        kinds[s.watertype]->setChecked(true);
    Edit32->setText(s.watertext);
    // Cursor at 0 shows the start of long text rather than its end.
    Edit32->setCursorPosition(0);
    setWaterFont(s.waterfont);
    setWaterColour(s.watercolor);
    CheckBox28->setChecked(s.waterbacktransparent);
    QRadioButton* places[] = {RadioButton21, RadioButton22, RadioButton23};
    // Same rule for the position: 0 custom, 1 relative, 2 random, and anything else leaves the
    // current button.
    if (s.waterstringlocation >= 0 && s.waterstringlocation <= 2)
        places[s.waterstringlocation]->setChecked(true);
    UpDown10->setField(s.waterleft1);
    UpDown11->setField(s.watertop1);
    // The stored index passes through ComboIndex with the item count before it reaches the combo
    // box.
    ComboBox1->setCurrentIndex(ComboIndex(s.waterstringlocationher, ComboBox1->count()));
    ComboBox2->setCurrentIndex(ComboIndex(s.waterstringlocationver, ComboBox2->count()));
    Edit37->setText(s.waterimagefile);
    Edit37->setCursorPosition(0);
    UpDown14->setField(s.waterleft2);
    UpDown15->setField(s.watertop2);
    Edit31->setText(s.waterweb);
    Edit31->setCursorPosition(0);
    // The hidden controls load too, so their values survive a load and store round trip.
    CheckBox37->setChecked(s.waterappearcycle);
    UpDown12->setField(s.waterwidth1);
    UpDown13->setField(s.waterheight1);
}

void WatermarkPage::store(ConversionSettings& s) const
{
    s.watertype = waterType();
    s.watertext = Edit32->text();
    s.waterfont = m_waterfont;
    s.watercolor = m_watercolor;
    s.waterbacktransparent = CheckBox28->isChecked();
    // Relative is tested before random; when neither is checked, 0 for custom is stored.
    s.waterstringlocation = RadioButton22->isChecked() ? 1 : RadioButton23->isChecked() ? 2 : 0;
    s.waterleft1 = UpDown10->field();
    s.watertop1 = UpDown11->field();
    // Raw indexes are stored, which is -1 if a box has no current item.
    s.waterstringlocationher = ComboBox1->currentIndex();
    s.waterstringlocationver = ComboBox2->currentIndex();
    s.waterimagefile = Edit37->text();
    s.waterleft2 = UpDown14->field();
    s.watertop2 = UpDown15->field();
    s.waterweb = Edit31->text();
    s.waterappearcycle = CheckBox37->isChecked();
    s.waterwidth1 = UpDown12->field();
    s.waterheight1 = UpDown13->field();
}

} // namespace ff::ui
