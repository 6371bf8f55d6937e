/*
 * Implements the two per-file checks: whether a file's own name can be stored in a package, and
 * whether a source opens as a PDF in Poppler, the library the player renders with.
 */
#include "conversion/InputChecks.h"

#include <QFile>
#include <poppler-qt6.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ff {

bool IsPackageableName(const QString& path)
{
    // When there is no slash, lastIndexOf gives -1, so the whole path is taken as the name.
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    for (QChar c : name)
        if (c == QLatin1Char('|') || c == QLatin1Char('\\') || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            return false;
    return true;
}

PdfState CheckPdfSource(const QString& path)
{
    // O_NONBLOCK stops the open from waiting on a FIFO, and fstat then refuses anything that is
    // not a regular file.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return PdfState::NotPdf;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return PdfState::NotPdf;
    }
    if (st.st_size == 0) {
        ::close(fd);
        return PdfState::Empty;
    }
    QFile file;
    // The QFile takes over the descriptor and closes it itself, so a manual close is needed only
    // when this open fails.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return PdfState::NotPdf;
    }
    const std::unique_ptr<Poppler::Document> doc = Poppler::Document::load(&file);
    if (!doc)
        return PdfState::NotPdf;
    if (doc->isLocked())
        return PdfState::Locked;
    // A document with zero pages counts as not a PDF.
    return doc->numPages() > 0 ? PdfState::Usable : PdfState::NotPdf;
}

} // namespace ff
