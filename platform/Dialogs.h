#pragma once
// Every modal system dialog of the converter and the player goes through this
// one seam: message and error boxes, file-open, folder chooser, font, colour
// and print dialogs, and the shell's "open". A test or a scripted run installs
// a Script; from then on no dialog is shown. Each request is recorded, and it
// takes the next answer queued for its kind; with none queued it is cancelled
// (shell open: reported as done).
#include <QColor>
#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QPrinter;
class QWidget;

namespace ff::dialogs {

enum class Kind { Message, Error, OpenFiles, Folder, Font, Colour, ShellOpen, Print };

// One dialog the program asked for, as a scripted run sees it.
struct Request {
    Kind kind = Kind::Message;
    QString title; // the caption (error box, file dialog)
    QString text;  // message text, file filter, folder prompt or shell target
};

// The font dialog's answer: the face with its effects, and the text colour.
struct FontChoice {
    QFont font;
    QColor colour;
};

class Script {
public:
    Script() = default;
    Script(const Script&) = delete;
    Script& operator=(const Script&) = delete;

    // Queue the next answers of one kind; they are taken in order.
    void nextFiles(const QStringList& files) { m_files << files; }
    void nextFolder(const QString& folder) { m_folders << folder; }
    void nextFont(const FontChoice& choice) { m_fonts << choice; }
    void nextColour(const QColor& colour) { m_colours << colour; }
    void nextShellResult(bool handled) { m_shell << handled; }
    // The user cancels the next dialog of this kind.
    void nextCancel(Kind kind);

    // Called for every request before it is answered.
    std::function<void(const Request&)> onRequest;
    // Answers a print dialog (null: cancelled): set up the printer, return
    // whether to print.
    std::function<bool(QPrinter&)> onPrint;

    // Everything asked so far, in order.
    QList<Request> requests;
    // Takes the texts of the message and error boxes out of `requests`.
    QStringList takeMessages();
    // Takes the requests of one kind out of `requests`.
    QList<Request> take(Kind kind);

    // Used by the seam.
    std::optional<QStringList> popFiles();
    std::optional<QString> popFolder();
    std::optional<FontChoice> popFont();
    std::optional<QColor> popColour();
    bool popShellResult();

private:
    QList<std::optional<QStringList>> m_files;
    QList<std::optional<QString>> m_folders;
    QList<std::optional<FontChoice>> m_fonts;
    QList<std::optional<QColor>> m_colours;
    QList<bool> m_shell;
};

// Installs a script (null: the real dialogs). It must outlive its use.
void setScript(Script* script);
Script* script();

// The simple message box: no icon, one "OK" button, the application title as
// caption, centred over its owner.
void message(QWidget* parent, const QString& text);
// An error box with its own caption.
void showError(QWidget* parent, const QString& title, const QString& text);

// Filters are written as "Name|patterns|Name|patterns", patterns separated by
// ";" ("PDF Files|*.pdf"); the patterns match either letter case.
QStringList openFiles(QWidget* parent, const QString& title, const QString& filter);
QString openFile(QWidget* parent, const QString& title, const QString& filter);
// The folder chooser with a prompt; an empty text when cancelled.
QString selectFolder(QWidget* parent, const QString& prompt);
std::optional<FontChoice> chooseFont(QWidget* parent, const FontChoice& initial);
std::optional<QColor> chooseColour(QWidget* parent, const QColor& initial);
// Hands a web address, mail link or folder to the desktop; false when it was
// refused or nothing could handle it.
bool shellOpen(QWidget* parent, const QString& target);
// The print dialog with the page range 1..pageCount; true when the user chose to print.
bool askPrint(QWidget* parent, QPrinter& printer, int pageCount);

// The Qt form of a filter ("PDF Files (*.pdf *.PDF)"), one entry per pair.
QStringList QtFilters(const QString& filter);

} // namespace ff::dialogs
