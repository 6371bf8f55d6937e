/*
 * Shows a plain modal message box, or in scripted mode adds the text to a process-wide list that
 * takeMessages hands back and empties.
 */
#include "app/Dialogs.h"

#include <QApplication>
#include <QMessageBox>

namespace ff::ui {

namespace {
bool g_scripted = false;
QStringList g_messages;
} // namespace

void Dialogs::message(QWidget* parent, const QString& text)
{
    if (g_scripted) {
        g_messages << text;
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, QApplication::applicationName(), text, QMessageBox::Ok, parent);
    box.exec();
}

void Dialogs::setScripted(bool scripted) { g_scripted = scripted; }

QStringList Dialogs::takeMessages()
{
    QStringList m;
    m.swap(g_messages);
    return m;
}

} // namespace ff::ui
