/*
 * Opens the running program's own file as a package, reads its window option records, and
 * describes the embedded document as a scrambled section of that same open file. Any failure sets
 * a translated message in out.error and clears out.pdf.
 */
#include "player/OwnPackage.h"

#include <QCoreApplication>
#include <QFile>

#include <unistd.h>

namespace ff::player {

QByteArray ReadOptionEntry(PackageReader& reader, const QString& archiveName, QString& error)
{
    const PackageReader::Entry* e = reader.find(archiveName);
    // A missing entry gives an empty, non-null array and leaves error alone; a failed read gives a
    // null array and sets it.
    if (!e)
        return QByteArray("");
    QByteArray data = reader.read(*e);
    if (data.isNull())
        error = reader.errorString();
    return data;
}

bool LoadOwnPackage(const QString& path, OwnPackage& out)
{
    auto fail = [&](const QString& why) {
        out.error = QCoreApplication::translate("Player", "This program's document cannot be read (%1).").arg(why);
        out.pdf = {};
        return false;
    };
    // One open file serves the package walk and every reader of the document.
    QString openError;
    const auto file = SharedFile::open(path, &openError);
    if (!file)
        return fail(openError);
    auto dev = std::make_unique<QFile>();
    // Duplicated so the QFile can close its own descriptor without closing the shared file the
    // document readers keep using.
    const int fd = ::dup(file->fd());
    if (fd < 0 || !dev->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        if (fd >= 0)
            ::close(fd);
        return fail(dev->errorString());
    }
    if (!out.reader.open(std::move(dev)))
        return fail(out.reader.errorString());
    QString error;
    const auto win = ReadOptionRecord<format::WinOptions>(out.reader, error);
    out.switches = ReadOptionRecord<format::WinSetBrower>(out.reader, error);
    if (!error.isEmpty())
        return fail(error);
    out.options = PlayerOptions::fromRecord(win);
    // A size of zero or less means no embedded document.
    if (out.reader.pdfSize() <= 0)
        return fail(QCoreApplication::translate("Player", "the document is empty"));
    out.pdf = PdfSource::fromScrambledSection(file, out.reader.pdfOffset(), out.reader.pdfSize());
    return true;
}

} // namespace ff::player
