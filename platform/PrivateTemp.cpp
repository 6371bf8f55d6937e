/*
 * Finds a private temporary folder for this user and checks that folders there are real folders,
 * owned by the effective user and closed to others. It also manages one run's staging folder below
 * it. create() makes the staging folder, holds it with a non-blocking exclusive flock on a
 * descriptor kept in m_lockFd, and writes an owner file holding the process id. remove() empties
 * and deletes the folder, owner file last. Paths of staging folders, and of files recorded outside
 * them, are also copied into fixed static slot tables, so removeStagingNow() can delete them from
 * a signal handler without allocating. removeAbandoned() deletes staging folders that no living
 * process holds.
 */
#include "platform/PrivateTemp.h"

#include "platform/Platform.h"
#include "platform/SafeFiles.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace ff::platform {

namespace {
QByteArray native(const QString& path) { return QFile::encodeName(path); }

// Stores the message when the caller asked for one and returns false, so error paths can return
// its result directly.
bool fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

constexpr char kOwnerFile[] = "owner";     // written once the folder is held
constexpr char kOutsideFile[] = "outside"; // files of the run outside the folder
constexpr int kSettleSeconds = 60;         // an unheld folder without owner file is left alone this long

// ---- What a second interrupt removes (fixed storage, no allocation) ----------
struct Slot {
    // Set by claim() through a compare-exchange, so two threads cannot take one slot;
    // removeStagingNow() only reads slots whose flag is set.
    std::atomic<bool> used{false};
    // claim() refuses paths that would not fit here together with their terminating zero.
    char path[4096] = {};
};
// At most four staging folders and eight outside files are tracked; beyond that claim() returns
// nullptr and the path is not tracked for removeStagingNow().
Slot g_stagingSlots[4];
Slot g_outsideSlots[8];

// Copies the path and its terminating zero into the first free slot and marks the slot used.
// Returns nullptr when the path is 4096 bytes or longer, or when every slot is taken.
Slot* claim(Slot* table, size_t n, const QByteArray& path)
{
    if (path.size() >= qsizetype(sizeof(Slot::path)))
        return nullptr;
    for (size_t i = 0; i < n; ++i) {
        bool expected = false;
        // The plain load skips busy slots cheaply; the compare-exchange settles a race between two
        // callers for the same free slot.
        if (table[i].used.load() || !table[i].used.compare_exchange_strong(expected, true))
            continue;
        std::memcpy(table[i].path, path.constData(), size_t(path.size()) + 1);
        return &table[i];
    }
    return nullptr;
}

// Frees every used slot holding exactly this path, so a path claimed twice is freed in both slots.
void release(Slot* table, size_t n, const QByteArray& path)
{
    for (size_t i = 0; i < n; ++i)
        if (table[i].used.load() && std::strcmp(table[i].path, path.constData()) == 0)
            table[i].used.store(false);
}

// Makes one folder level below a private folder, or checks the one there.
bool makePrivateChild(const QString& folder, QString* error)
{
    // An existing entry is accepted here; checkPrivateFolder() then decides whether it is a real
    // folder of ours.
    if (::mkdir(native(folder).constData(), 0700) != 0 && errno != EEXIST)
        return fail(error, QStringLiteral("Cannot create folder \"%1\": %2").arg(folder, errorText(errno)));
    return checkPrivateFolder(folder, error);
}

// True only for a regular file, not a link, owned by the effective user, whose name is ".ff",
// twelve lower-case letters or digits, then ".tmp". removeAbandoned() deletes only recorded files
// that pass this test.
bool isOurWorkingName(const QString& path)
{
    static const QRegularExpression re(QStringLiteral("^\\.ff[0-9a-z]{12}\\.tmp$"));
    struct stat st {};
    return re.match(QFileInfo(path).fileName()).hasMatch() && ::lstat(native(path).constData(), &st) == 0 &&
           S_ISREG(st.st_mode) && st.st_uid == ::geteuid();
}
} // namespace

// Prefers an absolute XDG_RUNTIME_DIR that passes checkPrivateFolder(). Otherwise it takes an
// absolute TMPDIR, or /tmp, with trailing slashes stripped. For example, TMPDIR=/var/tmp// and uid
// 1000 give /var/tmp/, the fixed prefix, "1000", and a final "/".
QString privateTempPath()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.startsWith(QLatin1Char('/')) && checkPrivateFolder(runtime, nullptr))
        return runtime.endsWith(QLatin1Char('/')) ? runtime : runtime + QLatin1Char('/');
    QString base = qEnvironmentVariable("TMPDIR");
    if (!base.startsWith(QLatin1Char('/')))
        base = QStringLiteral("/tmp");
    // Stops at one character, so a bare "/" stays "/".
    while (base.size() > 1 && base.endsWith(QLatin1Char('/')))
        base.chop(1);
    const QString own = base + QStringLiteral("/zelmora-") + QString::number(::geteuid());
    ::mkdir(native(own).constData(), 0700); // an existing one is checked by its users
    return own + QLatin1Char('/');
}

bool checkPrivateFolder(const QString& folder, QString* error)
{
    // Without a trailing separator, so that a link in its place is not followed.
    QString bare = folder;
    // O_NOFOLLOW only refuses a link in the last component, and "link/" would resolve through the
    // link, so the slashes go first.
    while (bare.size() > 1 && bare.endsWith(QLatin1Char('/')))
        bare.chop(1);
    const QByteArray p = native(bare);
    // A link or a non-folder fails here with ELOOP or ENOTDIR, which is reported as not a folder
    // of ours.
    const int fd = ::open(p.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        const int e = errno;
        if (fd >= 0)
            ::close(fd);
        return fail(error, QStringLiteral("Cannot use the temporary folder \"%1\": %2")
                               .arg(folder, e == ELOOP || e == ENOTDIR ? QStringLiteral("it is not a folder of ours")
                                                                       : errorText(e)));
    }
    // The owner must be the effective user. Any group or other permission bit is then cleared
    // through the open descriptor, so the check and the change act on the same folder; mode 0755,
    // for example, becomes 0700.
    bool ok = st.st_uid == ::geteuid();
    if (ok && (st.st_mode & 077) != 0)
        ok = ::fchmod(fd, 0700) == 0;
    ::close(fd);
    if (!ok)
        return fail(error, QStringLiteral("Cannot use the temporary folder \"%1\": it belongs to another user")
                               .arg(folder));
    return true;
}

// ---- StagingFolder -----------------------------------------------------------------
namespace {
// Empties a staging folder and removes it, its owner file last: a folder of
// ours without one is then only ever one being made, which the next run leaves
// alone for a while, never one whose removal was cut short.
bool removeStagingTree(const QString& path)
{
    // Refuses an empty path, a link or anything that is not a folder, so a link placed at the top
    // is not followed.
    const QFileInfo info(path);
    if (path.isEmpty() || info.isSymLink() || !info.isDir())
        return false;
    const QDir dir(path);
    bool ok = true;
    for (const QString& name : dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        if (name == QLatin1String(kOwnerFile))
            continue;
        const QFileInfo entry(dir.filePath(name));
        // Folders that are not links are removed recursively; files and links are unlinked. Every
        // entry is tried, but ok stays false once any entry fails.
        ok = (entry.isDir() && !entry.isSymLink() ? QDir(entry.filePath()).removeRecursively()
                                                  : QFile::remove(entry.filePath())) &&
             ok;
    }
    QFile::remove(dir.filePath(QLatin1String(kOwnerFile)));
    // Succeeds only when every entry went and the folder itself could be removed.
    return QDir().rmdir(path) && ok;
}
} // namespace

QString StagingFolder::root() { return privateTempPath() + QStringLiteral("zelmora/temp"); }

bool StagingFolder::create(const QString& uniqueName, QString* error)
{
    // Drops any folder this object already holds, so one object owns at most one folder.
    remove();
    const QString temp = privateTempPath();
    // Each level is made with mode 0700, or vetted if it exists, from the top down, so no level
    // lies inside a folder another user controls.
    if (!checkPrivateFolder(temp, error) || !makePrivateChild(temp + QStringLiteral("zelmora"), error) ||
        !makePrivateChild(temp + QStringLiteral("zelmora/temp"), error))
        return false;
    const QString rootFolder = temp + QStringLiteral("zelmora/temp");
    // Clears the folders of dead runs before making the new one, which does not exist yet and so
    // cannot be among them.
    removeAbandoned(rootFolder);

    const QString path = rootFolder + QLatin1Char('/') + uniqueName;
    const QByteArray p = native(path);
    // No EEXIST tolerance here: a name already in use is a failure, not a folder to reuse.
    if (::mkdir(p.constData(), 0700) != 0)
        return fail(error, QStringLiteral("Cannot create folder \"%1\": %2").arg(path, errorText(errno)));
    const int fd = ::open(p.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    // The lock is taken on the descriptor that is kept, so another run's removeAbandoned() finds
    // it held and skips the folder. On failure the new empty folder is removed again.
    if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int e = errno;
        if (fd >= 0)
            ::close(fd);
        ::rmdir(p.constData());
        return fail(error, QStringLiteral("Cannot use folder \"%1\": %2").arg(path, errorText(e)));
    }
    m_lockFd = fd;
    m_path = path;
    // Registered as soon as the folder is held, so removeStagingNow() also covers it while the
    // owner file is being written.
    claim(g_stagingSlots, std::size(g_stagingSlots), p);
    QString why;
    // Until the owner file exists, other runs leave an unheld folder alone for kSettleSeconds. A
    // failure to write it removes the folder again and reports the reason.
    if (!createNewFile(path + QLatin1Char('/') + QLatin1String(kOwnerFile), QByteArray::number(::getpid()) + '\n', &why)) {
        remove();
        return fail(error, why);
    }
    return true;
}

void StagingFolder::recordOutsideFile(const QString& path)
{
    // Does nothing before create() succeeds or after remove().
    if (m_path.isEmpty())
        return;
    const QByteArray p = native(path);
    // The path is tracked in memory for removeStagingNow() and in the outside file, which another
    // run's removeAbandoned() reads if this process dies.
    claim(g_outsideSlots, std::size(g_outsideSlots), p);
    // O_APPEND adds one line per path, and O_NOFOLLOW refuses a link in the record's place. A
    // failed open or write leaves the path tracked in memory only.
    const int fd = ::open(native(m_path + QLatin1Char('/') + QLatin1String(kOutsideFile)).constData(),
                          O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    const QByteArray line = p + '\n';
    [[maybe_unused]] const ssize_t n = ::write(fd, line.constData(), size_t(line.size()));
    ::close(fd);
}

void StagingFolder::remove()
{
    if (m_path.isEmpty())
        return;
    // Files recorded outside are the run's own to keep or drop by now.
    QFile rec(m_path + QLatin1Char('/') + QLatin1String(kOutsideFile));
    // Only the in-memory slots are released; the recorded files themselves are not deleted here.
    if (rec.open(QIODevice::ReadOnly))
        for (const QByteArray& line : rec.readAll().split('\n'))
            if (!line.isEmpty())
                release(g_outsideSlots, std::size(g_outsideSlots), line);
    // The tree goes while the lock descriptor is still open, so no other run's removeAbandoned()
    // can take the folder in between.
    removeStagingTree(m_path);
    release(g_stagingSlots, std::size(g_stagingSlots), native(m_path));
    if (m_lockFd >= 0)
        ::close(m_lockFd);
    m_lockFd = -1;
    m_path.clear();
}

int StagingFolder::removeAbandoned(const QString& rootFolder)
{
    // Only folders named with 32 upper-case hex digits are considered; every other entry under the
    // root is left alone.
    static const QRegularExpression ours(QStringLiteral("^[0-9A-F]{32}$"));
    int removed = 0;
    const QStringList names = QDir(rootFolder).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System);
    for (const QString& name : names) {
        if (!ours.match(name).hasMatch())
            continue;
        const QString path = rootFolder + QLatin1Char('/') + name;
        const QByteArray p = native(path);
        // Opened without following links, so the owner check, the owner-file test and the lock all
        // apply to the folder itself.
        const int fd = ::open(p.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st {}, owner {};
        const bool mine = ::fstat(fd, &st) == 0 && st.st_uid == ::geteuid();
        // A folder just made by a living run is held within moments; one
        // without its owner file is only taken once it is old.
        const bool settled = ::fstatat(fd, kOwnerFile, &owner, AT_SYMLINK_NOFOLLOW) == 0 ||
                             std::time(nullptr) - st.st_mtime > kSettleSeconds;
        // The non-blocking lock is granted only when no open descriptor holds one, and flock locks
        // go when their holder exits.
        if (mine && settled && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            QFile rec(path + QLatin1Char('/') + QLatin1String(kOutsideFile));
            // A recorded file is unlinked only if it still looks like one of our working files; a
            // line naming any other file is skipped.
            if (rec.open(QIODevice::ReadOnly))
                for (const QByteArray& line : rec.readAll().split('\n'))
                    if (!line.isEmpty() && isOurWorkingName(QFile::decodeName(line)))
                        ::unlink(line.constData());
            if (removeStagingTree(path))
                ++removed;
        }
        ::close(fd);
    }
    return removed;
}

// ---- Second interrupt --------------------------------------------------------------
namespace {
// Layout of one record from the getdents64 system call. Entries are read raw because readdir is
// not among the async-signal-safe functions.
struct LinuxDirent64 {
    ino64_t d_ino;
    off64_t d_off;
    unsigned short d_reclen;
    unsigned char d_type;
    char d_name[];
};
} // namespace

void removeStagingNow()
{
    // Recorded outside files go first, each unlinked by its stored path.
    for (Slot& s : g_outsideSlots)
        if (s.used.load())
            ::unlink(s.path);
    for (Slot& s : g_stagingSlots) {
        if (!s.used.load())
            continue;
        const int fd = ::open(s.path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        // Stack buffer, aligned for the 64-bit fields at the start of each record.
        alignas(8) char buf[4096];
        for (;;) {
            // n is the number of bytes filled: 0 at the end of the folder and negative on error,
            // and either one ends the loop.
            const long n = ::syscall(SYS_getdents64, fd, buf, sizeof buf);
            if (n <= 0)
                break;
            // Each record's d_reclen is the step to the next record within the n bytes.
            for (long off = 0; off < n;) {
                auto* d = reinterpret_cast<LinuxDirent64*>(buf + off);
                if (std::strcmp(d->d_name, ".") != 0 && std::strcmp(d->d_name, "..") != 0 &&
                    std::strcmp(d->d_name, kOwnerFile) != 0)
                    ::unlinkat(fd, d->d_name, 0); // the folder holds files only
                off += d->d_reclen;
            }
        }
        ::unlinkat(fd, kOwnerFile, 0); // last, as in removeStagingTree()
        ::close(fd);
        ::rmdir(s.path);
    }
}

} // namespace ff::platform
