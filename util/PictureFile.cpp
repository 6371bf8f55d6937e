/*
 * Turns picture files and bytes into QImages. WMF and EMF data is first converted to SVG text by
 * libwmf or libemf2svg and then drawn with QSvgRenderer; every other suffix goes to QImageReader,
 * which decides the format from the content. The list of suffixes, the image plugins' plus wmf and
 * emf, feeds the file dialog's filter, whose entries take their display names from kNames. Size
 * caps refuse oversized files and metafiles before any converter runs, and oversized drawings
 * after conversion.
 */
#include "util/PictureFile.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMap>
#include <QPainter>
#include <QSvgRenderer>
#include <QtEndian>

#include <cstdlib>
#include <cstring>
#include <memory>

extern "C" {
#include <emf2svg.h>
#include <libwmf/api.h>
#include <libwmf/svg.h>
}

namespace ff {

namespace {

// Metafiles are small; anything past this is refused before a converter sees it.
constexpr qsizetype kMaxMetafileBytes = 64 * 1024 * 1024;
// Largest side of a drawn metafile, in pixels.
constexpr int kMaxMetafileSide = 8192;

// Every message here is translated under the context "Pictures".
QString tr(const char* text)
{
    return QCoreApplication::translate("Pictures", text);
}

// Several suffixes may share one name, and they then share one filter entry.
struct FormatName {
    const char* suffix;
    const char* name;
};

// Names for the dialog; a format Qt offers beyond these is listed by its suffix.
constexpr FormatName kNames[] = {
    {"jpg", "JPEG Image File"}, {"jpeg", "JPEG Image File"}, {"jfif", "JPEG Image File"},
    {"bmp", "Bitmaps"},         {"ico", "Icons"},            {"cur", "Cursors"},
    {"wmf", "Metafiles"},       {"emf", "Enhanced Metafiles"}, {"tif", "TIFF Images"},
    {"tiff", "TIFF Images"},    {"png", "Portable Network Graphics"}, {"gif", "GIF Images"},
    {"webp", "WebP Images"},    {"svg", "SVG Images"},       {"svgz", "SVG Images"},
    {"tga", "Targa Images"},    {"pbm", "Portable Bitmaps"}, {"pgm", "Portable Graymaps"},
    {"ppm", "Portable Pixmaps"}, {"xbm", "X Bitmaps"},        {"xpm", "X Pixmaps"},
    {"wbmp", "Wireless Bitmaps"}, {"mng", "MNG Animations"},  {"icns", "Apple Icons"},
};

// A linear search of kNames; a suffix not listed falls back to its upper-case form, so "xyz" would
// give "XYZ Images".
QString formatName(const QString& suffix)
{
    for (const auto& n : kNames)
        if (suffix == QLatin1String(n.suffix))
            return QString::fromLatin1(n.name);
    return suffix.toUpper() + QLatin1String(" Images");
}

// Draws at the SVG's default size on a transparent image; an invalid SVG, an empty size or a side
// over 8192 gives a null image with the error set.
QImage renderSvg(const QByteArray& svg, QString* error)
{
    QSvgRenderer renderer(svg);
    const QSize size = renderer.defaultSize();
    if (!renderer.isValid() || size.isEmpty() || size.width() > kMaxMetafileSide || size.height() > kMaxMetafileSide) {
        if (error)
            *error = tr("The metafile has no drawable size.");
        return {};
    }
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    renderer.render(&p);
    p.end();
    return image;
}

} // namespace

QByteArray WmfToSvg(const QByteArray& data)
{
    // Input below 18 bytes or above the size cap returns empty before any library handle is
    // created.
    if (data.size() < 18 || data.size() > kMaxMetafileBytes)
        return {};
    wmfAPI_Options options{};
    options.function = wmf_svg_function;
    wmfAPI* api = nullptr;
    const unsigned long flags = WMF_OPT_FUNCTION | WMF_OPT_IGNORE_NONFATAL | WMF_OPT_NO_ERROR | WMF_OPT_NO_DEBUG;
    // Creation can fail after the handle was allocated, so a non-null api is still destroyed.
    if (wmf_api_create(&api, flags, &options) != wmf_E_None) {
        if (api)
            wmf_api_destroy(api);
        return {};
    }
    // libwmf reads from a buffer of its own kind but does not write to it.
    QByteArray input = data;
    QByteArray svg;
    wmfD_Rect bbox{};
    if (wmf_mem_open(api, reinterpret_cast<unsigned char*>(input.data()), long(input.size())) == wmf_E_None &&
        wmf_scan(api, 0, &bbox) == wmf_E_None) {
        unsigned int width = 0, height = 0;
        // The display size is computed at 96 dpi, and a zero or over-8192 side skips playing
        // altogether.
        wmf_display_size(api, &width, &height, 96, 96);
        if (width > 0 && height > 0 && width <= unsigned(kMaxMetafileSide) && height <= unsigned(kMaxMetafileSide)) {
            wmf_svg_t* device = WMF_SVG_GetData(api);
            // An in-memory stream collects the SVG; destroying it below hands back the text and
            // its length.
            device->out = wmf_stream_create(api, nullptr);
            device->Description = const_cast<char*>("picture");
            device->bbox = bbox;
            device->width = width;
            device->height = height;
            device->flags |= WMF_SVG_INLINE_IMAGES;
            const wmf_error_t played = wmf_play(api, 0, &bbox);
            char* text = nullptr;
            unsigned long length = 0;
            wmf_stream_destroy(api, device->out, &text, &length);
            // Text from a failed play is discarded, so an empty result always means failure.
            if (played == wmf_E_None && text)
                svg = QByteArray(text, qsizetype(length));
        }
        wmf_mem_close(api);
    }
    wmf_api_destroy(api); // also frees what the stream allocated
    return svg;
}

QByteArray EmfToSvg(const QByteArray& data)
{
    // The header record: type 1, then the signature " EMF" at offset 40.
    if (data.size() < 88 || data.size() > kMaxMetafileBytes)
        return {};
    if (qFromLittleEndian<quint32>(data.constData()) != 1 ||
        qFromLittleEndian<quint32>(data.constData() + 40) != 0x464D4520)
        return {};
    // SVG elements get the "svg" prefix, the document gets its delimiter, and EMF+ records are
    // drawn too.
    generatorOptions options{};
    options.nameSpace = const_cast<char*>("svg");
    options.svgDelimiter = true;
    options.emfplus = true;
    QByteArray input = data;
    char* out = nullptr;
    size_t length = 0;
    const int ok = emf2svg(input.data(), size_t(input.size()), &out, &length, &options);
    QByteArray svg;
    if (ok && out)
        svg = QByteArray(out, qsizetype(length));
    // Freed whether or not conversion succeeded; free on a null pointer does nothing.
    std::free(out);
    return svg;
}

// Lower-cased and de-duplicated, so "JPG" and "jpg" from the plugins count once; wmf and emf are
// always present and the list is sorted.
QStringList PictureSuffixes()
{
    QStringList suffixes;
    for (const QByteArray& f : QImageReader::supportedImageFormats())
        suffixes << QString::fromLatin1(f).toLower();
    suffixes << QStringLiteral("wmf") << QStringLiteral("emf");
    suffixes.removeDuplicates();
    suffixes.sort();
    return suffixes;
}

QString PictureDialogFilter()
{
    const QStringList suffixes = PictureSuffixes();
    // For {"jpg", "jpeg"} this gives "*.jpg;*.jpeg".
    auto patterns = [](const QStringList& list) {
        QStringList out;
        for (const QString& s : list)
            out << QLatin1String("*.") + s;
        return out.join(QLatin1Char(';'));
    };
    auto pair = [&](const QString& name, const QStringList& list) {
        // One name and its patterns, as "Name (*.a;*.b)|*.a;*.b".
        return name + QLatin1String(" (") + patterns(list) + QLatin1String(")|") + patterns(list);
    };
    QStringList filters{pair(tr("All pictures"), suffixes)};
    // One entry a format, suffixes of the same format together: the usual
    // formats in a familiar order, then whatever else the plugins read.
    QStringList names;
    QMap<QString, QStringList> byName;
    // A name is listed the first time it is seen, and each suffix is filed under its name only
    // once, so the second pass below adds just what the first one missed.
    auto add = [&](const QString& s) {
        const QString name = formatName(s);
        if (!byName.contains(name))
            names << name;
        if (!byName[name].contains(s))
            byName[name] << s;
    };
    for (const auto& n : kNames)
        if (suffixes.contains(QLatin1String(n.suffix)))
            add(QString::fromLatin1(n.suffix));
    // The second pass walks the sorted list, so formats not in kNames follow the listed ones in
    // alphabetical order.
    for (const QString& s : suffixes)
        add(s);
    for (const QString& name : names)
        filters << pair(name, byName[name]);
    return filters.join(QLatin1Char('|'));
}

QImage LoadPictureData(const QByteArray& data, const QString& fileName, QString* error)
{
    // The suffix picks only between the metafile path and the plugin path.
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == QLatin1String("wmf") || suffix == QLatin1String("emf")) {
        const QByteArray svg = suffix == QLatin1String("wmf") ? WmfToSvg(data) : EmfToSvg(data);
        if (svg.isEmpty()) {
            if (error)
                *error = tr("The file is not a metafile that can be shown.");
            return {};
        }
        return renderSvg(svg, error);
    }
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    // The suffix is only a hint here; with content detection on, a PNG saved under a .jpg name
    // still loads.
    QImageReader reader(&buffer, suffix.toLatin1());
    reader.setDecideFormatFromContent(true);
    // Orientation stored in the file, such as EXIF rotation, is applied to the result.
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull() && error)
        *error = reader.errorString();
    return image;
}

QImage LoadPicture(const QString& path, QString* error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = f.errorString();
        return {};
    }
    // Files over 512 MiB are refused before readAll pulls them into memory.
    if (f.size() > 512LL * 1024 * 1024) {
        if (error)
            *error = tr("The file is too large for a picture.");
        return {};
    }
    return LoadPictureData(f.readAll(), path, error);
}

QImage LoadJpeg(const QString& path)
{
    QImageReader reader(path, "jpeg");
    // With detection off the JPEG decoder is used whatever the content, so anything else reads as
    // a null image.
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

} // namespace ff
