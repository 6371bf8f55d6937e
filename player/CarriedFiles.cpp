/*
 * Extracts the files carried in the package into the work folder on a low-priority thread, and
 * opens them when links ask for them. The worker fills m_working only. The finished slot runs on
 * the object's thread, publishes m_working as m_extracted and opens the links that were queued
 * meanwhile. Links are mapped to archive names by their last path component. Process-wide handlers
 * can intercept link handling and file opening.
 */
#include "player/CarriedFiles.h"

#include "format/PackageReader.h"
#include "platform/Platform.h"
#include "player/WorkFolder.h"

#include <QFile>
#include <QRegularExpression>
#include <QThread>

#include <cerrno>
#include <unistd.h>

namespace ff::player {

namespace {
FileLinkHandler& linkHandler()
{
    static FileLinkHandler h;
    return h;
}
FileOpener& fileOpener()
{
    static FileOpener o;
    return o;
}
} // namespace

// Returns false when the entry is missing, the file cannot be created, writing or closing fails,
// or interruption was requested. On any failure the partial file is removed and *size is left
// unchanged.
bool ExtractEntry(PackageReader& reader, const QString& archiveName, WorkFolder& work, const QString& relativeName,
                  qint64* size)
{
    const PackageReader::Entry* e = reader.find(archiveName);
    if (!e)
        return false;
    const int fd = work.createFile(relativeName);
    if (fd < 0)
        return false;
    qint64 written = 0;
    bool ok = reader.readInto(*e, [&](const char* data, int64_t n) {
        // A player closing meanwhile does not wait for the rest of a large file.
        if (QThread::currentThread()->isInterruptionRequested())
            return false;
        while (n > 0) {
            const ssize_t w = ::write(fd, data, size_t(n));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0)
                return false;
            data += w;
            n -= w;
            written += w;
        }
        return true;
    });
    ok = ::close(fd) == 0 && ok;
    if (!ok) {
        if (const auto path = work.resolve(relativeName))
            QFile::remove(*path);
        return false;
    }
    if (size)
        *size = written;
    return true;
}

std::optional<QString> RelativeLinkFileName(const QString& link)
{
    const QString name = link.trimmed();
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.startsWith(QLatin1Char('\\')) ||
        name.contains(QLatin1Char(':')))
        return std::nullopt; // absolute, a drive, a scheme
    const QStringList parts = name.split(QRegularExpression(QStringLiteral("[\\\\/]")), Qt::SkipEmptyParts);
    if (parts.isEmpty() || parts.contains(QStringLiteral("..")))
        return std::nullopt;
    for (QChar c : name)
        if (c.unicode() < 32)
            return std::nullopt;
    const QString last = parts.last();
    if (last == QLatin1String("."))
        return std::nullopt;
    return last;
}

void SetFileLinkHandler(FileLinkHandler handler) { linkHandler() = std::move(handler); }

// Both calls go through the same handler: false is passed when only checking a link and true when
// opening it. Both return false while no handler is set.
bool IsCarriedFileLink(const QString& link) { return linkHandler() && linkHandler()(link, false); }

bool OpenFileLink(const QString& link) { return linkHandler() && linkHandler()(link, true); }

void SetFileOpener(FileOpener opener) { fileOpener() = std::move(opener); }

CarriedFiles::CarriedFiles(const QString& ownFile, const QStringList& archiveNames, WorkFolder& work, QObject* parent)
    : QObject(parent), m_ownFile(ownFile), m_names(archiveNames), m_work(work)
{
}

// The extraction loop and its write callback check for interruption, so wait() returns without
// writing the remaining files.
CarriedFiles::~CarriedFiles()
{
    if (m_thread) {
        m_thread->requestInterruption();
        m_thread->wait();
        delete m_thread;
    }
}

void CarriedFiles::start()
{
    // Runs at most once: a running thread or a finished extraction makes later calls do nothing.
    if (m_thread || m_finished)
        return;
    // A reader of its own: the one of the start serves this thread alone.
    m_thread = QThread::create([this] {
        PackageReader reader;
        if (!reader.open(m_ownFile))
            return;
        for (const QString& name : m_names) {
            if (QThread::currentThread()->isInterruptionRequested())
                return;
            qint64 size = 0;
            // An entry that cannot be extracted is skipped without a word.
            if (ExtractEntry(reader, name, m_work, name, &size))
                m_working.insert(name, size);
        }
    });
    // Because of the context object, this lambda runs on the object's thread. That keeps
    // m_extracted and m_pending off the worker thread.
    connect(m_thread, &QThread::finished, this, [this] {
        m_extracted = m_working;
        m_finished = true;
        const QStringList pending = std::exchange(m_pending, {});
        for (const QString& name : pending)
            openExtracted(name);
        emit finished();
    });
    m_thread->start(QThread::LowPriority);
}

// An exact match is tried first, then a case-insensitive one. Within each pass, the first name in
// archive order wins.
std::optional<QString> CarriedFiles::archiveNameFor(const QString& link) const
{
    const auto file = RelativeLinkFileName(link);
    if (!file)
        return std::nullopt;
    auto fileOf = [](const QString& archiveName) {
        return archiveName.section(QRegularExpression(QStringLiteral("[\\\\/]")), -1);
    };
    for (const QString& n : m_names)
        if (fileOf(n) == *file)
            return n;
    // Names on the author's system were not case-sensitive.
    for (const QString& n : m_names)
        if (fileOf(n).compare(*file, Qt::CaseInsensitive) == 0)
            return n;
    return std::nullopt;
}

bool CarriedFiles::openLink(const QString& link)
{
    const auto name = archiveNameFor(link);
    if (!name)
        return false;
    // Returns true for a known name even before extraction ends. If that entry then fails to
    // extract, openExtracted silently does nothing.
    if (!m_finished) {
        if (!m_pending.contains(*name))
            m_pending << *name;
        return true;
    }
    openExtracted(*name);
    return true;
}

void CarriedFiles::openExtracted(const QString& archiveName)
{
    if (!m_extracted.contains(archiveName))
        return;
    const auto path = m_work.resolve(archiveName);
    if (!path)
        return;
    if (fileOpener())
        fileOpener()(*path);
    else
        platform::openFileWithDefaultApp(*path);
}

} // namespace ff::player
