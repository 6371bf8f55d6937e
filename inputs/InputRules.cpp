/*
 * String rules on "/"-separated paths, shared by the list controllers and the folder scans, with
 * no file-system access. The path helpers keep folders stripped of trailing delimiters so that
 * joins put exactly one "/" between folder and name. The listing tests combine the temp-file
 * marker with extension checks that ignore case, and SizeKB rounds byte counts to kilobytes.
 */
#include "inputs/InputRules.h"

namespace ff::inputs {

QString StripTrailingDelimiters(const QString& folder)
{
    qsizetype n = folder.size();
    // Strips only "/": "/a//" becomes "/a" and "/" becomes empty, which FolderForListing turns
    // back into "/".
    while (n > 0 && folder[n - 1] == QLatin1Char('/'))
        --n;
    return folder.left(n);
}

QString FolderForListing(const QString& strippedFolder)
{
    return strippedFolder.isEmpty() ? QStringLiteral("/") : strippedFolder;
}

QString JoinPath(const QString& strippedFolder, const QString& name)
{
    QString path;
    path.reserve(strippedFolder.size() + 1 + name.size());
    path += strippedFolder;
    path += QLatin1Char('/');
    path += name;
    return path;
}

// "/out//" becomes "/out/", and "/" becomes "" + "/" = "/".
QString OutputFolderText(const QString& chosen) { return StripTrailingDelimiters(chosen) + QLatin1Char('/'); }

bool HasTempMarker(const QString& path) { return path.contains(QLatin1String("~$")); }

QString UpperExtension(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    // A dot before the last slash belongs to a folder name: for "/a.b/c", dot 2 < slash 4 gives an
    // empty extension.
    if (dot < 0 || dot < slash)
        return {};
    return path.mid(dot).toUpper();
}

namespace {
// Compares the extension without building an upper-cased copy: the scans ask
// this once for every file of a tree.
bool ExtensionIs(const QString& path, QLatin1String upperExt)
{
    const qsizetype n = upperExt.size();
    if (path.size() < n)
        return false;
    // The tail compared is as long as the extension, dot included, so "x.pdf" matches ".PDF" and
    // "xpdf" does not.
    const QStringView tail = QStringView(path).right(n);
    if (tail.compare(upperExt, Qt::CaseInsensitive) != 0)
        return false;
    // The dot found must be the last one of the file name.
    return tail.lastIndexOf(QLatin1Char('.')) == 0;
}
} // namespace

bool HasPdfExtension(const QString& path) { return ExtensionIs(path, QLatin1String(".PDF")); }

bool HasFontExtension(const QString& path)
{
    return ExtensionIs(path, QLatin1String(".OTF")) || ExtensionIs(path, QLatin1String(".TTF")) ||
           ExtensionIs(path, QLatin1String(".TTC"));
}

bool IsListablePdf(const QString& path) { return !HasTempMarker(path) && HasPdfExtension(path); }

bool IsListableFont(const QString& path) { return !HasTempMarker(path) && HasFontExtension(path); }

int64_t SizeKB(int64_t bytes)
{
    // Round half to even, in integers; negative counts mirror the positive ones.
    const bool negative = bytes < 0;
    // The magnitude is taken in unsigned arithmetic, so INT64_MIN becomes 2^63 without overflow,
    // and 2^63 / 1024 fits back into int64_t.
    const uint64_t b = negative ? uint64_t(0) - uint64_t(bytes) : uint64_t(bytes);
    uint64_t q = b / 1024;
    const uint64_t r = b % 1024;
    // The tie breaks to even: 1536 gives q 1 and r 512, and q is odd, so 2; 2560 gives q 2 and r
    // 512, so it stays 2.
    if (r > 512 || (r == 512 && (q & 1)))
        ++q;
    return negative ? -int64_t(q) : int64_t(q);
}

// A path with no "/" gives lastIndexOf -1, so the whole path is returned.
QString FileNameOf(const QString& path) { return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1); }

} // namespace ff::inputs
