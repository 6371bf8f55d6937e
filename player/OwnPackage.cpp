#include "player/OwnPackage.h"

#include <QCoreApplication>

namespace ff::player {

QByteArray ReadOptionEntry(PackageReader& reader, const QString& archiveName, QString& error)
{
    const PackageReader::Entry* e = reader.find(archiveName);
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
        out.pdf.clear();
        return false;
    };
    if (!out.reader.open(path))
        return fail(out.reader.errorString());
    QString error;
    const QByteArray win = ReadOptionEntry(out.reader, kWinOptionsName, error);
    const QByteArray sw = ReadOptionEntry(out.reader, kBrowserSwitchesName, error);
    if (!error.isEmpty())
        return fail(error);
    out.options = PlayerOptions::fromLines(OptionFileLines(win));
    out.switches = BrowserSwitches::fromLines(OptionFileLines(sw));
    out.pdf = out.reader.readPdf();
    if (out.pdf.isNull())
        return fail(out.reader.errorString());
    if (out.pdf.isEmpty())
        return fail(QCoreApplication::translate("Player", "the document is empty"));
    return true;
}

} // namespace ff::player
