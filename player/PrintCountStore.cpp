#include "player/PrintCountStore.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>

namespace ff::player {

QString PrintCountStore::defaultFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/zelmora/folioforge-player.ini");
}

PrintCountStore::PrintCountStore(QString file) : m_file(std::move(file)) {}

QString PrintCountStore::settingsName(const QString& identifier)
{
    static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]{1,64}$"));
    const QString id = identifier.trimmed();
    return hex.match(id).hasMatch()
               ? id.toUpper()
               : QString::fromLatin1(QCryptographicHash::hash(id.toUtf8(), QCryptographicHash::Sha256).toHex().toUpper());
}

QString PrintCountStore::keyFor(const QString& identifier)
{
    return QStringLiteral("printcount/") + settingsName(identifier);
}

int PrintCountStore::count(const QString& identifier) const
{
    QSettings s(m_file, QSettings::IniFormat);
    bool ok = false;
    const int n = s.value(keyFor(identifier), 0).toInt(&ok);
    return ok && n > 0 ? n : 0;
}

int PrintCountStore::add(const QString& identifier)
{
    QSettings s(m_file, QSettings::IniFormat);
    bool ok = false;
    int n = s.value(keyFor(identifier), 0).toInt(&ok);
    n = (ok && n > 0 ? n : 0) + 1;
    s.setValue(keyFor(identifier), n);
    s.sync();
    return n;
}

} // namespace ff::player
