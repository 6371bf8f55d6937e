#pragma once
// The player's modal dialogs, behind a seam: tests and scripted runs install
// a script that answers in place of the user, so nothing blocks headless.
#include <QString>
#include <functional>

class QPrinter;
class QWidget;

namespace ff::player::dialogs {

struct Script {
    // Called in place of showing an error box.
    std::function<void(const QString& title, const QString& text)> onError;
    // Called in place of the print dialog; returns whether to print.
    std::function<bool(QPrinter& printer)> onPrint;
};

// Installs a script (null: the real dialogs). The script must outlive its use.
void setScript(Script* script);

void showError(QWidget* parent, const QString& title, const QString& text);
// The print dialog with the page range 1..pageCount; true when the user chose to print.
bool askPrint(QWidget* parent, QPrinter& printer, int pageCount);

} // namespace ff::player::dialogs
