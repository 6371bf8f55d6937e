#pragma once
// The folder scans behind "Add Folder", "Add folder" and "Add Folders", without
// widgets: the window that runs a scan supplies the hooks.
#include <QString>
#include <functional>

namespace ff::inputs {

// What the tree scan asks of the window it runs in.
class TreeScanHost {
public:
    virtual ~TreeScanHost() = default;
    // Shows the folder being entered (without trailing delimiters).
    virtual void showFolder(const QString& folder) = 0;
    // Lets pending window events be processed; true once the scan is to stop.
    virtual bool processMessages() = 0;
    // True when the list already holds this caption.
    virtual bool hasCaption(const QString& path) = 0;
    virtual void append(const QString& path) = 0;
};

// Depth first through the folder and every folder below it, in the order the
// file system returns the entries; each PDF file (no "~$" in its path, not yet
// listed) is appended where it is met. Symbolic links to folders are not
// followed and folders that cannot be read are skipped, so the scan always
// ends. Window events are let through at every entry; once the host reports a
// stop, every level leaves its loop at its next entry.
void ScanFolderTree(const QString& folder, TreeScanHost& host);

// One folder level: the folder's files (hidden, system and read-only alike; no
// subfolders) that `listable` accepts and `hasCaption` does not find, appended
// in the order the file system returns them. Returns how many were appended.
int AddFolderLevel(const QString& folder, const std::function<bool(const QString&)>& listable,
                   const std::function<bool(const QString&)>& hasCaption,
                   const std::function<void(const QString&)>& append);

} // namespace ff::inputs
