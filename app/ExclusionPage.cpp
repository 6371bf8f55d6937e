/*
 * Builds the exclusion page. A pair of radio buttons chooses between letting other programs run
 * and closing listed ones, and a memo of program names is shown only for the second choice. Both
 * radio buttons feed one handler that shows or hides Panel6, and applyVisibility runs it once
 * during construction. load and store move the memo, the choice, the hidden network box and the
 * check interval between the widgets and ConversionSettings, converting the memo's line breaks on
 * the way.
 */
#include "app/ExclusionPage.h"

#include "app/Controls.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace ff::ui {

namespace {
// The memo keeps its lines with CR LF between them, as the settings do.
QString MemoText(const QPlainTextEdit* memo)
{
    // For example, the lines a and b read as "a\nb" from the editor and are stored as "a\r\nb".
    return memo->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
}
void SetMemoText(QPlainTextEdit* memo, QString text)
{
    // Only CR LF pairs are turned back into LF; a lone CR stays in the text.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    memo->setPlainText(text);
}
} // namespace

ExclusionPage::ExclusionPage(QWidget* parent) : OptionPage(parent)
{
    setObjectName(QStringLiteral("TabSheet7"));
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(8, 8, 8, 8);
    page->setSpacing(6);

    RadioButton20 = radioButton(QStringLiteral("RadioButton20"),
                                QStringLiteral("Allow any other applications running when playing PDF."));
    RadioButton18 = radioButton(QStringLiteral("RadioButton18"),
                                QStringLiteral("Close certain applications running when playing PDF. "));
    RadioButton20->setChecked(true);
    page->addWidget(RadioButton20);
    page->addWidget(RadioButton18);

    Panel6 = panel(QStringLiteral("Panel6"));
    {
        auto* v = new QVBoxLayout(Panel6);
        v->setContentsMargins(20, 0, 0, 0);
        v->setSpacing(3);
        Memo5 = new QPlainTextEdit(Panel6);
        Memo5->setObjectName(QStringLiteral("Memo5"));
        SetMemoText(Memo5, QString::fromLatin1(initial::kExcludeApps));
        v->addWidget(Memo5, 1);
        v->addWidget(label(QStringLiteral("Memo5Note1"),
                           QStringLiteral("Each line contain one application file name include \".exe\"."), Panel6));
        v->addWidget(label(QStringLiteral("Memo5Note2"), QStringLiteral("The application names are not case-sensitive."),
                           Panel6));
    }
    // A stretch of 100 against the 1 below gives the panel nearly all spare height. When the panel
    // is hidden, the lone stretch keeps the interval row at the bottom.
    page->addWidget(Panel6, 100);

    auto* checkRow = new QHBoxLayout;
    checkRow->addWidget(
        label(QStringLiteral("SpinEdit1Caption"), QStringLiteral("Monitor exclusion applications running every ")));
    SpinEdit1 = new TSpinEdit(range::kChecktimesMin, range::kChecktimesMax, 5, this);
    SpinEdit1->setObjectName(QStringLiteral("SpinEdit1"));
    SpinEdit1->setMinimumWidth(60);
    checkRow->addWidget(SpinEdit1);
    checkRow->addWidget(label(QStringLiteral("SpinEdit1Unit"), QStringLiteral("seconds.")));
    checkRow->addStretch(1);
    page->addStretch(1);
    page->addLayout(checkRow);

    CheckBox22 = checkBox(QStringLiteral("CheckBox22"), QStringLiteral("Disable network when playing PDF"));
    // Kept hidden, but load and store still carry disablenetwork through it.
    CheckBox22->setVisible(false);

    Button7 = button(QStringLiteral("Button7"), QStringLiteral("Save as default"));
    Button8 = button(QStringLiteral("Button8"), QStringLiteral("Load from default"));
    auto* defaults = new QHBoxLayout;
    defaults->addStretch(1);
    defaults->addWidget(Button7);
    defaults->addWidget(Button8);
    page->addLayout(defaults);

    for (QRadioButton* r : {RadioButton20, RadioButton18})
        connect(r, &QRadioButton::toggled, this, [this](bool on) {
            // Acting only on the button that turns on means one call per switch rather than one
            // per button.
            if (on)
                RadioButton20Click();
        });
    applyVisibility();
}

void ExclusionPage::RadioButton20Click() { Panel6->setVisible(RadioButton18->isChecked()); }

void ExclusionPage::applyVisibility() { RadioButton20Click(); }

void ExclusionPage::load(const ConversionSettings& s)
{
    SetMemoText(Memo5, s.excludeapps);
    (s.allowapprun ? RadioButton18 : RadioButton20)->setChecked(true);
    CheckBox22->setChecked(s.disablenetwork);
    SpinEdit1->setValue(ClampSpin(s.checktimes, range::kChecktimesMin, range::kChecktimesMax));
}

void ExclusionPage::store(ConversionSettings& s) const
{
    s.excludeapps = MemoText(Memo5);
    s.allowapprun = RadioButton18->isChecked();
    s.disablenetwork = CheckBox22->isChecked();
    s.checktimes = SpinEdit1->currentValue();
}

} // namespace ff::ui
