/*
 * Finds this user's processes whose executable name matches the list and ends them in two steps.
 * Each check, run by the timer every interval, first sends SIGKILL to any process asked to end at
 * the previous check that has not exited yet. It then opens a pidfd for each new match, re-reads
 * its /proc entry to confirm it is still the same process, and sends SIGTERM through that handle.
 * The handles wait in m_pending until the next check or the destructor.
 */
#include "player/ProgramCloser.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <csignal>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace ff::player {

namespace {

QByteArray readSmall(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly | QIODevice::Unbuffered) ? f.read(65536) : QByteArray();
}

bool readProcess(const QString& dir, pid_t pid, ProcessInfo& out)
{
    out.pid = pid;
    // stat: "pid (comm) state ppid ..."; comm may hold spaces and parentheses.
    const QByteArray stat = readSmall(dir + QStringLiteral("/stat"));
    // Searching from the last ')' copes with any comm; in "1 (a b) S 0 ..." the fields after ") "
    // start at the state, so fields[1] is the ppid and fields[19] the starttime, stat's 22nd
    // field.
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0)
        return false;
    const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
    if (fields.size() < 20)
        return false;
    out.parent = pid_t(fields[1].toInt());
    out.startTime = fields[19].toULongLong();
    bool haveUid = false;
    for (const QByteArray& line : readSmall(dir + QStringLiteral("/status")).split('\n'))
        if (line.startsWith("Uid:")) {
            // The first of the Uid values is the real user id.
            const QList<QByteArray> ids = line.mid(4).simplified().split(' ');
            out.uid = uid_t(ids.value(0).toUInt(&haveUid));
            break;
        }
    if (!haveUid)
        return false;
    // The executable's file name; a process whose executable we may not see
    // names itself by its first argument.
    QString exe = QFile::symLinkTarget(dir + QStringLiteral("/exe"));
    // Drops the 10-character " (deleted)" suffix so a replaced executable still matches by name.
    if (exe.endsWith(QLatin1String(" (deleted)")))
        exe.chop(10);
    if (exe.isEmpty())
        exe = QFile::decodeName(readSmall(dir + QStringLiteral("/cmdline")).split('\0').value(0));
    out.name = exe.section(QLatin1Char('/'), -1);
    return !out.name.isEmpty();
}

int pidfdOpen(pid_t pid)
{
#ifdef SYS_pidfd_open
    // Gives -1 when the call is unavailable or the process is gone; the caller then skips the
    // process.
    return int(::syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
    return -1;
#endif
}

bool pidfdSignal(int fd, int sig)
{
#ifdef SYS_pidfd_send_signal
    return ::syscall(SYS_pidfd_send_signal, fd, sig, nullptr, 0) == 0;
#else
    (void)fd;
    (void)sig;
    return false;
#endif
}

// A pidfd polls readable once its process has exited; the zero timeout never blocks.
bool exited(int pidfd)
{
    pollfd p{pidfd, POLLIN, 0};
    return ::poll(&p, 1, 0) > 0;
}

} // namespace

QVector<ProcessInfo> ReadProcesses(const QString& procRoot)
{
    QVector<ProcessInfo> out;
    const QStringList entries = QDir(procRoot).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& e : entries) {
        bool isPid = false;
        const int pid = e.toInt(&isPid);
        if (!isPid || pid <= 0)
            continue;
        ProcessInfo info;
        if (readProcess(procRoot + QLatin1Char('/') + e, pid_t(pid), info))
            out.append(info);
    }
    return out;
}

QString ComparableProgramName(const QString& name)
{
    QString n = name.trimmed();
    for (QChar& c : n)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 32);
    return n;
}

QVector<ProcessInfo> ListedProcesses(const QVector<ProcessInfo>& all, const QStringList& names, pid_t self, uid_t uid)
{
    QHash<pid_t, pid_t> parents;
    for (const ProcessInfo& p : all)
        parents.insert(p.pid, p.parent);
    QSet<pid_t> spared{self};
    // Walks parent links upward from self; a pid of 0, a missing entry or a pid seen before ends
    // the walk.
    for (pid_t p = parents.value(self, 0); p > 0 && !spared.contains(p); p = parents.value(p, 0))
        spared.insert(p);
    if (const pid_t pp = ::getppid(); self == ::getpid())
        spared.insert(pp); // even when /proc hides the parent
    QVector<ProcessInfo> out;
    for (const ProcessInfo& p : all)
        if (p.uid == uid && !spared.contains(p.pid) && p.pid > 1 && names.contains(ComparableProgramName(p.name)))
            out.append(p);
    return out;
}

ProgramCloser::ProgramCloser(const QStringList& names, int intervalSeconds, QObject* parent)
    : QObject(parent), m_names(names)
{
    // Intervals below one second become one second: 0 gives 1000 ms.
    m_timer.setInterval(std::max(1, intervalSeconds) * 1000);
    connect(&m_timer, &QTimer::timeout, this, [this] { checkNow(); });
}

ProgramCloser::~ProgramCloser()
{
    for (const Pending& p : m_pending)
        ::close(p.pidfd);
}

void ProgramCloser::start()
{
    // With an empty list the timer never starts; only direct checkNow calls run.
    if (!m_names.isEmpty())
        m_timer.start();
}

void ProgramCloser::killStragglers()
{
    // Asked politely one interval ago and still there: ended for good.
    for (const Pending& p : m_pending) {
        // The handle is closed either way, so every pending entry ends here.
        if (!exited(p.pidfd))
            pidfdSignal(p.pidfd, SIGKILL);
        ::close(p.pidfd);
    }
    m_pending.clear();
}

QVector<ProcessInfo> ProgramCloser::checkNow()
{
    killStragglers();
    QVector<ProcessInfo> ended;
    for (const ProcessInfo& p : ListedProcesses(ReadProcesses(), m_names, ::getpid(), ::getuid())) {
        // Hold the process by a handle first, then make sure the pid still
        // names the process that was read: a pid can be reused.
        const int fd = pidfdOpen(p.pid);
        if (fd < 0)
            continue;
        ProcessInfo now;
        // A different start time, user or name means the pid was reused; that, or a failed signal,
        // closes the handle and leaves the process unrecorded.
        if (!readProcess(QStringLiteral("/proc/%1").arg(p.pid), p.pid, now) || now.startTime != p.startTime ||
            now.uid != p.uid || ComparableProgramName(now.name) != ComparableProgramName(p.name) ||
            !pidfdSignal(fd, SIGTERM)) {
            ::close(fd);
            continue;
        }
        m_pending.append({fd, p.pid});
        // Appended for every process signalled, across all checks.
        m_closed << ComparableProgramName(p.name) + QLatin1Char(' ') + QString::number(p.pid);
        ended.append(p);
    }
    ++m_checks;
    emit checked();
    return ended;
}

} // namespace ff::player
