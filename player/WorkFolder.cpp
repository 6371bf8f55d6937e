/*
 * Creates a private temporary folder, maps package names onto paths inside it and writes files
 * there. resolve refuses any name that could reach outside the folder. createFile builds the
 * folders below it and opens the file without following links. writeFile and extract push data
 * through writeAll, and remove or the destructor deletes the whole tree.
 */
#include "player/WorkFolder.h"

#include "platform/Platform.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ff::player {

WorkFolder::WorkFolder()
{
    QByteArray templ = QFile::encodeName(platform::tempPath() + QStringLiteral("folioforge-player-XXXXXX"));
    // mkdtemp creates the folder with mode 0700 and a name nobody else holds.
    if (::mkdtemp(templ.data()) == nullptr) {
        // On failure the path stays empty, so isValid is false and resolve refuses every name.
        m_error = QStringLiteral("Cannot create the working folder: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    m_path = QFile::decodeName(templ);
}

WorkFolder::~WorkFolder() { remove(); }

void WorkFolder::remove()
{
    if (m_path.isEmpty())
        return;
    platform::deleteTree(m_path);
    // Clearing the path makes a second call, such as the destructor's after remove, do nothing.
    m_path.clear();
}

std::optional<QString> WorkFolder::resolve(const QString& relativeName) const
{
    if (m_path.isEmpty() || relativeName.isEmpty())
        return std::nullopt;
    // Both separators count: names come from a system that uses "\".
    static const QRegularExpression separator(QStringLiteral("[\\\\/]"));
    const QStringList parts = relativeName.split(separator);
    QStringList clean;
    for (const QString& p : parts) {
        if (p.isEmpty() || p == QLatin1String(".") || p == QLatin1String(".."))
            return std::nullopt; // covers a leading separator (absolute) and "a//b"
        for (QChar c : p)
            if (c.unicode() < 32 || c == QLatin1Char(':'))
                return std::nullopt; // drive letters, streams, control characters
        clean << p;
    }
    // "addi\a.mp3" becomes the folder path followed by /addi/a.mp3, while "/x" and "a/../b" are
    // refused.
    return m_path + QLatin1Char('/') + clean.join(QLatin1Char('/'));
}

int WorkFolder::createFile(const QString& relativeName, QString* absolutePath)
{
    const auto target = resolve(relativeName);
    if (!target)
        return -1;
    // Create each folder below ours without following links.
    const QString rel = target->mid(m_path.size() + 1);
    const QStringList parts = rel.split(QLatin1Char('/'));
    QString dir = m_path;
    for (int i = 0; i + 1 < parts.size(); ++i) {
        dir += QLatin1Char('/') + parts[i];
        const QByteArray d = QFile::encodeName(dir);
        if (::mkdir(d.constData(), 0700) != 0 && errno != EEXIST)
            return -1;
        struct stat st {};
        // lstat does not follow links, so a link where a folder is expected fails the S_ISDIR
        // check instead of leading elsewhere.
        if (::lstat(d.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
            return -1;
    }
    if (absolutePath)
        *absolutePath = *target;
    // O_NOFOLLOW refuses a link as the last part of the path; O_TRUNC empties a file that already
    // exists.
    return ::open(QFile::encodeName(*target).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
}

namespace {
bool writeAll(int fd, const char* p, int64_t n)
{
    while (n > 0) {
        const ssize_t w = ::write(fd, p, size_t(n));
        if (w < 0 && errno == EINTR)
            continue;
        // A write of zero bytes counts as a failure, so the loop cannot spin forever; EINTR
        // retries the same piece.
        if (w <= 0)
            return false;
        p += w;
        n -= w;
    }
    return true;
}
} // namespace

bool WorkFolder::writeFile(const QString& relativeName, const QByteArray& data)
{
    QString path;
    const int fd = createFile(relativeName, &path);
    if (fd < 0)
        return false;
    const bool ok = writeAll(fd, data.constData(), data.size());
    // close is checked as well, since a write error may only show when the file is closed.
    return ::close(fd) == 0 && ok;
}

bool WorkFolder::extract(PackageReader& reader, const PackageReader::Entry& entry, const QString& relativeName)
{
    QString path;
    const int fd = createFile(relativeName, &path);
    if (fd < 0)
        return false;
    bool ok = reader.readInto(entry, [fd](const char* data, int64_t n) { return writeAll(fd, data, n); });
    ok = ::close(fd) == 0 && ok;
    if (!ok)
        ::unlink(QFile::encodeName(path).constData());
    return ok;
}

} // namespace ff::player
