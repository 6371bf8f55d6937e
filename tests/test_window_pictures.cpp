// The pickers, the previews and the watermark's font and colours on the real
// main window, controls found by name, dialogs scripted through the seam and
// the previews' fades on a virtual clock.
#include "TestPaths.h"
#include "app/LogoPage.h"
#include "app/MainFormUnit.h"
#include "app/WatermarkPage.h"
#include "inputs/Unit5.h"
#include "platform/Dialogs.h"
#include "resources/CarriedStub.h"
#include "settings/FontDescriptor.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include "tests/support/TestFiles.h"

using namespace ff;
using namespace ff::ui;

// init() builds a new TFormMain for every slot, while the dialog script is installed once for the
// whole case and the logo page's previews run on m_clock.
class TestWindowPictures : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // Queued answers for the file, font and colour dialogs, plus a record of requests and
    // messages; installed in initTestCase and removed in cleanupTestCase.
    dialogs::Script m_script;
    std::unique_ptr<TFormMain> m_w;
    // Handed to the logo page in init(), so a preview's fades and hold move only when a test calls
    // advance().
    VirtualSplashClock m_clock;

    // qFatal stops the whole run when a name is not found, instead of failing later on a null
    // pointer.
    template <typename T>
    T* find(const char* name)
    {
        T* w = m_w->findChild<T*>(QLatin1String(name));
        if (!w)
            qFatal("no control %s", name);
        return w;
    }
    // Fails the test when the button is hidden, so a control on a page that is not shown is never
    // pressed unseen.
    void click(QAbstractButton* b)
    {
        QVERIFY2(b->isVisible(), qPrintable(b->objectName()));
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // The first visible top-level TForm5, or null when no preview is open.
    static inputs::TForm5* openPreview()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<inputs::TForm5*>(w); f && f->isVisible())
                return f;
        return nullptr;
    }

private slots:
    void init()
    {
        // Set before the window is built, so whatever the window reads from XDG_DATA_HOME lands in
        // the test's temporary folder.
        qputenv("XDG_DATA_HOME", m_dir.filePath("home").toLocal8Bit());
        m_w = std::make_unique<TFormMain>();
        // The clock has to be in place before any preview opens, since a preview starts its
        // sequence at once.
        m_w->TabSheet3->setPreviewClock(&m_clock);
        m_w->show();
        // Waiting for exposure lets clicks reach controls that are really on screen.
        QVERIFY(QTest::qWaitForWindowExposed(m_w.get()));
        // Requests made while the window was being built are dropped, so each test sees only its
        // own.
        m_script.requests.clear();
    }
    void cleanup() { m_w.reset(); }
    void initTestCase()
    {
        registerCarriedStub();
        dialogs::setScript(&m_script);
    }
    void cleanupTestCase() { dialogs::setScript(nullptr); }

    void logoPagePickersAndPreview()
    {
        m_w->PageControl1->setCurrentWidget(m_w->TabSheet3);
        find<QCheckBox>("CheckBox8")->setChecked(true);
        find<QCheckBox>("CheckBox6")->setChecked(true);
        find<QCheckBox>("CheckBox7")->setChecked(true);
        const QString wmf = QStringLiteral(FF_TEST_DATA "/red-blue-64x48.wmf");

        // Each picker consumes one queued answer, in the order the buttons are clicked.
        m_script.nextFiles({"/icons/app.ico"});
        click(find<QToolButton>("SpeedButton5"));
        QCOMPARE(find<QLineEdit>("Edit6")->text(), QStringLiteral("/icons/app.ico"));
        m_script.nextFiles({wmf});
        click(find<QToolButton>("SpeedButton3"));
        m_script.nextFiles({wmf});
        click(find<QToolButton>("SpeedButton6"));
        QCOMPARE(find<QLineEdit>("Edit3")->text(), wmf);
        QCOMPARE(find<QLineEdit>("Edit7")->text(), wmf);

        // A metafile before the document: no fades, whatever the boxes say.
        find<QCheckBox>("CheckBox4")->setChecked(true);
        find<QCheckBox>("CheckBox5")->setChecked(true);
        find<QLineEdit>("Edit5")->setText("2");
        int stage = 0;
        bool mainHidden = false;
        QSize size;
        // click(Button21) returns only after the preview has closed, so the checks are queued with
        // a zero-delay timer and run while the preview is open.
        QTimer::singleShot(0, this, [&] {
            inputs::TForm5* f = openPreview();
            QVERIFY(f);
            stage = f->sequence().stage;
            size = f->size();
            mainHidden = !m_w->isVisible();
            // With no fades the preview is in stage 2 from the start, and the 2 s hold closes it
            // after exactly 2000 ms.
            m_clock.advance(2000);
            QVERIFY(!f->isVisible());
        });
        click(find<QPushButton>("Button21"));
        QCOMPARE(stage, 2);
        // The preview window takes the metafile's drawn size.
        QCOMPARE(size, QSize(64, 48));
        // The main window is hidden while the preview shows and visible again once it closes.
        QVERIFY(mainHidden);
        QVERIFY(m_w->isVisible());

        // The same file after the document fades in and out.
        find<QCheckBox>("CheckBox9")->setChecked(true);
        find<QCheckBox>("CheckBox10")->setChecked(true);
        // Until clicked: stage 2 has no hold timer and waits for the click below.
        find<QRadioButton>("RadioButton4")->setChecked(true); // until clicked
        int closedAt = -1;
        QTimer::singleShot(0, this, [&] {
            inputs::TForm5* f = openPreview();
            QVERIFY(f);
            stage = f->sequence().stage;
            const qint64 t0 = m_clock.now();
            // 1800 ms of fade in puts the preview in stage 2; the click starts the 3600 ms fade
            // out, so it closes 5400 ms after opening.
            m_clock.advance(1800);
            QTest::mouseClick(f->findChild<QLabel*>("Image1"), Qt::LeftButton);
            m_clock.advance(3600);
            closedAt = f->isVisible() ? -1 : int(m_clock.now() - t0);
        });
        click(find<QPushButton>("Button13"));
        QCOMPARE(stage, 1);
        QCOMPARE(closedAt, 5400);
        QVERIFY(m_w->isVisible());
        // The whole run raised no message box.
        QCOMPARE(m_script.takeMessages(), QStringList());
    }

    void previewWithoutAFileComplains()
    {
        m_w->PageControl1->setCurrentWidget(m_w->TabSheet3);
        find<QCheckBox>("CheckBox6")->setChecked(true);
        click(find<QPushButton>("Button21"));
        // With no file chosen the preview does not open and only the message is shown.
        QCOMPARE(m_script.takeMessages(), QStringList{"Please select an image file!"});
        QVERIFY(m_w->isVisible());
        QVERIFY(!openPreview());
    }

    void watermarkPageImageFontAndColours()
    {
        m_w->PageControl1->setCurrentWidget(m_w->TabSheet8);
        find<QRadioButton>("RadioButton15")->setChecked(true);
        QImage img(33, 17, QImage::Format_RGB32);
        img.fill(Qt::gray);
        // A real 33x17 JPEG, and a .jpg file that holds only text, so it cannot load.
        QVERIFY(img.save(m_dir.filePath("mark.jpeg"), "JPEG"));
        const QString bad = ff::testing::writeFile(m_dir.filePath("bad.jpg"), "no picture");

        m_script.nextFiles({m_dir.filePath("mark.jpeg")});
        click(find<QToolButton>("SpeedButton1"));
        QCOMPARE(find<QLabel>("Label60")->text(), QStringLiteral("Width: 33"));
        QCOMPARE(find<QLabel>("Label61")->text(), QStringLiteral("Height: 17"));
        m_script.nextFiles({bad});
        click(find<QToolButton>("SpeedButton1"));
        QCOMPARE(m_script.takeMessages(), QStringList{"Error Image file format!"});
        // A failed load keeps the previous size labels, while the edit still shows the new path.
        QCOMPARE(find<QLabel>("Label60")->text(), QStringLiteral("Width: 33"));
        QCOMPARE(find<QLineEdit>("Edit37")->text(), bad);

        find<QRadioButton>("RadioButton14")->setChecked(true);
        auto* edit32 = find<QLineEdit>("Edit32");
        QFont chosen(QStringLiteral("DejaVu Sans"));
        chosen.setPointSize(16);
        chosen.setItalic(true);
        // The font dialog's answer carries both font and colour; the edit shows both and the page
        // stores the font's name.
        m_script.nextFont({chosen, QColor(0, 0, 160)});
        click(find<QPushButton>("BitBtn6"));
        QCOMPARE(edit32->font().family(), QStringLiteral("DejaVu Sans"));
        QVERIFY(edit32->font().italic());
        QCOMPARE(edit32->palette().color(QPalette::Text), QColor(0, 0, 160));
        QCOMPARE(m_w->TabSheet8->waterFont().name, QStringLiteral("DejaVu Sans"));

        // Font colour: preset to the text's colour.
        m_script.nextColour(QColor(250, 0, 0));
        click(find<QPushButton>("BitBtn8"));
        // The recorded request's text is the colour the dialog was preset to, here the colour the
        // font dialog gave.
        QCOMPARE(m_script.take(dialogs::Kind::Colour).value(0).text, QColor(0, 0, 160).name());
        QCOMPARE(edit32->palette().color(QPalette::Text), QColor(250, 0, 0));
        // Background colour: preset to the box's background (yellow at first).
        m_script.nextColour(QColor(0, 250, 0));
        click(find<QPushButton>("BitBtn7"));
        // Yellow is the box's starting background, so that is what the dialog opens with.
        QCOMPARE(m_script.take(dialogs::Kind::Colour).value(0).text, QColor(255, 255, 0).name());
        QCOMPARE(edit32->palette().color(QPalette::Base), QColor(0, 250, 0));
        QCOMPARE(m_w->TabSheet8->waterColour(), FromQColor(QColor(0, 250, 0)));
        // Cancelled: nothing changes.
        m_script.nextCancel(dialogs::Kind::Colour);
        click(find<QPushButton>("BitBtn7"));
        QCOMPARE(edit32->palette().color(QPalette::Base), QColor(0, 250, 0));

        // "Select Font" opens with its last choice, not the box's font.
        m_w->TabSheet8->setWaterFont(initial::waterFont());
        m_script.nextCancel(dialogs::Kind::Font);
        click(find<QPushButton>("BitBtn6"));
        QCOMPARE(m_script.take(dialogs::Kind::Font).last().text, QStringLiteral("DejaVu Sans"));
    }
};

// The window under test needs a full QApplication.
QTEST_MAIN(TestWindowPictures)
#include "test_window_pictures.moc"
