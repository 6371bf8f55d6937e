#pragma once
// Page 1, "Common": how the produced viewer presents the document.
#include "app/OptionPage.h"

class QComboBox;

namespace ff::ui {

class TSpinEdit;

class CommonPage : public OptionPage {
    Q_OBJECT
public:
    explicit CommonPage(QWidget* parent = nullptr);

    void load(const ConversionSettings& s) override;
    void store(ConversionSettings& s) const override;

    QWidget* GroupBox1 = nullptr; // "General Option:"
    QLineEdit* Edit23 = nullptr;
    QCheckBox* CheckBox19 = nullptr;
    QCheckBox* CheckBox2 = nullptr;
    TSpinEdit* SpinEdit2 = nullptr;
    QComboBox* ComboBox3 = nullptr;
    QLineEdit* Edit43 = nullptr;
    QCheckBox* CheckBox24 = nullptr;
    QLineEdit* Edit22 = nullptr;
    QCheckBox* CheckBox3 = nullptr;
    QLineEdit* Edit24 = nullptr;
    QCheckBox* CheckBox26 = nullptr;
    QCheckBox* CheckBox29 = nullptr;
    TSpinEdit* SpinEdit3 = nullptr;
    QCheckBox* CheckBox25 = nullptr; // not shown
    QPushButton* Button15 = nullptr; // "Save as default"
    QPushButton* Button27 = nullptr; // "Load from default"
};

} // namespace ff::ui
