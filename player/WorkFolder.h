#pragma once
// The player's private working folder: created under the temporary folder with
// mode 0700 on start, removed with everything in it when the player ends.
// Names from the package are resolved inside it and never reach outside.
#include "format/PackageReader.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace ff::player {

class WorkFolder {
public:
    WorkFolder();  // creates the folder; see isValid()
    ~WorkFolder(); // removes it
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;

    bool isValid() const { return !m_path.isEmpty(); }
    const QString& path() const { return m_path; } // no trailing separator
    const QString& errorString() const { return m_error; }

    // The absolute path for a relative name from the package ("addi\\a.mp3",
    // "myfont/x.ttf"); nullopt for an absolute name, a drive, "..", "." or an
    // empty part.
    std::optional<QString> resolve(const QString& relativeName) const;
    // Writes a file under a resolved name, creating its folders (0700) and
    // refusing to follow a link. False when the name is refused or writing failed.
    bool writeFile(const QString& relativeName, const QByteArray& data);
    // Extracts a package entry under a resolved name, streaming it to disk
    // (fonts, images and additional files are never held whole in memory).
    // A failed extraction leaves no file.
    bool extract(PackageReader& reader, const PackageReader::Entry& entry, const QString& relativeName);
    // A file written piece by piece: an open descriptor (mode 0600,
    // close-on-exec) that the caller closes, its path in `absolutePath`; -1
    // when refused or failed.
    int createFile(const QString& relativeName, QString* absolutePath = nullptr);
    // Removes the folder now (also done by the destructor).
    void remove();

private:
    QString m_path;
    QString m_error;
};

} // namespace ff::player
