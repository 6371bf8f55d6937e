// Writes the program icon as the PNG files of the desktop's icon theme:
// iconpngs OUTDIR SIZE... makes OUTDIR/SIZExSIZE.png for each size, drawn by
// the same code that draws the converter's window icon.
#include "app/ProgramIcon.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <cstdio>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: iconpngs OUTDIR SIZE...\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    if (!out.mkpath(QStringLiteral(".")))
        return 1;
    const QIcon icon = ff::ui::ProgramIcon();
    for (int i = 2; i < argc; ++i) {
        const int size = QByteArray(argv[i]).toInt();
        if (size <= 0)
            return 2;
        QImage image = icon.pixmap(QSize(size, size)).toImage();
        if (image.size() != QSize(size, size))
            image = image.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        if (!image.save(out.filePath(QStringLiteral("%1x%1.png").arg(size)), "PNG"))
            return 1;
    }
    return 0;
}
