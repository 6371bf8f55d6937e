#pragma once
// The rules by which files enter the source, font and additional-file lists.
// No widgets here: the lists' windows and the folder scans share them.
#include <QString>
#include <cstdint>

namespace ff::inputs {

// The folder path without trailing "/" delimiters (the root becomes empty).
QString StripTrailingDelimiters(const QString& folder);
// The folder as a scan lists it: the root, stripped to nothing, lists as "/".
QString FolderForListing(const QString& strippedFolder);
// folder + "/" + name, for a folder without trailing delimiters.
QString JoinPath(const QString& strippedFolder, const QString& name);

// The output folder text: the chosen path with exactly one trailing "/" (the
// root stays "/").
QString OutputFolderText(const QString& chosen);

// "~$" anywhere in the path marks an office program's lock or temporary file.
bool HasTempMarker(const QString& path);
// The extension of the path's file name from its last dot, dot included,
// upper-cased; empty when the name has no dot.
QString UpperExtension(const QString& path);

// Folder-scan rules: no "~$" and an extension of .PDF (any case).
bool IsListablePdf(const QString& path);
// Folder-scan rules for fonts: no "~$" and an extension of .OTF, .TTF or .TTC.
bool IsListableFont(const QString& path);
// The extension alone, for files chosen or dropped one by one.
bool HasPdfExtension(const QString& path);
bool HasFontExtension(const QString& path);

// A byte count in kilobytes, rounded to the nearest integer, a tie going to
// the even neighbour (1536 -> 2, 2560 -> 2, 511 -> 0, 513 -> 1). The full
// 64-bit size, so files of 2 GiB and more show their real size.
int64_t SizeKB(int64_t bytes);

// The file name of a path, without its folder.
QString FileNameOf(const QString& path);

} // namespace ff::inputs
