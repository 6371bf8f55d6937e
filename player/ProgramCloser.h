#pragma once
// Closes listed programs while the document is open: every interval, the
// processes of this user whose executable name (spaces trimmed, ASCII letters
// upper-cased) equals a listed name are terminated. Never another user's
// process, never the player itself, never one of its ancestors.
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVector>
#include <sys/types.h>

namespace ff::player {

struct ProcessInfo {
    pid_t pid = 0;
    pid_t parent = 0;
    uid_t uid = 0;           // real user
    QString name;            // executable file name, without its folder
    quint64 startTime = 0;   // in clock ticks since boot; tells a reused pid apart
};

// The processes under `procRoot` ("/proc"); unreadable ones are left out.
QVector<ProcessInfo> ReadProcesses(const QString& procRoot = QStringLiteral("/proc"));
// The name compared with the list.
QString ComparableProgramName(const QString& name);
// The processes to terminate: listed, of user `uid`, neither `self` nor an ancestor of it.
QVector<ProcessInfo> ListedProcesses(const QVector<ProcessInfo>& all, const QStringList& names, pid_t self, uid_t uid);

class ProgramCloser : public QObject {
    Q_OBJECT
public:
    ProgramCloser(const QStringList& names, int intervalSeconds, QObject* parent = nullptr);
    ~ProgramCloser() override;

    // The first check comes one interval from now, then one every interval.
    void start();
    // Checks now; returns the processes asked to end.
    QVector<ProcessInfo> checkNow();
    int checks() const { return m_checks; }
    const QStringList& closed() const { return m_closed; } // "NAME pid" of every process ended

signals:
    void checked();

private:
    void killStragglers();

    QStringList m_names;
    QTimer m_timer;
    int m_checks = 0;
    QStringList m_closed;
    struct Pending {
        int pidfd;
        pid_t pid;
    };
    QVector<Pending> m_pending; // asked to end, killed if still there at the next check
};

} // namespace ff::player
