#pragma once
// The user's private temporary folder and the staging folders made in it.
#include <QString>

namespace ff::platform {

// The private temporary folder of this user, ending with "/": $XDG_RUNTIME_DIR
// when it is set, otherwise $TMPDIR (or /tmp) + "/zelmora-<uid>", made with
// mode 0700 when missing. See checkPrivateFolder() before using it.
QString privateTempPath();

// True when the folder is a real folder (not a link), owned by us, that no
// one else may enter. A folder of ours with a looser mode is tightened to 0700.
bool checkPrivateFolder(const QString& folder, QString* error);

// One run's staging folder: <private temp>/zelmora/temp/<32 hex digits>, mode
// 0700, held (locked) for as long as this object lives, removed with everything
// in it when it goes. Folders of runs that died are removed by the next run.
class StagingFolder {
public:
    StagingFolder() = default;
    ~StagingFolder() { remove(); }
    StagingFolder(const StagingFolder&) = delete;
    StagingFolder& operator=(const StagingFolder&) = delete;

    // Creates the folder (and its private parents), after removing what runs
    // that are gone left behind. False (with `error`) when it cannot.
    bool create(const QString& uniqueName, QString* error);
    const QString& path() const { return m_path; } // no trailing separator
    // Records a file outside the folder that belongs to this run (an output's
    // working name), so that it is removed should the run die or be ended at
    // once. The run itself keeps or removes it before remove().
    void recordOutsideFile(const QString& path);
    void remove();

    // The folder the staging folders live in.
    static QString root();
    // Removes the staging folders of runs that no longer exist: named as ours,
    // owned by us, not held by a living process. Returns how many went.
    static int removeAbandoned(const QString& root);

private:
    QString m_path;
    int m_lockFd = -1;
};

// For a second interrupt: removes the staging folders and recorded files of
// this process at once. Only async-signal-safe calls.
void removeStagingNow();

} // namespace ff::platform
