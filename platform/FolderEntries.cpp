/*
 * Lists one folder through POSIX calls on a directory descriptor and classifies each entry as a
 * file, a folder or a link to a folder. O_DIRECTORY, plus O_NOFOLLOW when links are not to be
 * followed, makes the open itself reject anything other than a folder. Entry types come from
 * d_type, with fstatat on the same descriptor as the fallback.
 */
#include "platform/FolderEntries.h"

#include <QFile>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ff::platform {

namespace {
struct DirCloser {
    DIR* dir;
    // Closing the stream also closes the descriptor that fdopendir took over, on every return once
    // the stream exists.
    ~DirCloser() { ::closedir(dir); }
};
} // namespace

bool readFolder(const QString& folder, std::vector<FolderEntry>& entries, bool followLink)
{
    entries.clear();
    // An empty folder name reads the root folder.
    const QByteArray path = QFile::encodeName(folder.isEmpty() ? QStringLiteral("/") : folder);
    int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
    if (!followLink)
        flags |= O_NOFOLLOW;
    const int fd = ::open(path.constData(), flags);
    if (fd < 0)
        return false;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return false;
    }
    DirCloser closer{dir};
    while (const dirent* e = ::readdir(dir)) {
        const char* n = e->d_name;
        if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0)))
            continue;
        FolderEntry entry;
        unsigned char type = e->d_type;
        if (type == DT_UNKNOWN) {
            struct stat st{};
            // Does not follow links, so a link is still seen as a link here.
            if (::fstatat(fd, n, &st, AT_SYMLINK_NOFOLLOW) == 0)
                type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISLNK(st.st_mode) ? DT_LNK : DT_REG;
        }
        if (type == DT_DIR) {
            entry.type = FolderEntry::Folder;
        } else if (type == DT_LNK) {
            struct stat st{};
            // Follows the link; a broken link, or one to anything but a folder, keeps the default
            // File type.
            if (::fstatat(fd, n, &st, 0) == 0 && S_ISDIR(st.st_mode))
                entry.type = FolderEntry::FolderLink;
        }
        entry.name = QFile::decodeName(n);
        entries.push_back(std::move(entry));
    }
    return true;
}

} // namespace ff::platform
