/*
 * Writes files so that readers never see them half written, and answers stat-based questions about
 * paths. replaceFile builds the new contents under a random hidden name in the target's folder and
 * renames it over the target. PendingOutput keeps an output file open across calls: create()
 * prepares it, the caller fills it through path(), and commit() or discard() ends it. Where
 * O_TMPFILE works, the file stays nameless until commit; otherwise it uses the caller's working
 * name. Error messages join a short action, the quoted path and the system text for errno.
 */
#include "platform/SafeFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ff::platform {

namespace {
// Read by every PendingOutput::create call; setUnnamedAllowed(false) forces the named-file path.
std::atomic<bool> g_unnamedAllowed{true};

QByteArray native(const QString& path) { return QFile::encodeName(path); }

QString folderOf(const QString& path)
{
    const QFileInfo fi(path);
    return fi.absolutePath();
}

bool fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

// "<what> "<file>": <system text>"
QString describe(const QString& what, const QString& file, int e)
{
    return QStringLiteral("%1 \"%2\": %3").arg(what, file, errorText(e));
}

// Loops because write may store only part of the buffer, and retries calls interrupted by a signal
// (EINTR). A write that returns 0 is turned into EIO, so the caller's describe() still has a
// meaningful errno.
bool writeAllFd(int fd, const char* p, qsizetype n)
{
    while (n > 0) {
        const ssize_t w = ::write(fd, p, size_t(n));
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0) {
            if (w == 0)
                errno = EIO;
            return false;
        }
        p += w;
        n -= w;
    }
    return true;
}

// The umask can only be read by setting it, so it is set to 0 and then restored right away.
mode_t currentUmask()
{
    const mode_t m = ::umask(0);
    ::umask(m);
    return m;
}
} // namespace

QString errorText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

bool isRegularFile(const QString& path)
{
    struct stat st {};
    return !path.isEmpty() && ::stat(native(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

// A failed stat counts as not protected, so a missing file reads as writable.
bool isWriteProtected(const QString& path)
{
    struct stat st {};
    if (::stat(native(path).constData(), &st) != 0)
        return false;
    // No write bit at all is the read-only mark, whoever we are (even root).
    return (st.st_mode & 0222) == 0 || ::access(native(path).constData(), W_OK) != 0;
}

bool isSameFile(const QString& a, const QString& b)
{
    struct stat sa {}, sb {};
    if (::stat(native(a).constData(), &sa) != 0 || ::stat(native(b).constData(), &sb) != 0)
        return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// Always ".ff" plus 12 base-36 characters plus ".tmp", 19 characters in all, with about 36^12
// possible names.
QString shortTemporaryName(const QString& folder)
{
    static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    QString name = QStringLiteral(".ff");
    for (int i = 0; i < 12; ++i)
        name += QLatin1Char(digits[QRandomGenerator::global()->bounded(36)]);
    return folder + QLatin1Char('/') + name + QStringLiteral(".tmp");
}

// The target is touched only by the final rename, so every earlier failure leaves it exactly as it
// was.
bool replaceFile(const QString& path, const QByteArray& bytes, QString* error)
{
    const QString folder = folderOf(path);
    struct stat old {};
    const bool hadOld = ::stat(native(path).constData(), &old) == 0;
    QString tmp;
    int fd = -1;
    // Only a name clash (EEXIST) gets a new random name, up to 16 tries; any other error stops at
    // once. O_NOFOLLOW refuses a symbolic link planted at the temporary name.
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        tmp = shortTemporaryName(folder);
        fd = ::open(native(tmp).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
        return fail(error, describe(QStringLiteral("Cannot create a file in"), folder, errno));
    bool ok = writeAllFd(fd, bytes.constData(), bytes.size());
    int e = ok ? 0 : errno;
    // Copies the old permission bits, including setuid, setgid and sticky (07777). A brand-new
    // target keeps 0666 minus the umask.
    if (ok && hadOld && ::fchmod(fd, old.st_mode & 07777) != 0) {
        ok = false;
        e = errno;
    }
    // Flushes the data to disk before the rename, so the name never points at contents that are
    // not yet stored.
    if (ok && ::fsync(fd) != 0) {
        ok = false;
        e = errno;
    }
    // A failure reported by close also counts as a write failure. The first error seen is the one
    // reported.
    if (::close(fd) != 0 && ok) {
        ok = false;
        e = errno;
    }
    if (ok && ::rename(native(tmp).constData(), native(path).constData()) != 0) {
        ok = false;
        e = errno;
    }
    // The temporary file is removed on every failure path, including a failed rename.
    if (!ok) {
        ::unlink(native(tmp).constData());
        return fail(error, describe(QStringLiteral("Cannot write"), path, e));
    }
    return true;
}

bool createNewFile(const QString& path, const QByteArray& bytes, QString* error)
{
    // O_EXCL with O_NOFOLLOW refuses both an existing file and a link at the path. Mode 0600 keeps
    // the file private to its owner.
    const int fd = ::open(native(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return fail(error, describe(QStringLiteral("Cannot create"), path, errno));
    bool ok = writeAllFd(fd, bytes.constData(), bytes.size());
    int e = ok ? 0 : errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        e = errno;
    }
    // Removes the partly written file so no truncated copy is left under the real name.
    if (!ok) {
        ::unlink(native(path).constData());
        return fail(error, describe(QStringLiteral("Cannot write"), path, e));
    }
    return true;
}

// ---- PendingOutput ---------------------------------------------------------------
void PendingOutput::setUnnamedAllowed(bool allowed) { g_unnamedAllowed = allowed; }

bool PendingOutput::create(const QString& target, const QString& workingName, QString* error)
{
    // Drops any earlier file first, so a reused object never leaks a descriptor or a working file.
    discard();
    m_target = target;
    m_planned = workingName;
    const QString folder = folderOf(target);
    const mode_t mode = 0777 & ~currentUmask();
    if (!QFileInfo(folder).isDir()) {
        // Preset so the message still has an error number when mkpath fails without setting errno.
        errno = ENOENT;
        if (!QDir().mkpath(folder))
            return fail(error, describe(QStringLiteral("Cannot create folder"), folder, errno));
    }
#ifdef O_TMPFILE
    // These errno values mean the kernel or file system offers no O_TMPFILE, and the code falls
    // back to a named file. Any other error is reported.
    if (g_unnamedAllowed) {
        const int fd = ::open(native(folder).constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
        if (fd >= 0) {
            // Opened through /proc, so the check below fails when /proc is not mounted. The
            // descriptor is then closed and the named fallback is used.
            const QString via = QStringLiteral("/proc/self/fd/%1").arg(fd);
            // The unnamed file is reached again through its descriptor.
            if (::access(native(via).constData(), F_OK) == 0) {
                m_fd = fd;
                m_path = via;
                return true;
            }
            ::close(fd);
        } else if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL && errno != ENOENT) {
            return fail(error, describe(QStringLiteral("Cannot create a file in"), folder, errno));
        }
    }
#endif
    // No unnamed files here: the working name beside the target.
    const int fd = ::open(native(m_planned).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0)
        return fail(error, describe(QStringLiteral("Cannot create a file in"), folder, errno));
    ::close(fd);
    m_workingName = m_path = m_planned;
    return true;
}

// Sets mode 0777 minus the umask, which makes the file executable. For an unnamed file it first
// links the file under the working name. Then it renames the working name over the target. When
// linkat succeeds but rename fails, m_workingName is already set, so discard() or the destructor
// removes the linked file.
bool PendingOutput::commit(QString* error)
{
    if (m_path.isEmpty())
        return fail(error, QStringLiteral("Nothing to commit"));
    const mode_t mode = 0777 & ~currentUmask();
    if (m_fd >= 0) {
        if (::fchmod(m_fd, mode) != 0)
            return fail(error, describe(QStringLiteral("Cannot write"), m_target, errno));
        // Give the file its working name, then rename it over the target:
        // linking cannot replace a file.
        if (::linkat(AT_FDCWD, native(m_path).constData(), AT_FDCWD, native(m_planned).constData(), AT_SYMLINK_FOLLOW) != 0)
            return fail(error, describe(QStringLiteral("Cannot write"), m_target, errno));
        m_workingName = m_planned;
    } else if (::chmod(native(m_workingName).constData(), mode) != 0) {
        return fail(error, describe(QStringLiteral("Cannot write"), m_target, errno));
    }
    if (::rename(native(m_workingName).constData(), native(m_target).constData()) != 0)
        return fail(error, describe(QStringLiteral("Cannot write"), m_target, errno));
    m_workingName.clear();
    discard();
    return true;
}

// Safe to call repeatedly. After commit, m_workingName is empty, so the renamed target is not
// unlinked.
void PendingOutput::discard()
{
    if (!m_workingName.isEmpty())
        ::unlink(native(m_workingName).constData());
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_workingName.clear();
    m_path.clear();
}

} // namespace ff::platform
