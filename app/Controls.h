#pragma once
// The few controls of the main window that Qt lacks as they behave there:
// a spin box that takes any typed text and clamps when it loses focus, an
// up-down button that steps the number in its edit but leaves typed text
// alone, and the report-style list view.
#include "settings/ConversionSettings.h"

#include <QSpinBox>
#include <QTreeWidget>
#include <QWidget>

class QLineEdit;
class QToolButton;

namespace ff::ui {

// An integer within its range. Typed text is kept while editing; when the box
// loses focus (or Enter is pressed) it turns into a number clamped to the
// range, and text that is not a number reads as the minimum.
class TSpinEdit : public QSpinBox {
    Q_OBJECT
public:
    TSpinEdit(int min, int max, int initial, QWidget* parent = nullptr);

    // The value as a reader sees it now, the text being edited included.
    int currentValue() const;

protected:
    QValidator::State validate(QString& text, int& pos) const override;
    int valueFromText(const QString& text) const override;
    void fixup(QString& text) const override;
};

// The up-down button beside a number edit. It keeps a position within its
// range; a step starts from the edit's number when that is a valid number in
// range (otherwise from the last position) and writes the new position into
// the edit. Text typed into the edit is never checked. Up and Down in the
// edit step as well.
class TUpDown : public QWidget {
    Q_OBJECT
public:
    TUpDown(QLineEdit* associate, int32_t min, int32_t max, int32_t initial, QWidget* parent = nullptr);

    int32_t min() const { return m_field.min; }
    int32_t max() const { return m_field.max; }
    // The position reported now: the edit's number when valid and in range.
    int32_t position() const;
    // Moves the button, which also sets the edit's text.
    void setPosition(int32_t value);
    void stepBy(int steps);

    // The edit's text and the position together, as the settings keep them.
    UpDownField field() const;
    void setField(const UpDownField& field);

    QLineEdit* associate() const { return m_edit; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* m_edit;
    QToolButton* m_up;
    QToolButton* m_down;
    UpDownField m_field;
};

// A list view in report style: grid lines, whole-row selection, at most one
// selected item, captions not editable, selection still shown without focus.
QTreeWidget* MakeListView(const QString& name, const QStringList& columns, QWidget* parent);
// The texts of one column, top to bottom.
QStringList ListColumn(const QTreeWidget* list, int column);

} // namespace ff::ui
