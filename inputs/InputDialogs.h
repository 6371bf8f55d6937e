#pragma once
// The system dialogs the input lists use. They all go through the program's one
// dialog seam; this header names the few calls the lists make.
#include <QString>
#include <QStringList>

class QWidget;

namespace ff::inputs::dlg {

// File-open dialog, several files; empty when cancelled. Filters as
// "Name|patterns" ("PDF Files|*.pdf"); an empty filter shows every file.
QStringList openFiles(QWidget* parent, const QString& filter);
// File-open dialog, one file; empty when cancelled.
QString openFile(QWidget* parent, const QString& filter);
// The folder chooser with a prompt; empty when cancelled.
QString selectFolder(QWidget* parent, const QString& prompt);

// Until the window's dialog seam is in: answers that tests queue.
struct Script {
    QList<QStringList> files;
    QStringList folders;
    QStringList prompts; // the folder prompts asked so far
    QStringList filters; // the file filters asked so far
};
void setScript(Script* script);

} // namespace ff::inputs::dlg
