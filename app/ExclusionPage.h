#pragma once
// Page 5, "Exclusion applications": programs the viewer closes while it runs.
#include "app/OptionPage.h"

class QPlainTextEdit;

namespace ff::ui {

class TSpinEdit;

class ExclusionPage : public OptionPage {
    Q_OBJECT
public:
    explicit ExclusionPage(QWidget* parent = nullptr);

    void load(const ConversionSettings& s) override;
    void store(ConversionSettings& s) const override;
    void applyVisibility() override;

    // The click handler both choices share.
    void RadioButton20Click();

    QRadioButton* RadioButton20 = nullptr; // allow any other applications
    QRadioButton* RadioButton18 = nullptr; // close certain applications
    QWidget* Panel6 = nullptr;
    QPlainTextEdit* Memo5 = nullptr;
    TSpinEdit* SpinEdit1 = nullptr;
    QCheckBox* CheckBox22 = nullptr; // not shown
    QPushButton* Button7 = nullptr;  // "Save as default"
    QPushButton* Button8 = nullptr;  // "Load from default"
};

} // namespace ff::ui
