#include "util/SplashBackground.h"

#include <QBitmap>
#include <QImage>
#include <QPalette>
#include <QWidget>

namespace ff {

SplashBackground SplashBackgroundFor(const QString& path)
{
    const QString ext = UpperExtension(path);
    if (ext == QLatin1String(".PNG"))
        return SplashBackground::Clear;
    if (ext == QLatin1String(".GIF"))
        return SplashBackground::ColourKey;
    return SplashBackground::Painted;
}

void ApplySplashBackground(QWidget* window, SplashBackground background, const QImage& picture)
{
    if (background == SplashBackground::Painted)
        return;
    // The window paints no background of its own.
    window->setAttribute(Qt::WA_TranslucentBackground);
    window->setAutoFillBackground(false);
    if (background == SplashBackground::ColourKey) {
        // The picture's transparent parts show the key colour, and the key is see-through.
        QPalette pal = window->palette();
        pal.setColor(QPalette::Window, QColor(0, 1, 0));
        window->setPalette(pal);
        if (picture.hasAlphaChannel())
            window->setMask(QBitmap::fromImage(picture.createAlphaMask()));
    }
}

} // namespace ff
