// Writes the program icon as the PNG files of the desktop's icon theme:
// iconpngs ICON OUTDIR SIZE... makes OUTDIR/SIZExSIZE.png for each size, from
// the icon file's best image for that size.
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QDir>
#include <cstdio>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: iconpngs ICON OUTDIR SIZE...\n");
        return 2;
    }
    QImageReader reader(QString::fromLocal8Bit(argv[1]));
    QList<QImage> images;
    do {
        QImage image = reader.read();
        if (!image.isNull())
            images << image.convertToFormat(QImage::Format_ARGB32);
    } while (reader.jumpToNextImage());
    if (images.isEmpty()) {
        std::fprintf(stderr, "iconpngs: cannot read %s: %s\n", argv[1], qPrintable(reader.errorString()));
        return 1;
    }
    const QDir out(QString::fromLocal8Bit(argv[2]));
    if (!out.mkpath(QStringLiteral(".")))
        return 1;
    for (int i = 3; i < argc; ++i) {
        const int size = QByteArray(argv[i]).toInt();
        if (size <= 0)
            return 2;
        // The smallest image at least this large scales down cleanly; failing
        // that, the largest one scales up.
        const QImage* best = nullptr;
        for (const QImage& image : images) {
            const bool large = image.width() >= size;
            if (!best || (large && (best->width() < size || image.width() < best->width()))
                || (!large && best->width() < size && image.width() > best->width()))
                best = &image;
        }
        const QImage scaled = best->width() == size
            ? *best
            : best->scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        if (!scaled.save(out.filePath(QStringLiteral("%1x%1.png").arg(size)), "PNG"))
            return 1;
    }
    return 0;
}
