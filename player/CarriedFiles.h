#pragma once
// The additional files carried in the package: extracted under addi/ of the
// working folder off the user-interface thread, a block at a time, and opened
// with the desktop's default application when a link of the document names one.
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QThread;

namespace ff {
class PackageReader;
}

namespace ff::player {

class WorkFolder;

// Inflates the package entry `archiveName` into `relativeName` under the
// working folder without holding it whole. False (and no file left) when the
// entry is missing, damaged or cannot be written.
bool ExtractEntry(PackageReader& reader, const QString& archiveName, WorkFolder& work, const QString& relativeName,
                  qint64* size = nullptr);

// The file name a document link names when it is a plain relative name
// ("music.mp3", "media/clip.mp4"); nullopt for addresses, absolute paths,
// drive letters and names that climb out with "..".
std::optional<QString> RelativeLinkFileName(const QString& link);

// Links to files go to one handler, set while carried files exist (null: none).
using FileLinkHandler = std::function<bool(const QString& link, bool open)>;
void SetFileLinkHandler(FileLinkHandler handler);
// Whether a link names a carried file, and the same plus opening it.
bool IsCarriedFileLink(const QString& link);
bool OpenFileLink(const QString& link);

// Tests and scripted runs replace the desktop's opener (null: the desktop's).
using FileOpener = std::function<bool(const QString& path)>;
void SetFileOpener(FileOpener opener);

class CarriedFiles : public QObject {
    Q_OBJECT
public:
    // `archiveNames` are the lines of the list ("addi\\music.mp3").
    CarriedFiles(const QString& ownFile, const QStringList& archiveNames, WorkFolder& work, QObject* parent = nullptr);
    ~CarriedFiles() override; // waits for the extraction

    // Starts extracting; finished() follows.
    void start();
    bool isFinished() const { return m_finished; }
    // Extracted files, by archive name, with their sizes.
    const QHash<QString, qint64>& extracted() const { return m_extracted; }
    // Opens the carried file a link names (once extracted: a link clicked
    // earlier opens when the file is ready). False when no carried file has that name.
    bool openLink(const QString& link);
    bool carries(const QString& link) const { return archiveNameFor(link).has_value(); }

signals:
    void finished();

private:
    std::optional<QString> archiveNameFor(const QString& link) const;
    void openExtracted(const QString& archiveName);

    QString m_ownFile;
    QStringList m_names;
    WorkFolder& m_work;
    QThread* m_thread = nullptr;
    QHash<QString, qint64> m_extracted, m_working;
    QStringList m_pending;
    bool m_finished = false;
};

} // namespace ff::player
