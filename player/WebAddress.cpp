#include "player/WebAddress.h"

#include "platform/Dialogs.h"
#include "platform/Platform.h"

#include <QRegularExpression>

namespace ff::player {

std::optional<QUrl> SafeWebAddress(const QString& text)
{
    QString a = text.trimmed();
    if (a.isEmpty())
        return std::nullopt;
    for (QChar c : a)
        if (c.unicode() < 32 || c.unicode() == 127)
            return std::nullopt;
    // "name:" starts a scheme unless what follows is a port ("example.com:8080/x").
    static const QRegularExpression schemeRe(QStringLiteral("^([A-Za-z][A-Za-z0-9+.\\-]*):(.*)$"),
                                             QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression portRe(QStringLiteral("^[0-9]+(?:[/?#].*)?$"),
                                           QRegularExpression::DotMatchesEverythingOption);
    const auto m = schemeRe.match(a);
    if (!m.hasMatch() || portRe.match(m.captured(2)).hasMatch())
        a.prepend(QStringLiteral("https://"));

    const QUrl url(a, QUrl::StrictMode);
    if (!url.isValid() || !platform::isAllowedWebAddress(url.toString(QUrl::FullyEncoded)))
        return std::nullopt;
    // A mail address needs its recipient, a web address its host.
    const bool mail = url.scheme().compare(QLatin1String("mailto"), Qt::CaseInsensitive) == 0;
    if (mail ? url.path().isEmpty() : url.host().isEmpty())
        return std::nullopt;
    return url;
}

bool OpenWebAddress(const QString& text)
{
    const auto url = SafeWebAddress(text);
    if (!url)
        return false;
    // The address is handed on fully encoded, the same form the allow check was given.
    return dialogs::shellOpen(nullptr, url->toString(QUrl::FullyEncoded));
}

} // namespace ff::player
