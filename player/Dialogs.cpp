/*
 * Routes the error box and print dialog through one process-wide script pointer: when the
 * installed script has the matching callback, that callback answers instead of a modal dialog.
 */
#include "player/Dialogs.h"

#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>

namespace ff::player::dialogs {

namespace {
Script* g_script = nullptr;
}

void setScript(Script* script) { g_script = script; }

void showError(QWidget* parent, const QString& title, const QString& text)
{
    if (g_script && g_script->onError) {
        g_script->onError(title, text);
        return;
    }
    QMessageBox::critical(parent, title, text);
}

bool askPrint(QWidget* parent, QPrinter& printer, int pageCount)
{
    // Set before the script check, so a scripted answer sees the same 1..pageCount range the real
    // dialog would offer.
    printer.setFromTo(1, pageCount);
    if (g_script && g_script->onPrint)
        return g_script->onPrint(printer);
    QPrintDialog dialog(&printer, parent);
    dialog.setMinMax(1, pageCount);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace ff::player::dialogs
