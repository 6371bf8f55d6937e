#include "platform/WindowIcon.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFile>
#include <QImageReader>
#include <QPixmap>

namespace ff::platform {

namespace {
const ResourceRecord* findAnyLanguage(const ResourceTable& t, const ResId& type, const ResId& name)
{
    const auto langs = t.languages(type, name);
    if (langs.empty())
        return nullptr;
    for (uint16_t preferred : {kLangNeutral, kLangEnglishUS})
        if (const ResourceRecord* r = t.find(type, name, preferred))
            return r;
    return t.find(type, name, langs.front());
}

void put16(QByteArray& b, uint16_t v)
{
    b.append(char(v & 0xFF)).append(char(v >> 8));
}
void put32(QByteArray& b, uint32_t v)
{
    put16(b, uint16_t(v));
    put16(b, uint16_t(v >> 16));
}
} // namespace

QByteArray iconFileFromGroup(const ResourceTable& resources, const ResId& group)
{
    const ResourceRecord* g = findAnyLanguage(resources, ResId::number(RT_GROUP_ICON), group);
    if (!g || g->data.size() < 6)
        return {};
    const auto& d = g->data;
    const size_t count = size_t(d[4] | d[5] << 8);
    if (d.size() < 6 + 14 * count)
        return {};
    QByteArray header, images;
    put16(header, 0);
    put16(header, 1);
    put16(header, 0); // count, set below
    uint16_t written = 0;
    QByteArray entries;
    for (size_t j = 0; j < count; ++j) {
        const uint8_t* e = d.data() + 6 + 14 * j;
        const uint16_t number = uint16_t(e[12] | e[13] << 8);
        const ResourceRecord* img = findAnyLanguage(resources, ResId::number(RT_ICON), ResId::number(number));
        if (!img)
            continue;
        entries.append(reinterpret_cast<const char*>(e), 8);
        put32(entries, uint32_t(img->data.size()));
        put32(entries, 0); // offset, set below
        images.append(reinterpret_cast<const char*>(img->data.data()), qsizetype(img->data.size()));
        ++written;
    }
    if (written == 0)
        return {};
    // Offsets are known once the entry table's length is.
    const uint32_t tableEnd = uint32_t(6 + 16 * written);
    uint32_t offset = tableEnd;
    for (uint16_t j = 0; j < written; ++j) {
        const qsizetype at = 16 * j + 12;
        const auto* sz = reinterpret_cast<const uint8_t*>(entries.constData() + 16 * j + 8);
        const uint32_t size = uint32_t(sz[0]) | uint32_t(sz[1]) << 8 | uint32_t(sz[2]) << 16 | uint32_t(sz[3]) << 24;
        for (int i = 0; i < 4; ++i)
            entries[at + i] = char(offset >> (8 * i));
        offset += size;
    }
    header[4] = char(written & 0xFF);
    header[5] = char(written >> 8);
    return header + entries + images;
}

QIcon iconFromResources(const ResourceTable& resources, const ResId& group)
{
    QByteArray file = iconFileFromGroup(resources, group);
    if (file.isEmpty())
        return {};
    QBuffer buf(&file);
    buf.open(QIODevice::ReadOnly);
    QImageReader reader(&buf, "ico");
    QIcon icon;
    for (int i = 0; i < reader.imageCount(); ++i) {
        if (!reader.jumpToImage(i))
            break;
        const QImage img = reader.read();
        if (!img.isNull())
            icon.addPixmap(QPixmap::fromImage(img));
    }
    return icon;
}

QIcon loadOwnWindowIcon(const QString& programPath, int64_t imageEnd)
{
    ResourceTable table;
    if (!readResourceBlock(QFile::encodeName(programPath).toStdString(), imageEnd, table))
        return {};
    return iconFromResources(table, ResId::named("MAINICON"));
}

QByteArray imageFingerprint(const QImage& image)
{
    const QImage img = image.convertToFormat(QImage::Format_ARGB32);
    QCryptographicHash h(QCryptographicHash::Sha256);
    for (int y = 0; y < img.height(); ++y)
        h.addData(QByteArrayView(reinterpret_cast<const char*>(img.constScanLine(y)), qsizetype(img.width()) * 4));
    return QByteArray::number(img.width()) + "x" + QByteArray::number(img.height()) + " " + h.result().toHex();
}

QByteArray iconFingerprint(const QIcon& icon)
{
    const auto sizes = icon.availableSizes();
    if (icon.isNull() || sizes.isEmpty())
        return "none";
    QSize best = sizes.front();
    for (const QSize& s : sizes)
        if (s.width() * s.height() > best.width() * best.height())
            best = s;
    return imageFingerprint(icon.pixmap(best).toImage());
}

} // namespace ff::platform
