// Pictures by extension: the metafile fixtures draw with the expected pixels,
// the dialog's filter lists exactly what loads, damaged files fail cleanly.
#include "TestPaths.h"
#include "util/PictureFile.h"

#include <QImageWriter>
#include <QTemporaryDir>
#include <QtTest>

#include "tests/support/TestFiles.h"

using namespace ff;

class TestPictures : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

    // Reads one pixel as a QColor.
    static QColor at(const QImage& img, int x, int y) { return img.pixelColor(x, y); }
    static bool near(const QColor& a, const QColor& b)
    {
        // Each channel may differ by less than 8 and alpha must be over 240. Small rounding from
        // the metafile converter passes, but a transparent or wrong-coloured pixel fails.
        return std::abs(a.red() - b.red()) < 8 && std::abs(a.green() - b.green()) < 8 &&
               std::abs(a.blue() - b.blue()) < 8 && a.alpha() > 240;
    }

private slots:
    void metafilesDrawTheirPixels_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QColor>("corner");
        // Each fixture is 64 x 48. Its corner colour is blue for the WMF and green for the EMF,
        // and the rest is red.
        QTest::newRow("wmf") << QStringLiteral(FF_TEST_DATA "/red-blue-64x48.wmf") << QColor(Qt::blue);
        QTest::newRow("emf") << QStringLiteral(FF_TEST_DATA "/red-green-64x48.emf") << QColor(Qt::green);
    }
    void metafilesDrawTheirPixels()
    {
        QFETCH(QString, file);
        QFETCH(QColor, corner);
        QString error;
        const QImage img = LoadPicture(file, &error);
        QVERIFY2(!img.isNull(), qPrintable(error));
        // 64 x 48 pixels at 96 per inch, whatever the converter rounds.
        QVERIFY2(std::abs(img.width() - 64) <= 1 && std::abs(img.height() - 48) <= 1,
                 qPrintable(QString("%1x%2").arg(img.width()).arg(img.height())));
        // Three sample points must be red and the one at (50, 10) must be the fixture's corner
        // colour. This checks both the drawing and its orientation.
        QVERIFY2(near(at(img, 10, 40), Qt::red), qPrintable(at(img, 10, 40).name()));
        QVERIFY2(near(at(img, 8, 8), Qt::red), qPrintable(at(img, 8, 8).name()));
        QVERIFY2(near(at(img, 50, 10), corner), qPrintable(at(img, 50, 10).name()));
        QVERIFY2(near(at(img, 50, 40), Qt::red), qPrintable(at(img, 50, 40).name()));
    }

    void filterListsExactlyWhatLoads()
    {
        const QStringList suffixes = PictureSuffixes();
        for (const char* must : {"jpg", "jpeg", "bmp", "ico", "wmf", "emf", "tif", "tiff", "png", "gif"})
            QVERIFY2(suffixes.contains(must), must);
        // The filter alternates label and pattern, split on '|', so a well-formed list always has
        // an even number of parts.
        const QStringList filter = PictureDialogFilter().split('|');
        QVERIFY(filter.size() % 2 == 0);
        // The first pair names every loadable suffix and nothing else.
        QStringList listed = filter[1].split(';');
        // The first label must wrap exactly its own pattern text.
        QCOMPARE(filter[0], "All pictures (" + filter[1] + ")");
        listed.sort();
        QStringList expected;
        for (const QString& s : suffixes)
            expected << "*." + s;
        expected.sort();
        // After sorting, the first pattern must equal "*." plus each loadable suffix, with nothing
        // missing or extra.
        QCOMPARE(listed, expected);
        // Then one pair a format, the familiar ones first; all of them together cover the same suffixes.
        QCOMPARE(filter.mid(2, 6), QStringList({"JPEG Image File (*.jpg;*.jpeg)", "*.jpg;*.jpeg", "Bitmaps (*.bmp)",
                                                "*.bmp", "Icons (*.ico)", "*.ico"}));
        QVERIFY(filter.contains("Metafiles (*.wmf)") && filter.contains("Enhanced Metafiles (*.emf)"));
        QStringList covered;
        // Patterns sit at the odd indices. Starting at 3 skips the combined first pair. A suffix
        // listed under two formats would appear twice and make the sorted lists differ.
        for (int i = 3; i < filter.size(); i += 2)
            covered << filter[i].split(';');
        covered.sort();
        QCOMPARE(covered, expected);

        // Every raster format Qt can also write round-trips through the loader.
        QImage img(8, 6, QImage::Format_RGB32);
        img.fill(QColor(10, 200, 30));
        for (const QString& s : suffixes) {
            // Skips formats Qt cannot write here, and svg and svgz, which a raster fill cannot
            // produce.
            if (!QImageWriter::supportedImageFormats().contains(s.toLatin1()) || s == "svg" || s == "svgz")
                continue;
            // The suffix is upper-cased so the loader must accept extensions in either case.
            const QString path = dir.filePath("pic." + s.toUpper());
            // A writer listed as supported may still refuse the image; such formats are skipped
            // rather than failed.
            if (!img.save(path, s.toLatin1()))
                continue;
            QString error;
            QVERIFY2(!LoadPicture(path, &error).isNull(), qPrintable(s + ": " + error));
        }
    }

    void damagedPicturesFail_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QByteArray wmf = ff::testing::readFile(FF_TEST_DATA "/red-blue-64x48.wmf");
        QByteArray emf = ff::testing::readFile(FF_TEST_DATA "/red-green-64x48.emf");
        // Each row is an empty file, noise, a truncated fixture, a fixture under the other
        // metafile extension, or text named as a JPEG.
        QTest::newRow("empty wmf") << "a.wmf" << QByteArray();
        QTest::newRow("noise wmf") << "a.wmf" << QByteArray(300, '\x5a');
        QTest::newRow("cut wmf") << "a.wmf" << wmf.left(30);
        QTest::newRow("emf named wmf") << "a.wmf" << emf;
        QTest::newRow("noise emf") << "a.emf" << QByteArray(300, '\x01');
        QTest::newRow("wmf named emf") << "a.emf" << wmf;
        QTest::newRow("text jpg") << "a.jpg" << QByteArray("not a picture");
        // The empty name means no file is written, so the test loads a path that does not exist.
        QTest::newRow("missing") << "" << QByteArray();
    }
    void damagedPicturesFail()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QString error;
        QString path = dir.filePath("missing.png");
        if (!name.isEmpty()) {
            path = dir.filePath(name);
            ff::testing::writeFile(path, bytes);
        }
        // Every failure must give a null image and a non-empty error message.
        QVERIFY(LoadPicture(path, &error).isNull());
        QVERIFY(!error.isEmpty());
    }

    void jpegWhateverItsName()
    {
        QImage img(20, 10, QImage::Format_RGB32);
        img.fill(Qt::white);
        QVERIFY(img.save(dir.filePath("real.jpg"), "JPEG"));
        QFile::copy(dir.filePath("real.jpg"), dir.filePath("named.png"));
        QVERIFY(img.save(dir.filePath("png-named.jpg"), "PNG"));
        // LoadJpeg goes by content. A real JPEG loads even under a .png name, and PNG data under a
        // .jpg name gives a null image.
        QCOMPARE(LoadJpeg(dir.filePath("real.jpg")).size(), QSize(20, 10));
        QCOMPARE(LoadJpeg(dir.filePath("named.png")).size(), QSize(20, 10));
        QVERIFY(LoadJpeg(dir.filePath("png-named.jpg")).isNull());
    }
};

QTEST_GUILESS_MAIN(TestPictures)
#include "test_pictures.moc"
