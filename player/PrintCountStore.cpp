#include "player/PrintCountStore.h"

#include "platform/SafeFiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QMap>
#include <QStandardPaths>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace ff::player {

namespace {
// Held while a count is read and written: the runs of one output (and of
// others) take turns. A file of its own: the counts file is replaced on
// every write, so it cannot carry the lock.
class StoreLock {
public:
    explicit StoreLock(const QString& file)
    {
        QDir().mkpath(QFileInfo(file).absolutePath());
        m_fd = ::open(QFile::encodeName(file + QStringLiteral(".count-lock")).constData(),
                      O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (m_fd < 0)
            return;
        int rc;
        while ((rc = ::flock(m_fd, LOCK_EX)) != 0 && errno == EINTR) {
        }
        if (rc != 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~StoreLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool held() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

// The counts file: one "NAME=count" line per output. Read whole and written
// whole (through a temporary file renamed over it) while the lock is held.
using Counts = QMap<QString, int>;

Counts readCounts(const QString& file)
{
    Counts counts;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return counts;
    // A few dozen bytes per output; anything far larger is not ours.
    const QByteArray bytes = f.read(4 << 20);
    for (const QByteArray& line : bytes.split('\n')) {
        const int eq = line.indexOf('=');
        if (eq <= 0)
            continue;
        bool ok = false;
        const int n = line.mid(eq + 1).trimmed().toInt(&ok);
        if (ok && n > 0)
            counts.insert(QString::fromLatin1(line.left(eq).trimmed()), n);
    }
    return counts;
}

// Writes the counts; false when they did not reach the file.
bool writeCounts(const QString& file, const Counts& counts)
{
    QByteArray bytes;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > 0)
            bytes += it.key().toLatin1() + '=' + QByteArray::number(it.value()) + '\n';
    return platform::replaceFile(file, bytes, nullptr);
}
} // namespace

QString PrintCountStore::settingsFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/zelmora/folioforge-player.ini");
}

QString PrintCountStore::defaultFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/zelmora/folioforge-player-prints");
}

PrintCountStore::PrintCountStore(QString file) : m_file(std::move(file)) {}

QString PrintCountStore::settingsName(const QString& identifier)
{
    static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]{1,64}$"));
    const QString id = identifier.trimmed();
    return hex.match(id).hasMatch()
               ? id.toUpper()
               : QString::fromLatin1(QCryptographicHash::hash(id.toUtf8(), QCryptographicHash::Sha256).toHex().toUpper());
}

int PrintCountStore::count(const QString& identifier) const
{
    const StoreLock lock(m_file);
    return readCounts(m_file).value(settingsName(identifier), 0);
}

int PrintCountStore::add(const QString& identifier)
{
    const StoreLock lock(m_file);
    if (!lock.held())
        return -1;
    Counts counts = readCounts(m_file);
    const int n = counts.value(settingsName(identifier), 0) + 1;
    counts.insert(settingsName(identifier), n);
    return writeCounts(m_file, counts) ? n : -1;
}

bool PrintCountStore::reserve(const QString& identifier, int limit)
{
    const StoreLock lock(m_file);
    if (!lock.held())
        return false;
    Counts counts = readCounts(m_file);
    const int n = counts.value(settingsName(identifier), 0);
    if (limit > 0 && n >= limit)
        return false;
    counts.insert(settingsName(identifier), n + 1);
    return writeCounts(m_file, counts);
}

void PrintCountStore::giveBack(const QString& identifier)
{
    const StoreLock lock(m_file);
    if (!lock.held())
        return;
    Counts counts = readCounts(m_file);
    const int n = counts.value(settingsName(identifier), 0);
    if (n <= 0)
        return;
    counts.insert(settingsName(identifier), n - 1);
    writeCounts(m_file, counts);
}

} // namespace ff::player
