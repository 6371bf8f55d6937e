#pragma once
// Fonts carried for documents that do not embed theirs: extracted into
// myfont/ of the working folder and added to this process's font
// configuration only (fontconfig application fonts, which the renderer asks
// for fonts a document does not carry). Dropped again when this object goes.
#include <QStringList>

namespace ff {
class PackageReader;
}

namespace ff::player {

class WorkFolder;

class PrivateFonts {
public:
    PrivateFonts() = default;
    ~PrivateFonts();
    PrivateFonts(const PrivateFonts&) = delete;
    PrivateFonts& operator=(const PrivateFonts&) = delete;

    // Extracts "myfont\\<name>" for every file name and adds it. A font that
    // cannot be extracted or read is left out. Must run before the document opens.
    void install(PackageReader& reader, WorkFolder& work, const QStringList& fileNames);
    // The fonts in use, by file name.
    const QStringList& installed() const { return m_installed; }

private:
    QStringList m_installed;
};

} // namespace ff::player
