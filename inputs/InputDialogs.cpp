/*
 * Each call shows the matching QFileDialog, unless a Script has been set with setScript. In that
 * case it records the filter or prompt it was asked for and returns the next queued answer without
 * showing a dialog. An empty queue answers like a cancelled dialog.
 */
#include "inputs/InputDialogs.h"

#include <QFileDialog>

namespace ff::inputs::dlg {

namespace {
Script* g_script = nullptr;

// Turns "Name|patterns" into Qt's form and adds an upper-case copy of each pattern: "PDF
// Files|*.pdf" becomes "PDF Files (*.pdf *.PDF)". A text without "|" gives an empty filter, so
// every file is shown.
QString QtFilter(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    if (parts.size() < 2)
        return {};
    QStringList patterns;
    for (const QString& p : parts[1].split(QLatin1Char(';')))
        patterns << p << p.toUpper();
    return parts[0] + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}
} // namespace

void setScript(Script* script) { g_script = script; }

QStringList openFiles(QWidget* parent, const QString& filter)
{
    if (g_script) {
        g_script->filters << filter;
        // Each queued entry is consumed by one dialog call; an empty entry stands for a cancel.
        return g_script->files.isEmpty() ? QStringList() : g_script->files.takeFirst();
    }
    return QFileDialog::getOpenFileNames(parent, QString(), QString(), QtFilter(filter));
}

QString openFile(QWidget* parent, const QString& filter)
{
    if (g_script) {
        g_script->filters << filter;
        // Takes the first path of the next queued entry; an empty entry gives an empty string
        // through value(0).
        return g_script->files.isEmpty() ? QString() : g_script->files.takeFirst().value(0);
    }
    return QFileDialog::getOpenFileName(parent, QString(), QString(), QtFilter(filter));
}

QString selectFolder(QWidget* parent, const QString& prompt)
{
    if (g_script) {
        g_script->prompts << prompt;
        return g_script->folders.isEmpty() ? QString() : g_script->folders.takeFirst();
    }
    return QFileDialog::getExistingDirectory(parent, prompt);
}

} // namespace ff::inputs::dlg
