#pragma once
// Files that must never be seen half written, and what the checks need to
// know about a file before anything opens it.
#include <QByteArray>
#include <QString>

namespace ff::platform {

// The system's text for an error number.
QString errorText(int error);

// ---- What a path names ---------------------------------------------------------
// A regular file, following links.
bool isRegularFile(const QString& path);
// An existing file without any write permission, or one we may not write.
bool isWriteProtected(const QString& path);
// Both paths name the same existing file (also through links or hard links).
bool isSameFile(const QString& a, const QString& b);

// ---- Replacing a file ----------------------------------------------------------
// Writes the bytes to a short temporary name in the file's folder and renames
// it over the file, keeping the old file's permissions. On failure the old file
// is untouched and `error` tells why.
bool replaceFile(const QString& path, const QByteArray& bytes, QString* error);

// Creates a new file with the bytes; an existing file or a link in its place is
// refused (staging files in our private folder).
bool createNewFile(const QString& path, const QByteArray& bytes, QString* error);

// ---- An output under construction ----------------------------------------------
// The file an output is built in. Where the file system allows it, it has no
// name at all until commit() (so a killed process leaves nothing); elsewhere it
// has a short hidden working name beside the target. Discarded unless committed;
// an existing target is never touched before commit().
class PendingOutput {
public:
    PendingOutput() = default;
    ~PendingOutput() { discard(); }
    PendingOutput(const PendingOutput&) = delete;
    PendingOutput& operator=(const PendingOutput&) = delete;

    // Prepares the file for `target`. `workingName` (beside the target, short)
    // is the name the file has while it is not yet the target, when it needs
    // one. False (with `error`) when the folder cannot take it.
    bool create(const QString& target, const QString& workingName, QString* error);
    // A path through which the file can be opened while it is being built.
    const QString& path() const { return m_path; }
    // The working name beside the target, empty while the file has none.
    const QString& workingName() const { return m_workingName; }
    bool unnamed() const { return m_fd >= 0; }

    // Makes the file executable and gives it the target's name, replacing an
    // old target. False (with `error`) when it could not; the old target is
    // then as it was.
    bool commit(QString* error);
    // Drops the file; the target stays as it was.
    void discard();

    // Test hook: pretend the file system cannot make unnamed files.
    static void setUnnamedAllowed(bool allowed);

private:
    QString m_target;
    QString m_planned;
    QString m_path;
    QString m_workingName;
    int m_fd = -1;
};

// A short, fixed-length hidden name for a temporary file in `folder`.
QString shortTemporaryName(const QString& folder);

} // namespace ff::platform
