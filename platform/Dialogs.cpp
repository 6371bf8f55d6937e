/*
 * Routes every dialog request either to a real Qt dialog or, once a Script is installed through
 * setScript, to that script instead. Each public function first calls scripted(), which appends a
 * Request to the script's list and fires onRequest. With a script present, the function then
 * returns an answer popped from the queue for its kind and shows nothing. Queues hold optionals,
 * so a queued nullopt from nextCancel reads the same as a user cancel, and so does an empty queue,
 * except for shell opens, which then report success. The single script pointer is shared by all
 * calls and is not owned here.
 */
#include "platform/Dialogs.h"

#include "platform/Platform.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QUrl>

namespace ff::dialogs {

namespace {
// The installed script, or null for real dialogs; it is not owned and is changed only by
// setScript.
Script* g_script = nullptr;

// Takes the oldest queued answer; an empty queue yields nullopt, the same value a queued cancel
// holds, so the caller cannot tell the two apart.
template <typename T> std::optional<T> pop(QList<std::optional<T>>& queue)
{
    if (queue.isEmpty())
        return std::nullopt;
    return queue.takeFirst();
}

// Records the request; true when a script answers it.
bool scripted(Kind kind, const QString& title, const QString& text)
{
    // Without a script nothing is recorded and the caller falls through to the real Qt dialog.
    if (!g_script)
        return false;
    const Request r{kind, title, text};
    // Recorded before onRequest runs, so the callback already finds this request at the end of
    // requests.
    g_script->requests << r;
    if (g_script->onRequest)
        g_script->onRequest(r);
    return true;
}
} // namespace

void Script::nextCancel(Kind kind)
{
    // A cancel is queued among the real answers and consumed in order: nextFiles(a),
    // nextCancel(Kind::OpenFiles), nextFiles(b) answers a, then a cancel, then b.
    switch (kind) {
    case Kind::OpenFiles: m_files << std::nullopt; break;
    case Kind::Folder: m_folders << std::nullopt; break;
    case Kind::Font: m_fonts << std::nullopt; break;
    case Kind::Colour: m_colours << std::nullopt; break;
    // A shell open has no empty answer; its cancel is a queued false, because an empty shell queue
    // means success.
    case Kind::ShellOpen: m_shell << false; break;
    case Kind::Message:
    case Kind::Error:
    case Kind::Print: break; // these have nothing to cancel or answer through onPrint
    }
}

QStringList Script::takeMessages()
{
    QStringList texts;
    QList<Request> kept;
    // One pass splits the list: message and error texts come out with their titles dropped, and
    // all other requests stay in their original order.
    for (const Request& r : std::as_const(requests)) {
        if (r.kind == Kind::Message || r.kind == Kind::Error)
            texts << r.text;
        else
            kept << r;
    }
    requests = kept;
    return texts;
}

QList<Request> Script::take(Kind kind)
{
    QList<Request> taken, kept;
    for (const Request& r : std::as_const(requests))
        (r.kind == kind ? taken : kept) << r;
    requests = kept;
    return taken;
}

std::optional<QStringList> Script::popFiles() { return pop(m_files); }
std::optional<QString> Script::popFolder() { return pop(m_folders); }
std::optional<FontChoice> Script::popFont() { return pop(m_fonts); }
std::optional<QColor> Script::popColour() { return pop(m_colours); }
// Unlike the other queues, an empty shell queue answers true, so a script that queues nothing sees
// every shell open succeed.
bool Script::popShellResult() { return m_shell.isEmpty() ? true : m_shell.takeFirst(); }

// Replaces any earlier script without touching it; null returns to the real dialogs.
void setScript(Script* s) { g_script = s; }
Script* script() { return g_script; }

void message(QWidget* parent, const QString& text)
{
    // The application name is recorded as the title, matching the caption the real box shows.
    if (scripted(Kind::Message, QApplication::applicationName(), text))
        return;
    // A box built by hand rather than through a static helper, so it carries no icon.
    QMessageBox box(QMessageBox::NoIcon, QApplication::applicationName(), text, QMessageBox::Ok, parent);
    box.exec();
}

void showError(QWidget* parent, const QString& title, const QString& text)
{
    if (scripted(Kind::Error, title, text))
        return;
    QMessageBox::critical(parent, title, text);
}

// Walks the pipe-separated list in name/pattern pairs; a trailing name with no pattern part is
// dropped. Example: "PDF Files|*.pdf;*.Pdf" gives "PDF Files (*.pdf *.PDF *.Pdf)": each pattern is
// followed by its lower- and upper-case forms, duplicates skipped.
QStringList QtFilters(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString name = parts[i].trimmed();
        // A name that shows its patterns already gets them in Qt's form.
        if (const qsizetype open = name.lastIndexOf(QLatin1String(" (")); open > 0 && name.endsWith(QLatin1Char(')')))
            name.truncate(open);
        QStringList patterns;
        for (const QString& p : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            for (const QString& v : {p.trimmed(), p.trimmed().toLower(), p.trimmed().toUpper()})
                if (!patterns.contains(v))
                    patterns << v;
        }
        out << name + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return out;
}

QStringList openFiles(QWidget* parent, const QString& title, const QString& filter)
{
    // The filter in its own form, not Qt's, is recorded as the text; a queued cancel or an empty
    // queue gives an empty list.
    if (scripted(Kind::OpenFiles, title, filter))
        return g_script->popFiles().value_or(QStringList());
    QFileDialog dialog(parent, title);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setNameFilters(QtFilters(filter));
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles() : QStringList();
}

QString openFile(QWidget* parent, const QString& title, const QString& filter)
{
    // Shares the OpenFiles queue with openFiles; only the first queued path is returned and the
    // rest are dropped.
    if (scripted(Kind::OpenFiles, title, filter)) {
        const QStringList files = g_script->popFiles().value_or(QStringList());
        return files.isEmpty() ? QString() : files.first();
    }
    QFileDialog dialog(parent, title);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(QtFilters(filter));
    return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first()
                                                                                    : QString();
}

QString selectFolder(QWidget* parent, const QString& prompt)
{
    // The prompt is recorded as the text with an empty title, while the real dialog shows it as
    // its caption.
    if (scripted(Kind::Folder, QString(), prompt))
        return g_script->popFolder().value_or(QString());
    QFileDialog dialog(parent, prompt);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first()
                                                                                    : QString();
}

std::optional<FontChoice> chooseFont(QWidget* parent, const FontChoice& initial)
{
    // Only the family name is recorded; the queued answer is returned as it stands, so its colour
    // need not match initial.colour.
    if (scripted(Kind::Font, QString(), initial.font.family()))
        return g_script->popFont();
    QFontDialog dialog(initial.font, parent);
    dialog.setOption(QFontDialog::ScalableFonts, true);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // Qt's font dialog offers no colour; the text keeps its colour.
    return FontChoice{dialog.selectedFont(), initial.colour};
}

std::optional<QColor> chooseColour(QWidget* parent, const QColor& initial)
{
    if (scripted(Kind::Colour, QString(), initial.name()))
        return g_script->popColour();
    const QColor c = QColorDialog::getColor(initial, parent);
    // getColor returns an invalid colour on cancel, which becomes nullopt.
    return c.isValid() ? std::optional<QColor>(c) : std::nullopt;
}

bool shellOpen(QWidget*, const QString& target)
{
    if (scripted(Kind::ShellOpen, QString(), target))
        return g_script->popShellResult();
    // A link written by hand ("?subject=Folioforge Pro") goes out encoded.
    QString handed = target;
    // Only text that parses as a URL whose scheme has two or more characters is re-encoded; a path
    // such as C:/x, which parses with the one-letter scheme "c", and plain paths are handed over
    // as written.
    if (const QUrl url(target.trimmed(), QUrl::TolerantMode); url.isValid() && url.scheme().size() > 1)
        handed = url.toString(QUrl::FullyEncoded);
    return platform::shellOpen(handed);
}

bool askPrint(QWidget* parent, QPrinter& printer, int pageCount)
{
    // Set before the script check, so a scripted onPrint also sees the printer limited to pages
    // 1..pageCount.
    printer.setFromTo(1, pageCount);
    if (scripted(Kind::Print, QString(), QString::number(pageCount)))
        return g_script->onPrint && g_script->onPrint(printer);
    QPrintDialog dialog(&printer, parent);
    dialog.setMinMax(1, pageCount);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace ff::dialogs
