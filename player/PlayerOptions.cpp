#include "player/PlayerOptions.h"

#include "platform/Platform.h"

#include <QRegularExpression>
#include <QStringDecoder>

namespace ff::player {

QStringList OptionFileLines(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return {};
    QString text;
    if (auto enc = QStringConverter::encodingForData(bytes)) {
        QStringDecoder dec(*enc, QStringConverter::Flag::Stateless);
        text = dec(bytes);
        if (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
    } else {
        text = platform::fromAnsi(bytes);
    }
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = text.split(lineBreak);
    // The break after the last line does not start another line.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

bool ParseWholeNumber(const QString& line, int& value)
{
    bool ok = false;
    const int v = line.trimmed().toInt(&ok, 10);
    if (ok)
        value = v;
    return ok;
}

namespace {
struct Lines {
    const QStringList& l;
    bool has(int n) const { return n >= 1 && n <= l.size(); }
    QString text(int n) const { return has(n) ? l[n - 1] : QString(); }
    bool flag(int n) const { return has(n) && l[n - 1].trimmed() == QLatin1String("1"); }
};
} // namespace

PlayerOptions PlayerOptions::fromLines(const QStringList& lines)
{
    const Lines in{lines};
    PlayerOptions o;
    o.title = in.text(1);
    // A limit that cannot be read, or a negative one, withdraws printing
    // rather than lifting the limit.
    o.printLimitValid = in.has(2) && ParseWholeNumber(in.text(2), o.maxPrints) && o.maxPrints >= 0;
    if (!o.printLimitValid)
        o.maxPrints = 0;
    o.allowPrint = in.flag(4);
    o.openAddressOnClose = in.flag(5);
    o.closeAddress = in.text(6).trimmed();
    o.navigateButton = in.flag(8);
    o.fullScreenButtons = in.flag(9);
    o.blockScreenCopies = in.flag(10);
    o.navigateAddress = in.text(11).trimmed();
    o.printCountKey = in.text(12).trimmed();
    o.restoreAdditionalFiles = in.flag(13);
    o.statusText = in.text(14);
    int view = -1;
    if (in.has(15) && ParseWholeNumber(in.text(15), view) && view == 0)
        o.initialView = ZoomMode::ActualSize;
    else if (view == 1)
        o.initialView = ZoomMode::WholePage;
    else
        o.initialView = ZoomMode::FitWidth;
    int size = 0;
    // A size no font can have falls back like text that is no number.
    if (in.has(16) && ParseWholeNumber(in.text(16), size) && size >= 1 && size <= 200)
        o.outlineFontSize = size;
    return o;
}

bool PlayerOptions::printAvailable(int printed) const
{
    return allowPrint && printLimitValid && (maxPrints == 0 || printed < maxPrints);
}

BrowserSwitches BrowserSwitches::fromLines(const QStringList& lines)
{
    const Lines in{lines};
    BrowserSwitches s;
    s.documentName = in.has(1) ? in.text(1) : QStringLiteral("~~~~~");
    s.startImage = in.flag(3);
    s.closePrograms = in.flag(8);
    return s;
}

QString ZoomModeName(ZoomMode mode)
{
    switch (mode) {
    case ZoomMode::ActualSize: return QStringLiteral("actual");
    case ZoomMode::WholePage: return QStringLiteral("whole");
    case ZoomMode::FitWidth: return QStringLiteral("fit");
    case ZoomMode::Custom: break;
    }
    return QStringLiteral("custom");
}

} // namespace ff::player
