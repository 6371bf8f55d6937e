/*
 * Factory helpers for option pages. Each creates a Qt control, sets its object name, and parents
 * it to the given widget or, when none is given, to the page itself. The parent then owns and
 * deletes the control.
 */
#include "app/OptionPage.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

namespace ff::ui {

namespace {
// Returns the same pointer so the creation and naming fit into one expression.
template <typename T> T* named(T* w, const QString& name)
{
    w->setObjectName(name);
    return w;
}
} // namespace

QWidget* OptionPage::panel(const QString& name, QWidget* parent) { return named(new QWidget(parent ? parent : this), name); }

QLabel* OptionPage::label(const QString& name, const QString& text, QWidget* parent)
{
    return named(new QLabel(text, parent ? parent : this), name);
}

QCheckBox* OptionPage::checkBox(const QString& name, const QString& text, QWidget* parent)
{
    return named(new QCheckBox(text, parent ? parent : this), name);
}

QRadioButton* OptionPage::radioButton(const QString& name, const QString& text, QWidget* parent)
{
    return named(new QRadioButton(text, parent ? parent : this), name);
}

QPushButton* OptionPage::button(const QString& name, const QString& text, QWidget* parent)
{
    auto* b = named(new QPushButton(text, parent ? parent : this), name);
    // Keeps the button from becoming the default that Enter presses when the page sits inside a
    // dialog.
    b->setAutoDefault(false);
    return b;
}

QLineEdit* OptionPage::edit(const QString& name, const QString& text, QWidget* parent)
{
    auto* e = named(new QLineEdit(parent ? parent : this), name);
    e->setText(text);
    // Keeps the start of a long text in view.
    e->setCursorPosition(0);
    return e;
}

QLineEdit* OptionPage::fileField(const QString& name, const QString& prompt, QWidget* parent)
{
    QLineEdit* e = edit(name, prompt, parent);
    // The prompt stays as the field's text until a picker replaces it; users cannot type into the
    // field.
    e->setReadOnly(true);
    return e;
}

QToolButton* OptionPage::pickerButton(const QString& name, QWidget* parent)
{
    auto* b = named(new QToolButton(parent ? parent : this), name);
    b->setText(QStringLiteral("..."));
    b->setToolTip(QStringLiteral("Click to select"));
    // The fixed size keeps every "..." button the same small size beside its field.
    b->setFixedSize(24, 22);
    return b;
}

} // namespace ff::ui
