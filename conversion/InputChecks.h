#pragma once
// What the Convert command asks of each input file before anything is
// converted, beyond its existence: that it can be read without waiting, that
// its name can travel in a package, and that the player can open a source.
#include <QString>

namespace ff {

// A name holding "|", "\", CR or LF cannot be an archive name. Only the file's
// own name counts, not the folders above it.
bool IsPackageableName(const QString& path);

enum class PdfState { Usable, Empty, NotPdf, Locked };
// Opens the document with the library the player renders with, so that both
// agree; never waits on the file.
PdfState CheckPdfSource(const QString& path);

} // namespace ff
