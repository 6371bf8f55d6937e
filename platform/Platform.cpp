/*
 * Implements the Linux side of a Windows-style platform layer: code page conversion between
 * QString and bytes, folder and temp paths, GUIDs, entry sizes, an exclusively locked file,
 * opening targets through xdg-open, and a process-wide registry of embedded resources.
 * ExclusiveFile keeps one descriptor from open until close, and size, seek, pos, read and writeAll
 * all act on it. The resource registry is a single map shared by the whole process;
 * registerResource and findResource both take the same mutex before touching it.
 */
#include "platform/Platform.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <QUuid>
#include <QtEndian>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ff::platform {

namespace {
// Starts as UTF-8; setActiveCodePage replaces it and activeCodePage reads it back.
int g_codePage = CP_UTF8;

// Windows-1252 0x80..0x9F; 0 marks the five unassigned positions.
constexpr char16_t k1252High[32] = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
    0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};
} // namespace

int activeCodePage() { return g_codePage; }
void setActiveCodePage(int codePage) { g_codePage = codePage; }

// Any code page other than CP_1252 is treated as UTF-8. For 1252 each code point is mapped on its
// own: below 0x80 or in 0xA0..0xFF it becomes the same byte, a value found in the table becomes
// 0x80 plus its index, and anything else becomes '?'. For example, U+00E9 gives byte 0xE9.
QByteArray toAnsi(const QString& text, int codePage)
{
    if (codePage != CP_1252)
        return text.toUtf8();
    QByteArray out;
    out.reserve(text.size());
    const auto ucs4 = text.toUcs4();
    for (char32_t c : ucs4) {
        char b = '?';
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            b = char(c);
        } else {
            for (int i = 0; i < 32; ++i)
                if (k1252High[i] && k1252High[i] == c)
                    b = char(0x80 + i);
        }
        out.append(b);
    }
    return out;
}

// Produces exactly one QChar per byte. Bytes 0x80..0x9F go through the table, and where the entry
// is zero the byte keeps its own value, so 0x81 becomes U+0081. Every other byte becomes the code
// point of the same value.
QString fromAnsi(const QByteArray& bytes, int codePage)
{
    if (codePage != CP_1252)
        return QString::fromUtf8(bytes);
    QString out;
    out.reserve(bytes.size());
    for (char ch : bytes) {
        auto b = uint8_t(ch);
        if (b >= 0x80 && b < 0xA0)
            out.append(QChar(k1252High[b - 0x80] ? k1252High[b - 0x80] : char16_t(b)));
        else
            out.append(QChar(char16_t(b)));
    }
    return out;
}

// Only CSIDL_COMMON_APPDATA is answered; other ids give an empty string. Trailing slashes are
// stripped, but a lone "/" is kept.
QString specialFolderPath(int csidl)
{
    if (csidl != CSIDL_COMMON_APPDATA)
        return {};
    QString dir = qEnvironmentVariable("XDG_DATA_HOME");
    if (dir.isEmpty())
        dir = QDir::homePath() + "/.local/share";
    while (dir.size() > 1 && dir.endsWith('/'))
        dir.chop(1);
    return dir;
}

// The result always ends with a slash, so a file name can be appended directly.
QString tempPath()
{
    QString t = QDir::tempPath();
    if (!t.endsWith('/'))
        t += '/';
    return t;
}

Guid createGuid()
{
    const QUuid u = QUuid::createUuid();
    Guid g;
    g.data1 = u.data1;
    g.data2 = u.data2;
    g.data3 = u.data3;
    std::memcpy(g.data4, u.data4, 8);
    return g;
}

// Produces the braced, upper-case registry form; the last group joins data4[2] through data4[7].
QString guidToString(const Guid& g)
{
    QString s = QString::asprintf("{%08X-%04X-%04X-%02X%02X-", g.data1, g.data2, g.data3, g.data4[0], g.data4[1]);
    for (int i = 2; i < 8; ++i)
        s += QString::asprintf("%02X", g.data4[i]);
    return s + "}";
}

// Returns nullopt for an empty path or a missing entry, and 0 for a directory. stat follows links;
// if the target is missing or not a regular file, lstat describes the link itself, so a link to a
// directory reports the link's own size rather than 0.
std::optional<int64_t> findEntrySize(const QString& path)
{
    const QByteArray abs = QFileInfo(path).absoluteFilePath().toLocal8Bit();
    struct stat st{};
    if (path.isEmpty())
        return std::nullopt;
    // A link to a regular file counts as that file; anything else as the entry itself.
    if (::stat(abs.constData(), &st) != 0 || !S_ISREG(st.st_mode)) {
        if (::lstat(abs.constData(), &st) != 0)
            return std::nullopt;
    }
    return S_ISDIR(st.st_mode) ? 0 : int64_t(st.st_size);
}

// ---- ExclusiveFile ----------------------------------------------------------
ExclusiveFile::~ExclusiveFile() { close(); }

// The order matters: open without blocking, refuse anything that is not a regular file, take a
// non-blocking exclusive flock, and only then truncate. m_inUse is set only when the lock is
// refused. If fstat fails, st stays zeroed and the message reads "Not a regular file".
bool ExclusiveFile::open(const QString& path, Mode mode)
{
    close();
    m_inUse = false;
    m_path = path;
    // Never blocks: a FIFO or device in place of a file is refused below.
    int flags = O_CLOEXEC | O_NONBLOCK;
    switch (mode) {
    case ReadOnly: flags |= O_RDONLY; break;
    case ReadWrite: flags |= O_RDWR; break;
    case CreateTruncate: flags |= O_RDWR | O_CREAT; break;
    }
    const QByteArray p = path.toLocal8Bit();
    int fd = ::open(p.constData(), flags, 0644);
    if (fd < 0) {
        m_error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    struct stat st{};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        m_error = S_ISDIR(st.st_mode) ? QStringLiteral("Is a directory") : QStringLiteral("Not a regular file");
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        m_error = QStringLiteral("The file is in use by another process");
        m_inUse = true;
        ::close(fd);
        return false;
    }
    // Truncate only once the lock is ours, so a holder's data is never cut.
    if (mode == CreateTruncate && ::ftruncate(fd, 0) != 0) {
        m_error = QString::fromLocal8Bit(std::strerror(errno));
        ::close(fd);
        return false;
    }
    m_fd = fd;
    return true;
}

void ExclusiveFile::close()
{
    if (m_fd >= 0) {
        ::close(m_fd); // releases the flock
        m_fd = -1;
    }
}

// Gives -1 when no file is open or fstat fails.
int64_t ExclusiveFile::size() const
{
    struct stat st{};
    if (m_fd < 0 || ::fstat(m_fd, &st) != 0)
        return -1;
    return st.st_size;
}

// Succeeds only when lseek lands exactly on pos.
bool ExclusiveFile::seek(int64_t pos) { return m_fd >= 0 && ::lseek(m_fd, pos, SEEK_SET) == pos; }
bool ExclusiveFile::seekEnd() { return m_fd >= 0 && ::lseek(m_fd, 0, SEEK_END) >= 0; }
int64_t ExclusiveFile::pos() const { return m_fd < 0 ? -1 : ::lseek(m_fd, 0, SEEK_CUR); }

// Loops until n bytes arrive or end of file, retrying on EINTR. Returns the count, which can be
// less than n at end of file, or -1 on error.
int64_t ExclusiveFile::read(void* buf, int64_t n)
{
    auto* p = static_cast<char*>(buf);
    int64_t got = 0;
    while (got < n) {
        ssize_t r = ::read(m_fd, p + got, size_t(n - got));
        if (r < 0) {
            if (errno == EINTR)
                continue;
            m_error = QString::fromLocal8Bit(std::strerror(errno));
            return -1;
        }
        if (r == 0)
            break;
        got += r;
    }
    return got;
}

// Keeps writing after partial writes and EINTR until every byte is out, or an error occurs.
bool ExclusiveFile::writeAll(const void* buf, int64_t n)
{
    auto* p = static_cast<const char*>(buf);
    while (n > 0) {
        ssize_t w = ::write(m_fd, p, size_t(n));
        if (w < 0) {
            if (errno == EINTR)
                continue;
            m_error = QString::fromLocal8Bit(std::strerror(errno));
            return false;
        }
        p += w;
        n -= w;
    }
    return true;
}

// ---- Shell ------------------------------------------------------------------
bool deleteTree(const QString& folder)
{
    // Refuses empty, missing and non-directory paths as well as symbolic links, so
    // removeRecursively is never called through a link.
    QFileInfo fi(folder);
    if (folder.isEmpty() || !fi.exists() || !fi.isDir() || fi.isSymLink())
        return false;
    return QDir(folder).removeRecursively();
}

bool isAllowedWebAddress(const QString& address)
{
    // Trims the text and parses it strictly; the scheme check ignores case.
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == "http" || scheme == "https" || scheme == "mailto");
}

// Web addresses are passed fully encoded and directories as absolute paths; anything else, plain
// files included, is refused. The result tells only whether xdg-open started.
bool shellOpen(const QString& target)
{
    QString arg;
    if (isAllowedWebAddress(target))
        arg = QUrl(target.trimmed()).toString(QUrl::FullyEncoded);
    else if (QFileInfo(target).isDir())
        arg = QFileInfo(target).absoluteFilePath();
    else
        return false;
    return QProcess::startDetached(QStringLiteral("xdg-open"), {arg});
}

bool openFileWithDefaultApp(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return false;
    return QProcess::startDetached(QStringLiteral("xdg-open"), {info.absoluteFilePath()});
}

// ---- Resources --------------------------------------------------------------
namespace {
std::mutex g_resMutex;
std::map<QString, ResourceData>& resourceTable()
{
    static std::map<QString, ResourceData> table;
    return table;
}
// Both parts are upper-cased so lookups ignore case, and they are joined with a NUL, so the pair
// "A","BC" never collides with "AB","C".
QString resourceKey(const QString& type, const QString& name) { return type.toUpper() + QChar(0) + name.toUpper(); }
} // namespace

// A later registration under the same type and name replaces the earlier one.
void registerResource(const QString& type, const QString& name, const unsigned char* data, int64_t size)
{
    std::lock_guard lock(g_resMutex);
    resourceTable()[resourceKey(type, name)] = ResourceData{data, size};
}

// Returns nullopt when nothing is registered under that type and name.
std::optional<ResourceData> findResource(const QString& type, const QString& name)
{
    std::lock_guard lock(g_resMutex);
    auto it = resourceTable().find(resourceKey(type, name));
    if (it == resourceTable().end())
        return std::nullopt;
    return it->second;
}

} // namespace ff::platform
