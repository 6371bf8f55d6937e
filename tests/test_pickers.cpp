// The picture pickers and the watermark's font and colour dialogs, scripted
// through the dialog seam.
#include "inputs/ImagePickers.h"
#include "settings/ConversionSettings.h"
#include "util/PictureFile.h"

#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

#include "tests/support/TestFiles.h"

using namespace ff;
using namespace ff::inputs;

// Every dialog goes through a dialogs::Script. Before calling a picker, a test queues the answer
// (nextCancel, nextFiles, nextFont, nextColour). Afterwards take returns the requests made of one
// kind, whose text holds the filter or preset the dialog was opened with, and takeMessages returns
// the message boxes shown.
class TestPickers : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    // Shared by all tests. init clears its recorded requests and installs it, and cleanup
    // uninstalls it so nothing outside a test runs against it.
    dialogs::Script script;

private slots:
    void init()
    {
        script.requests.clear();
        dialogs::setScript(&script);
    }
    void cleanup() { dialogs::setScript(nullptr); }

    void pathPickers()
    {
        QLineEdit edit(QStringLiteral("Please click right button to select a icon file->"));
        script.nextCancel(dialogs::Kind::OpenFiles);
        PickIcon(nullptr, &edit);
        // Cancelling leaves the prompt text in the edit untouched.
        QCOMPARE(edit.text(), QStringLiteral("Please click right button to select a icon file->"));
        // The icon's content is not checked.
        script.nextFiles({"/somewhere/not-an-icon.ico"});
        PickIcon(nullptr, &edit);
        QCOMPARE(edit.text(), QStringLiteral("/somewhere/not-an-icon.ico"));
        script.nextFiles({"/pictures/start.wmf"});
        PickPicture(nullptr, &edit);
        QCOMPARE(edit.text(), QStringLiteral("/pictures/start.wmf"));
        const auto asked = script.take(dialogs::Kind::OpenFiles);
        // Three open-file requests were made: two by PickIcon and one by PickPicture. The first
        // carries the icon filter and the third the picture filter.
        QCOMPARE(asked.size(), 3);
        QCOMPARE(asked[0].text, QStringLiteral("Icons (*.ico)|*.ico;*.ICO"));
        QCOMPARE(asked[2].text, PictureDialogFilter());
    }

    void watermarkJpegSetsSizeOrComplains()
    {
        QImage img(21, 13, QImage::Format_RGB32);
        img.fill(Qt::gray);
        QVERIFY(img.save(dir.filePath("mark.jpg"), "JPEG"));
        // PNG data under a .jpg name, to show the check goes by content and not by extension.
        QVERIFY(img.save(dir.filePath("png-inside.jpg"), "PNG"));
        QLineEdit edit37;
        // The height label starts with two spaces, so the exact "Height: 13" below proves the
        // picker rewrites the whole label text.
        QLabel label60(QStringLiteral("Width: 0")), label61(QStringLiteral("Height:  0"));

        script.nextFiles({dir.filePath("mark.jpg")});
        PickWatermarkImage(nullptr, &edit37, &label60, &label61);
        QCOMPARE(label60.text(), QStringLiteral("Width: 21"));
        QCOMPARE(label61.text(), QStringLiteral("Height: 13"));
        QCOMPARE(edit37.text(), dir.filePath("mark.jpg"));
        QCOMPARE(script.take(dialogs::Kind::OpenFiles).value(0).text,
                 QStringLiteral("JPEG Image File (*.jpg;*.jpeg)|*.jpg;*.jpeg"));
        QCOMPARE(script.takeMessages(), QStringList());

        // Not a JPEG: the message, the old size, and still the path.
        for (const QString& bad : {dir.filePath("png-inside.jpg"), dir.filePath("missing.jpg")}) {
            script.nextFiles({bad});
            PickWatermarkImage(nullptr, &edit37, &label60, &label61);
            QCOMPARE(script.takeMessages(), QStringList{"Error Image file format!"});
            QCOMPARE(label60.text(), QStringLiteral("Width: 21"));
            QCOMPARE(label61.text(), QStringLiteral("Height: 13"));
            QCOMPARE(edit37.text(), bad);
        }

        script.nextCancel(dialogs::Kind::OpenFiles);
        PickWatermarkImage(nullptr, &edit37, &label60, &label61);
        // Cancelling keeps the last chosen path, missing.jpg from the final loop round, built here
        // from the png-inside path. No message is shown.
        QCOMPARE(edit37.text(), dir.filePath("png-inside.jpg").replace("png-inside", "missing"));
        QCOMPARE(script.takeMessages(), QStringList());
    }

    void fontDialogRemembersItsLastChoice()
    {
        WatermarkFontDialog dialog;
        // A new dialog starts from Tahoma at 11 pixels.
        QCOMPARE(dialog.lastFont().family(), QStringLiteral("Tahoma"));
        QCOMPARE(dialog.lastFont().pixelSize(), 11);

        FontRecord font = initial::waterFont();
        const FontRecord before = font;
        script.nextCancel(dialogs::Kind::Font);
        QVERIFY(!dialog.run(nullptr, font));
        // On cancel the font record is left exactly as it was.
        QCOMPARE(font, before);
        // The dialog was preset to its remembered Tahoma, not to anything in the record.
        QCOMPARE(script.take(dialogs::Kind::Font).value(0).text, QStringLiteral("Tahoma"));

        QFont chosen(QStringLiteral("DejaVu Serif"));
        chosen.setPointSize(18);
        chosen.setUnderline(true);
        chosen.setStrikeOut(true);
        script.nextFont({chosen, QColor(200, 10, 20)});
        QVERIFY(dialog.run(nullptr, font));
        QCOMPARE(font.name, QStringLiteral("DejaVu Serif"));
        QCOMPARE(font.size, 18);
        // Choosing underline and strike-out must set both style bits 4 and 8.
        QCOMPARE(font.style & (4 | 8), 4 | 8);
        QCOMPARE(font.colour, FromQColor(QColor(200, 10, 20)));
        QCOMPARE(script.take(dialogs::Kind::Font).value(0).text, QStringLiteral("Tahoma"));

        // The next time it opens with that choice, not with the box's font.
        font = initial::waterFont();
        script.nextCancel(dialogs::Kind::Font);
        dialog.run(nullptr, font);
        QCOMPARE(script.take(dialogs::Kind::Font).value(0).text, QStringLiteral("DejaVu Serif"));
    }

    void colourDialogIsPresetToTheColourItChanges()
    {
        // The colour is passed by reference and changed only when the dialog is accepted.
        int32_t colour = initial::kWaterColour;
        script.nextCancel(dialogs::Kind::Colour);
        QVERIFY(!PickColour(nullptr, colour));
        QCOMPARE(colour, initial::kWaterColour);
        // The dialog is preset to the current colour, converted by ToQColor and compared by its
        // name string.
        QCOMPARE(script.take(dialogs::Kind::Colour).value(0).text, ToQColor(initial::kWaterColour).name());
        script.nextColour(QColor(1, 2, 3));
        QVERIFY(PickColour(nullptr, colour));
        // An accepted colour is stored through FromQColor.
        QCOMPARE(colour, FromQColor(QColor(1, 2, 3)));
    }
};

QTEST_MAIN(TestPickers)
#include "test_pickers.moc"
