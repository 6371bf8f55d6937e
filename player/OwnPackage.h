#pragma once
// Reads the document and the option files carried at the end of the player's
// own file. The document stays in memory: no clear copy reaches the disk.
#include "format/PackageReader.h"
#include "player/PdfSource.h"
#include "player/PlayerOptions.h"

#include <QByteArray>
#include <QString>

namespace ff::player {

struct OwnPackage {
    PackageReader reader;
    PdfSource pdf; // the scrambled section of the file, read on demand
    PlayerOptions options;
    format::WinSetBrower switches;
    QString error; // empty when everything was read

    bool ok() const { return error.isEmpty(); }
};

// Fills `out` from the file at `path`. An option file that is missing reads as
// an empty file; one that is damaged makes the whole package damaged.
bool LoadOwnPackage(const QString& path, OwnPackage& out);

// An entry's bytes; an empty array when the package has no such entry, a null
// array (with `error` set) when the entry cannot be read.
QByteArray ReadOptionEntry(PackageReader& reader, const QString& archiveName, QString& error);

// An option file's record; a missing file reads as an empty one.
template <class Record>
Record ReadOptionRecord(PackageReader& reader, QString& error)
{
    return Record::fromLines(format::OptionFileLines(ReadOptionEntry(reader, Record::archiveName(), error)));
}

} // namespace ff::player
