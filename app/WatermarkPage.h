#pragma once
// Page 4, "Watermark": none, a text or an image drawn over the document,
// with an optional link.
#include "app/OptionPage.h"

#include <memory>

class QComboBox;

namespace ff::inputs {
class WatermarkFontDialog;
}

namespace ff::ui {

class TUpDown;

class WatermarkPage : public OptionPage {
    Q_OBJECT
public:
    explicit WatermarkPage(QWidget* parent = nullptr);
    ~WatermarkPage() override;

    void load(const ConversionSettings& s) override;
    void store(ConversionSettings& s) const override;
    void applyVisibility() override;

    // The click handler the three kinds share.
    void RadioButton16Click();
    // 0 none, 1 text, 2 image.
    int32_t waterType() const;

    // The text box shows the watermark as it will look: its font with the
    // text colour, on its background colour.
    void setWaterFont(const FontRecord& font);
    const FontRecord& waterFont() const { return m_waterfont; }
    void setWaterColour(int32_t colour);
    int32_t waterColour() const { return m_watercolor; }

    QRadioButton* RadioButton16 = nullptr; // "No watermark"
    QRadioButton* RadioButton14 = nullptr; // "Text string waterwark"
    QRadioButton* RadioButton15 = nullptr; // "Image watermark"

    // Text options.
    QWidget* Panel10 = nullptr;
    QWidget* Panel12 = nullptr;
    QLineEdit* Edit32 = nullptr;
    QPushButton* BitBtn6 = nullptr; // "Select Font"
    QPushButton* BitBtn8 = nullptr; // "Font color"
    QPushButton* BitBtn7 = nullptr; // "Background color"
    QCheckBox* CheckBox28 = nullptr;
    QRadioButton* RadioButton21 = nullptr; // "Custom position"
    QLineEdit* Edit33 = nullptr;
    TUpDown* UpDown10 = nullptr;
    QLineEdit* Edit34 = nullptr;
    TUpDown* UpDown11 = nullptr;
    QRadioButton* RadioButton22 = nullptr; // "Relative position"
    QComboBox* ComboBox1 = nullptr;
    QComboBox* ComboBox2 = nullptr;
    QRadioButton* RadioButton23 = nullptr; // "Random position"
    // Not shown.
    QCheckBox* CheckBox37 = nullptr;
    QLineEdit* Edit35 = nullptr;
    TUpDown* UpDown12 = nullptr;
    QLineEdit* Edit36 = nullptr;
    TUpDown* UpDown13 = nullptr;

    // Image options.
    QWidget* Panel11 = nullptr;
    QLineEdit* Edit37 = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QLabel* Label60 = nullptr; // "Width: 0"
    QLabel* Label61 = nullptr; // "Height:  0"
    QLineEdit* Edit38 = nullptr;
    TUpDown* UpDown14 = nullptr;
    QLineEdit* Edit39 = nullptr;
    TUpDown* UpDown15 = nullptr;

    // Link.
    QLabel* Label63 = nullptr;
    QLineEdit* Edit31 = nullptr;

    QPushButton* Button10 = nullptr; // "Save as default"
    QPushButton* Button11 = nullptr; // "Load from default"

private:
    // A number edit with its up-down button after a caption.
    TUpDown* numberField(QLayout* row, QWidget* parent, const QString& caption, const QString& editName,
                         const QString& upDownName, QLineEdit*& edit, int32_t min, int32_t max, int32_t initial);
    // The watermark image picker and the font and colour dialogs attach here.
    void attachInputs();

    FontRecord m_waterfont;
    // "Select Font" remembers its last choice for the window's lifetime.
    std::unique_ptr<inputs::WatermarkFontDialog> m_fontDialog;
    int32_t m_watercolor = initial::kWaterColour;
};

} // namespace ff::ui
