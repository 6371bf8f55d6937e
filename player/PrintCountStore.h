#pragma once
// The number of prints made from each output executable, kept in the user's
// settings under the output's identifier.
#include <QString>

namespace ff::player {

class PrintCountStore {
public:
    // The user's settings file: <config>/zelmora/folioforge-player.ini.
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

    // The settings key for an identifier: the identifier itself when it is
    // plain hexadecimal, otherwise a digest of it (no separators reach the file).
    static QString keyFor(const QString& identifier);
    // That name alone, for other settings kept per output.
    static QString settingsName(const QString& identifier);

private:
    QString m_file;
};

} // namespace ff::player
