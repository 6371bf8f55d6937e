#pragma once
// The number of prints made from each output executable, kept per user under
// the output's identifier.
#include <QString>

namespace ff::player {

class PrintCountStore {
public:
    // The player's settings file: <config>/zelmora/folioforge-player.ini (the
    // last position of each output and other per-output settings).
    static QString settingsFile();
    // The print counts: <config>/zelmora/folioforge-player-prints. A file of
    // their own, read and written only under the store's lock, so runs of one
    // output in several processes never lose a print.
    static QString defaultFile();
    explicit PrintCountStore(QString file = defaultFile());

    // Every call reads and writes under a lock shared by all processes.
    int count(const QString& identifier) const;
    // Adds one print; returns the new count (-1 when the store cannot be used).
    int add(const QString& identifier);
    // Adds one print unless `limit` (0: none) prints were made already; false
    // when there is no print left or the store cannot be used.
    bool reserve(const QString& identifier, int limit);
    // Takes back a reserved print that was not made.
    void giveBack(const QString& identifier);

    // The name an identifier is kept under: the identifier itself, upper-cased,
    // when it is plain hexadecimal, otherwise a digest of it (nothing a file
    // name or a settings key would read as a separator).
    static QString settingsName(const QString& identifier);

private:
    QString m_file;
};

} // namespace ff::player
