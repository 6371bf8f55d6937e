#pragma once
// Output executables built the way the converter builds them: the carried
// player, the PDF section, then a package of option files written by hand.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace ff::testing {

// Lines joined with CR LF after every line, UTF-8 (the player's ANSI page).
QByteArray CrLfLines(const QStringList& lines);

struct TestOutputContents {
    QByteArray pdf;
    QStringList winOptions;      // empty: no winoptions.dll in the package
    QStringList browserSwitches = {"~~~~~.pdf", "", "0", "0", "0", "00112233445566778899AABBCCDDEEFF", "0", "0"};
    QString stub = QStringLiteral("head1"); // "head2": the launcher with the viewer's libraries
};

// Writes <folder>/<name>.exe (staging files go to <folder>/<name>-staging).
// Returns its path, or an empty string when a step failed.
QString BuildTestOutput(const QString& folder, const QString& name, const TestOutputContents& contents);

} // namespace ff::testing
