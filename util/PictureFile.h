#pragma once
// Pictures by file extension, as the converter's picture dialog offers them
// and the player shows them: every format of Qt's image plugins, plus Windows
// metafiles (WMF through libwmf, EMF through libemf2svg), drawn through QtSvg.
#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

namespace ff {

// The lower-case extensions (without dot) that load, in a stable order.
QStringList PictureSuffixes();

// The picture dialog's filter as "Name|patterns" pairs ("JPEG Image File
// (*.jpg;*.jpeg)|*.jpg;*.jpeg"): all loadable formats first, then one entry a
// format; nothing that does not load.
QString PictureDialogFilter();

// Loads a picture; the format follows the extension (metafiles) or the
// content (everything else). A null image with `error` set when it fails.
QImage LoadPicture(const QString& path, QString* error = nullptr);
QImage LoadPictureData(const QByteArray& data, const QString& fileName, QString* error = nullptr);

// Decodes a file as JPEG, whatever its name; a null image when it is none.
QImage LoadJpeg(const QString& path);

// The metafile converters on their own (the SVG text, empty when the data is
// not a metafile they can read).
QByteArray WmfToSvg(const QByteArray& data);
QByteArray EmfToSvg(const QByteArray& data);

} // namespace ff
