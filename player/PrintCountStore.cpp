#include "player/PrintCountStore.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace ff::player {

namespace {
// Held while a count is read and written: the runs of one output (and of
// others) take turns. Its own file: QSettings keeps "<file>.lock" for itself.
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

int readCount(QSettings& s, const QString& key)
{
    bool ok = false;
    const int n = s.value(key, 0).toInt(&ok);
    return ok && n > 0 ? n : 0;
}

// Writes the new count; false when it did not reach the file.
bool writeCount(QSettings& s, const QString& key, int n)
{
    s.setValue(key, n);
    s.sync();
    return s.status() == QSettings::NoError;
}
} // namespace

QString PrintCountStore::defaultFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/zelmora/folioforge-player.ini");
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

QString PrintCountStore::keyFor(const QString& identifier)
{
    return QStringLiteral("printcount/") + settingsName(identifier);
}

int PrintCountStore::count(const QString& identifier) const
{
    const StoreLock lock(m_file);
    QSettings s(m_file, QSettings::IniFormat);
    return readCount(s, keyFor(identifier));
}

int PrintCountStore::add(const QString& identifier)
{
    const StoreLock lock(m_file);
    if (!lock.held())
        return -1;
    QSettings s(m_file, QSettings::IniFormat);
    const int n = readCount(s, keyFor(identifier)) + 1;
    return writeCount(s, keyFor(identifier), n) ? n : -1;
}

bool PrintCountStore::reserve(const QString& identifier, int limit)
{
    const StoreLock lock(m_file);
    if (!lock.held())
        return false;
    QSettings s(m_file, QSettings::IniFormat);
    const int n = readCount(s, keyFor(identifier));
    if (limit > 0 && n >= limit)
        return false;
    return writeCount(s, keyFor(identifier), n + 1);
}

void PrintCountStore::giveBack(const QString& identifier)
{
    const StoreLock lock(m_file);
    if (!lock.held())
        return;
    QSettings s(m_file, QSettings::IniFormat);
    const int n = readCount(s, keyFor(identifier));
    if (n > 0)
        writeCount(s, keyFor(identifier), n - 1);
}

} // namespace ff::player
