/*
 * Implements the custom controls. TSpinEdit overrides QSpinBox's text handling, and TUpDown pairs
 * two arrow buttons with an existing QLineEdit. Two free functions build and read report-style
 * QTreeWidget lists. TUpDown keeps its range and last position in an UpDownField while the edit's
 * text stays the live value; position() reads that text again, and every move goes through
 * setPosition, which rewrites the edit.
 */
#include "app/Controls.h"

#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace ff::ui {

// ---- TSpinEdit -----------------------------------------------------------------

TSpinEdit::TSpinEdit(int min, int max, int initial, QWidget* parent) : QSpinBox(parent)
{
    setRange(min, max);
    setValue(initial);
    // The value follows the text when editing ends, not at every key.
    setKeyboardTracking(false);
    setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
}

// Reads the line edit directly instead of value(), because with keyboard tracking off value() lags
// behind text that is still being typed.
int TSpinEdit::currentValue() const { return valueFromText(lineEdit()->text()); }

// Every text is Acceptable, so the box never blocks a keystroke; turning the text into a number is
// left to valueFromText.
QValidator::State TSpinEdit::validate(QString&, int&) const { return QValidator::Acceptable; }

int TSpinEdit::valueFromText(const QString& text) const { return SpinValue(text, minimum(), maximum()); }

// Rewrites the text as the plain number that valueFromText reads from it, within the current
// range.
void TSpinEdit::fixup(QString& text) const { text = QString::number(valueFromText(text)); }

// ---- TUpDown -------------------------------------------------------------------

TUpDown::TUpDown(QLineEdit* associate, int32_t min, int32_t max, int32_t initial, QWidget* parent)
    : QWidget(parent), m_edit(associate), m_field(UpDownField::make(min, max, initial))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_up = new QToolButton(this);
    m_up->setArrowType(Qt::UpArrow);
    m_down = new QToolButton(this);
    m_down->setArrowType(Qt::DownArrow);
    for (QToolButton* b : {m_up, m_down}) {
        b->setAutoRepeat(true);
        b->setFocusPolicy(Qt::NoFocus);
        b->setFixedSize(16, 11);
        layout->addWidget(b);
    }
    connect(m_up, &QToolButton::clicked, this, [this] { stepBy(1); });
    connect(m_down, &QToolButton::clicked, this, [this] { stepBy(-1); });
    m_edit->setText(m_field.text);
    m_edit->installEventFilter(this);
    setFixedSize(16, 22);
}

int32_t TUpDown::position() const { return field().currentPosition(); }

void TUpDown::setPosition(int32_t value)
{
    m_field.setPosition(value);
    m_edit->setText(m_field.text);
}

void TUpDown::stepBy(int steps)
{
    // Widened to 64 bits so that position plus steps cannot overflow before the clamp. For
    // example, with max 100 and position 100, a step of +1 gives 101, which is clamped back to
    // 100.
    const int64_t next = int64_t(position()) + steps;
    setPosition(int32_t(std::clamp<int64_t>(next, m_field.min, m_field.max)));
}

UpDownField TUpDown::field() const
{
    UpDownField f = m_field;
    // The copy carries the stored range and position but the edit's current text, so what the user
    // typed decides what position() reports.
    f.text = m_edit->text();
    return f;
}

void TUpDown::setField(const UpDownField& field)
{
    // The position and the text are taken separately, so the edit may show text that does not
    // match the stored position.
    m_field.setPosition(field.position);
    m_edit->setText(field.text);
}

bool TUpDown::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_edit && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            stepBy(key == Qt::Key_Up ? 1 : -1);
            // Returning true consumes the key, so the line edit never sees Up or Down. All other
            // events go on to QWidget.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---- List views ------------------------------------------------------------------

QTreeWidget* MakeListView(const QString& name, const QStringList& columns, QWidget* parent)
{
    auto* list = new QTreeWidget(parent);
    list->setObjectName(name);
    list->setColumnCount(int(columns.size()));
    list->setHeaderLabels(columns);
    // No root decoration and no expanding keep the tree looking like a flat list of rows.
    list->setRootIsDecorated(false);
    list->setItemsExpandable(false);
    list->setUniformRowHeights(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setAllColumnsShowFocus(true);
    list->header()->setSectionsMovable(false);
    // Right and bottom borders on each cell draw the grid lines.
    list->setStyleSheet(QStringLiteral("QTreeView::item { border-right: 1px solid palette(midlight);"
                                       " border-bottom: 1px solid palette(midlight); }"));
    // The selection looks the same with and without the focus.
    QPalette p = list->palette();
    p.setColor(QPalette::Inactive, QPalette::Highlight, p.color(QPalette::Active, QPalette::Highlight));
    p.setColor(QPalette::Inactive, QPalette::HighlightedText, p.color(QPalette::Active, QPalette::HighlightedText));
    list->setPalette(p);
    return list;
}

QStringList ListColumn(const QTreeWidget* list, int column)
{
    QStringList texts;
    // Only top-level items are read; an empty list gives an empty result.
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        texts << list->topLevelItem(i)->text(column);
    return texts;
}

} // namespace ff::ui
