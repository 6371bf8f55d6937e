#pragma once
// Output executables built the way the converter builds them: the carried
// player, the PDF section, then a package of option files written from the
// same records the converter writes.
#include "format/OptionRecords.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <optional>

namespace ff::testing {

struct TestOutputContents {
    QByteArray pdf;
    std::optional<format::WinOptions> winOptions; // none: no winoptions.dll in the package
    format::WinSetBrower browserSwitches = defaultSwitches();
    format::WaterOptions waterOptions;
    format::FontList fonts;                       // trmacke1.dll
    format::AdditionalList additionalFiles;       // addias.dll
    std::optional<format::AppList> programs;      // applists.dll; none: not carried
    std::optional<format::AppTime> programTime;   // apptime.dll; none: not carried
    QList<QPair<QString, QByteArray>> entries;    // further entries: archive name, bytes
    QString stub = QStringLiteral("head1");       // "head2": the launcher with the viewer's libraries

    static format::WinSetBrower defaultSwitches()
    {
        format::WinSetBrower s;
        s.extension = QStringLiteral(".pdf");
        s.identifier = QStringLiteral("00112233445566778899AABBCCDDEEFF");
        return s;
    }
};

// Writes <folder>/<name>.exe (staging files go to <folder>/<name>-staging).
// Returns its path, or an empty string when a step failed.
QString BuildTestOutput(const QString& folder, const QString& name, const TestOutputContents& contents);

} // namespace ff::testing
