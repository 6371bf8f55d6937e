/*
 * Implements two folder scans over platform::readFolder: a recursive one that reports to a
 * TreeScanHost, and a single-level one that uses three callbacks. Both strip trailing delimiters,
 * list the folder through FolderForListing, build child paths with JoinPath, and skip files whose
 * caption is already listed. Only the starting folder of the tree scan may be reached through a
 * link.
 */
#include "inputs/FolderScan.h"

#include "inputs/InputRules.h"
#include "platform/FolderEntries.h"

#include <vector>

namespace ff::inputs {

namespace {

// `top` is true only for the folder the scan starts from; every deeper level passes false, so
// links below it are not followed.
void ScanLevel(const QString& path, TreeScanHost& host, bool top)
{
    const QString folder = StripTrailingDelimiters(path);
    host.showFolder(FolderForListing(folder));
    // The entries are read in one go, so an open folder handle is not held per
    // level of a deep tree.
    std::vector<platform::FolderEntry> entries;
    if (!platform::readFolder(FolderForListing(folder), entries, /*followLink=*/top))
        return; // unreadable, gone, or replaced by a link meanwhile
    for (const platform::FolderEntry& e : entries) {
        if (host.processMessages())
            return;
        // A subfolder is scanned where it is met, so its files are appended before the later
        // entries of this folder.
        if (e.type == platform::FolderEntry::Folder) {
            ScanLevel(JoinPath(folder, e.name), host, false);
            continue;
        }
        if (e.type == platform::FolderEntry::FolderLink)
            continue;
        if (host.processMessages())
            return;
        const QString file = JoinPath(folder, e.name);
        if (!IsListablePdf(file) || host.hasCaption(file))
            continue;
        // These return values are ignored; a stop requested here is caught by the check at the
        // next entry.
        host.processMessages();
        host.append(file);
        host.processMessages();
    }
}

} // namespace

void ScanFolderTree(const QString& folder, TreeScanHost& host) { ScanLevel(folder, host, true); }

int AddFolderLevel(const QString& path, const std::function<bool(const QString&)>& listable,
                   const std::function<bool(const QString&)>& hasCaption,
                   const std::function<void(const QString&)>& append)
{
    const QString folder = StripTrailingDelimiters(path);
    std::vector<platform::FolderEntry> entries;
    if (!platform::readFolder(FolderForListing(folder), entries))
        return 0;
    int added = 0;
    for (const platform::FolderEntry& e : entries) {
        // Folders and links are skipped, so only this one level is read.
        if (e.type != platform::FolderEntry::File)
            continue;
        const QString file = JoinPath(folder, e.name);
        if (!listable(file) || hasCaption(file))
            continue;
        append(file);
        ++added;
    }
    // Zero also when the folder could not be read.
    return added;
}

} // namespace ff::inputs
