#pragma once
// Page 0, "conversion": the source list, the output folder, the additional
// files and the Convert, "Open output foler" and Close buttons.
#include "app/OptionPage.h"

class QTreeWidget;
class QVBoxLayout;

namespace ff::ui {

class ConversionPage : public OptionPage {
    Q_OBJECT
public:
    // `names` is the window's list of additional-file names, kept in step
    // with ListView2.
    ConversionPage(QStringList& names, QWidget* parent = nullptr);

    void load(const ConversionSettings& s) override;
    void store(ConversionSettings& s) const override;

    // Source list and its buttons.
    QTreeWidget* ListView1 = nullptr;
    QPushButton* bitb1 = nullptr;   // "Add files"
    QPushButton* bitb2 = nullptr;   // "Add Folder"
    QPushButton* BitBtn9 = nullptr; // "Add Folders"
    QPushButton* bitb3 = nullptr;   // "Remove"
    QPushButton* bitb4 = nullptr;   // "Remove All"
    // Output folder.
    QLineEdit* Edit2 = nullptr;
    QToolButton* SpeedButton2 = nullptr;
    // Additional files.
    QCheckBox* CheckBox30 = nullptr;
    QTreeWidget* ListView2 = nullptr;
    QPushButton* Button30 = nullptr; // "Add files"
    QPushButton* Button29 = nullptr; // "Remove"
    QPushButton* Button31 = nullptr; // "Remove all"
    // Outputs carry the viewer's libraries (saved with the Common defaults).
    QCheckBox* CheckBoxCarryRuntime = nullptr;
    // Commands.
    QPushButton* Button1 = nullptr; // "Convert", bound by the window
    QPushButton* Button6 = nullptr; // "Open output foler"
    QPushButton* Button2 = nullptr; // "Close"

    // Rows the page keeps free for further conversion options.
    QVBoxLayout* optionRows() const { return m_optionRows; }

    void Button6Click();

private:
    // The input behaviour (source list, output folder picker, additional
    // files) attaches here.
    void attachInputs();

    QStringList& m_names;
    QVBoxLayout* m_optionRows = nullptr;
};

} // namespace ff::ui
