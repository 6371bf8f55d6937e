#pragma once
// Reading one folder's entries: the directory search the scans of the inputs use.
#include <QString>
#include <vector>

namespace ff::platform {

struct FolderEntry {
    enum Type { File, Folder, FolderLink };
    QString name;
    // A symbolic link counts as what it points to, except that a link to a folder
    // is a FolderLink, which no scan enters; a broken link is a File.
    Type type = File;
};

// The entries of a folder in the order the file system returns them, "." and ".."
// left out, hidden (dot) files included. False, with nothing read, when the
// folder cannot be opened: missing, unreadable, not a folder, or, with
// `followLink` off, itself a symbolic link.
bool readFolder(const QString& folder, std::vector<FolderEntry>& entries, bool followLink = true);

} // namespace ff::platform
