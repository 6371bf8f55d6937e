#pragma once
// Page 3, "Embedded fonts": font files carried for documents that do not
// embed their fonts.
#include "app/OptionPage.h"

class QPlainTextEdit;
class QTreeWidget;

namespace ff::ui {

class FontsPage : public OptionPage {
    Q_OBJECT
public:
    explicit FontsPage(QWidget* parent = nullptr);

    void load(const ConversionSettings& s) override;
    void store(ConversionSettings& s) const override;
    void applyVisibility() override;

    void CheckBox32Click();

    QCheckBox* CheckBox32 = nullptr; // "Add embedded fonts"
    QWidget* Panel16 = nullptr;
    QTreeWidget* ListViewfont = nullptr;
    QPushButton* Button5 = nullptr;  // "Add files"
    QPushButton* Button17 = nullptr; // "Add folder"
    QPushButton* Button9 = nullptr;  // "Remove"
    QPushButton* Button12 = nullptr; // "Remove all"
    QPlainTextEdit* FontNote = nullptr;

private:
    // The font list's behaviour attaches here.
    void attachInputs();
};

} // namespace ff::ui
