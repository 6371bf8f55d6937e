#include "util/UnitCommentfunctions.h"

#include "platform/Platform.h"
#include "platform/PrivateTemp.h"
#include "platform/SafeFiles.h"

#include <QDir>
#include <QFileInfo>

namespace ff {

namespace pf = ff::platform;

QString GetSpecialFolder(int csidl) { return pf::specialFolderPath(csidl); }

QString TrimControl(const QString& s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && s[b].unicode() <= 32)
        ++b;
    while (e > b && s[e - 1].unicode() <= 32)
        --e;
    return s.mid(b, e - b);
}

QString ReadTextFile(const QString& path)
{
    QString result;
    QFileInfo fi(path);
    if (!fi.exists() || fi.isDir())
        return result;
    pf::ExclusiveFile f;
    if (!f.open(path, pf::ExclusiveFile::ReadOnly))
        throw IoError(QStringLiteral("Cannot open file \"%1\". %2").arg(path, f.errorString()).toStdString());
    QByteArray all;
    char buf[65536];
    for (;;) {
        int64_t n = f.read(buf, sizeof buf);
        if (n < 0)
            throw IoError(QStringLiteral("Read error on \"%1\". %2").arg(path, f.errorString()).toStdString());
        if (n == 0)
            break;
        all.append(buf, qsizetype(n));
    }
    // Lines end at CR LF, LF or a lone CR; each is appended without its break,
    // and the running text is trimmed after every line. The running text never
    // starts or ends with a blank, so trimming it again only ever touches the
    // line just added: at its start while nothing came before, at its end.
    const QString text = pf::fromAnsi(all);
    result.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        qsizetype j = i;
        while (j < text.size() && text[j] != '\r' && text[j] != '\n')
            ++j;
        qsizetype b = i;
        if (result.isEmpty())
            while (b < j && text[b].unicode() <= 32)
                ++b;
        result.append(QStringView(text).mid(b, j - b));
        qsizetype e = result.size();
        while (e > 0 && result[e - 1].unicode() <= 32)
            --e;
        result.truncate(e);
        if (j < text.size() && text[j] == '\r' && j + 1 < text.size() && text[j + 1] == '\n')
            ++j;
        i = j + 1;
    }
    result.squeeze();
    return result;
}

QString ReadTextFileOrMakeFolder(const QString& path)
{
    if (QFileInfo::exists(path))
        return ReadTextFile(path);
    const qsizetype slash = path.lastIndexOf('/');
    if (slash >= 0)
        QDir().mkpath(path.left(slash + 1));
    return {};
}

void WriteBinaryFile(const QString& path, const QByteArray& bytes)
{
    pf::ExclusiveFile f;
    if (!f.open(path, pf::ExclusiveFile::CreateTruncate))
        throw IoError(QStringLiteral("Cannot create file \"%1\". %2").arg(path, f.errorString()).toStdString());
    if (!f.writeAll(bytes.constData(), bytes.size()))
        throw IoError(QStringLiteral("Write error on \"%1\". %2").arg(path, f.errorString()).toStdString());
}

void WriteTextFile(const QString& path, const QString& text)
{
    // A failed write must not cost the file that was there.
    QString error;
    if (!pf::replaceFile(path, pf::toAnsi(text) + "\r\n", &error))
        throw IoError(error.toStdString());
}

bool IsFileLocked(const QString& path)
{
    QFileInfo fi(path);
    if (!fi.exists())
        return false;
    pf::ExclusiveFile f;
    if (f.open(path, pf::ExclusiveFile::ReadWrite))
        return false;
    if (f.inUse())
        return true;
    // Not writable for us (read-only file or medium) is not "in use": only a
    // lock held elsewhere is.
    return !f.open(path, pf::ExclusiveFile::ReadOnly) && f.inUse();
}

int32_t FileSizeOf(const QString& path)
{
    const auto size = pf::findEntrySize(path);
    if (!size)
        return -1;
    return int32_t(uint32_t(uint64_t(*size) & 0xFFFFFFFFu));
}

QString NewUniqueName()
{
    QString s = pf::guidToString(pf::createGuid());
    s.remove('-');
    return s.mid(1, s.size() - 2);
}

// Private to this user, as the system's temporary folder is on Windows.
QString GetTempFolder() { return pf::privateTempPath(); }

bool DeleteFolderTree(const QString& folder) { return pf::deleteTree(folder); }

} // namespace ff
