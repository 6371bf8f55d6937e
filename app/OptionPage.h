#pragma once
// One page of the main window. A page owns its controls (named as the rest
// of the program knows them), fills a ConversionSettings from them, applies
// one back, and keeps its own show/hide rules. The window only composes pages.
#include "settings/ConversionSettings.h"

#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace ff::ui {

class OptionPage : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

    // Puts the page's settings into the controls. A toggle changed here runs
    // its click handler, as a click would.
    virtual void load(const ConversionSettings& s) = 0;
    // Reads the page's settings from the controls as they are now.
    virtual void store(ConversionSettings& s) const = 0;
    // Applies the page's visibility rules to the current values.
    virtual void applyVisibility() {}

protected:
    // Controls with their object names and captions.
    QLabel* label(const QString& name, const QString& text, QWidget* parent = nullptr);
    QCheckBox* checkBox(const QString& name, const QString& text, QWidget* parent = nullptr);
    QRadioButton* radioButton(const QString& name, const QString& text, QWidget* parent = nullptr);
    QPushButton* button(const QString& name, const QString& text, QWidget* parent = nullptr);
    QLineEdit* edit(const QString& name, const QString& text, QWidget* parent = nullptr);
    // A read-only file field with its picker button ("...").
    QLineEdit* fileField(const QString& name, const QString& prompt, QWidget* parent = nullptr);
    QToolButton* pickerButton(const QString& name, QWidget* parent = nullptr);
    // A panel that a visibility rule shows and hides.
    QWidget* panel(const QString& name, QWidget* parent = nullptr);
};

} // namespace ff::ui
