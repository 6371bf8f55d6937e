#pragma once
// Page 2, "Logo": the output's icon and the images shown before and after the
// document.
#include "app/OptionPage.h"

namespace ff {
class SplashClock;
}

namespace ff::ui {

class TUpDown;

class LogoPage : public OptionPage {
    Q_OBJECT
public:
    explicit LogoPage(QWidget* parent = nullptr);

    void load(const ConversionSettings& s) override;
    void store(ConversionSettings& s) const override;
    void applyVisibility() override;

    // Click handlers of the three toggles.
    void CheckBox8Click();
    void CheckBox6Click();
    void CheckBox7Click();

    QCheckBox* CheckBox8 = nullptr; // "Assign output file Icon:"
    QWidget* Panel3 = nullptr;
    QLineEdit* Edit6 = nullptr;
    QToolButton* SpeedButton5 = nullptr;

    QCheckBox* CheckBox6 = nullptr; // "Display image before playing PDF: "
    QWidget* Panel2 = nullptr;
    QLineEdit* Edit3 = nullptr;
    QToolButton* SpeedButton3 = nullptr;
    QRadioButton* RadioButton1 = nullptr; // "Auto close after"
    QLineEdit* Edit5 = nullptr;
    TUpDown* UpDown1 = nullptr;
    QRadioButton* RadioButton2 = nullptr; // "Not close until mouse click"
    QCheckBox* CheckBox4 = nullptr;
    QCheckBox* CheckBox5 = nullptr;
    QPushButton* Button21 = nullptr; // "Preview"

    QCheckBox* CheckBox7 = nullptr; // "Display image after playing PDF: "
    QWidget* Panel4 = nullptr;
    QLineEdit* Edit7 = nullptr;
    QToolButton* SpeedButton6 = nullptr;
    QRadioButton* RadioButton3 = nullptr;
    QLineEdit* Edit8 = nullptr;
    TUpDown* UpDown2 = nullptr;
    QRadioButton* RadioButton4 = nullptr;
    QCheckBox* CheckBox9 = nullptr;
    QCheckBox* CheckBox10 = nullptr;
    QPushButton* Button13 = nullptr; // "Preview"

    // The clock of the previews' fades (tests: a virtual one); null: the wall clock.
    void setPreviewClock(SplashClock* clock) { m_previewClock = clock; }

    QPushButton* Button19 = nullptr; // "Save as default"
    QPushButton* Button20 = nullptr; // "Load from default"

private:
    struct ImageControls {
        QLineEdit* file;
        QRadioButton* autoClose;
        QLineEdit* seconds;
        TUpDown* upDown;
        QRadioButton* clickClose;
        QCheckBox* appear;
        QCheckBox* disappear;
    };
    // One image panel: file row, closing choice with seconds, fades, preview.
    QWidget* imagePanel(const QString& name, const QStringList& names, const QString& prompt, ImageControls& c,
                        QToolButton*& picker, QPushButton*& preview);
    static void loadImage(const ImageDetails& d, const ImageControls& c);
    static void storeImage(ImageDetails& d, const ImageControls& c);

    // The icon and image pickers and the previews attach here.
    void attachInputs();

    SplashClock* m_previewClock = nullptr;
    ImageControls m_before{};
    ImageControls m_after{};
};

} // namespace ff::ui
