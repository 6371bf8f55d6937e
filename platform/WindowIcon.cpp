/*
 * Rebuilds an icon from resource records: it finds the icon group, collects each member's image
 * and writes an icon file that the image readers can decode. The program's own icon comes from its
 * resource block, under the group name MAINICON. Fingerprints reduce an icon to its largest
 * image's size and a pixel hash.
 */
#include "platform/WindowIcon.h"

#include "platform/IconFile.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFile>
#include <QImageReader>
#include <QPixmap>

namespace ff::platform {

namespace {
// Chooses the language neutral first, then English US, then the first language in directory order.
// Returns null only when the pair has no language at all.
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

} // namespace

QByteArray iconFileFromGroup(const ResourceTable& resources, const ResId& group)
{
    const ResourceRecord* g = findAnyLanguage(resources, ResId::number(RT_GROUP_ICON), group);
    IconGroup parsed;
    if (!g || !parseIconGroup(g->data, parsed))
        return {};
    IconFile file; // header 0, 1 whatever the group holds
    // Members whose image is missing are skipped. The result is empty only when no member has one.
    for (const IconGroup::Member& m : parsed.members) {
        const ResourceRecord* img = findAnyLanguage(resources, ResId::number(RT_ICON), ResId::number(m.iconId));
        if (img)
            file.images.push_back({m.description, img->data});
    }
    if (file.images.empty())
        return {};
    const std::vector<uint8_t> bytes = buildIconFile(file);
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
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
    // Stops at the first image the reader cannot jump to. Images that decode to null are left out.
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
    // Converting to ARGB32 first gives the same pixels the same hash whatever the source format.
    // Hashing exactly width*4 bytes per row leaves out any padding at the end of each scanline.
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
    // The largest image by area is chosen, and the first one wins a tie. For example, 16x16 and
    // 32x32 give "32x32 " followed by 64 hex digits.
    QSize best = sizes.front();
    for (const QSize& s : sizes)
        if (s.width() * s.height() > best.width() * best.height())
            best = s;
    return imageFingerprint(icon.pixmap(best).toImage());
}

} // namespace ff::platform
