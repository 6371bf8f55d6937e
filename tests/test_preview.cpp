// The preview of the start and end pictures, on a virtual clock: the window
// while it fades, holds and closes, the clicks, the extension rules, and the
// main window hidden during the preview and back on every way out.
#include "TestPaths.h"
#include "inputs/SplashPreview.h"
#include "inputs/Unit5.h"
#include "platform/Dialogs.h"

#include <QApplication>
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

#include "tests/support/TestFiles.h"

using namespace ff;
using namespace ff::inputs;

namespace {
// A 2 x 1 GIF whose second pixel is transparent.
const QByteArray kGif = QByteArray::fromHex("474946383961020001008000" "00ff0000ffffff21f90401000001002c0000000002000100000202440a003b");
} // namespace

// Drives RunPreview against a virtual clock so each fade tick, hold and close can be stepped
// exactly, with a shown widget as the parent that must be hidden while the preview runs and
// visible again afterwards. Each test writes a picture into the temporary folder with picture(),
// wraps it in a PreviewRequest with request(), and hands preview() a callback that runs once the
// preview window is up, to inspect it, click it and advance the clock. Messages raised through
// dialogs during a run are recorded by a script and copied into messages for the test to check.
class TestPreview : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    // Parent passed to RunPreview; init shows it before every test function so its hiding and
    // return can be observed.
    QWidget main;
    // Messages recorded during the latest preview() call, replaced on each call.
    QStringList messages;

    QString picture(const QString& name)
    {
        const QString path = dir.filePath(name);
        // A name ending in gif, in any case, gets the 2 x 1 GIF bytes, so the mask checks in
        // extensionRules have one opaque and one clear pixel.
        if (name.endsWith("gif", Qt::CaseInsensitive)) {
            ff::testing::writeFile(path, kGif);
        } else if (name.endsWith("wmf", Qt::CaseInsensitive)) {
            // QFile::copy does not overwrite an existing file, so a copy left by an earlier row is
            // removed first.
            QFile::remove(path);
            QFile::copy(FF_TEST_DATA "/red-blue-64x48.wmf", path);
        } else {
            // Every other name gets a 40 x 30 picture, the size fadeInHoldAndClose expects the
            // window to take.
            QImage img(40, 30, QImage::Format_RGB32);
            img.fill(Qt::darkGreen);
            // Only a PNG suffix, in any case, is saved as PNG; jpg and any other suffix are saved
            // as JPEG.
            const QString fmt = QFileInfo(name).suffix().toUpper() == "PNG" ? "PNG" : "JPEG";
            img.save(path, fmt.toLatin1());
        }
        return path;
    }

    static TForm5* openForm()
    {
        // Returns the first visible TForm5 among the top-level widgets, or null; the failure tests
        // use the null result to show that no preview window stayed open.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<TForm5*>(w); f && f->isVisible())
                return f;
        return nullptr;
    }

    // Runs the preview; `during` acts on the shown window and its clock.
    bool preview(const PreviewRequest& r, const std::function<void(TForm5*, VirtualSplashClock&)>& during = {})
    {
        VirtualSplashClock clock;
        bool ran = false;
        // Queued before RunPreview, so it fires once the preview's own event processing starts; if
        // no preview window is visible by then, ran stays false.
        QTimer::singleShot(0, this, [&] {
            TForm5* form = openForm();
            if (!form)
                return;
            ran = true;
            if (during)
                during(form, clock);
            if (form->isVisible()) { // the script left it open: end it so the test goes on
                form->done(0);
                // Marked as not run so that the QVERIFY around preview() fails when the callback
                // did not close the window itself.
                ran = false;
            }
        });
        dialogs::Script script;
        // While the script is installed, dialogs are recorded in it rather than shown, so a
        // failing request cannot block the test.
        dialogs::setScript(&script);
        RunPreview(&main, r, &clock);
        // Removed before the messages are taken, so later tests see no script.
        dialogs::setScript(nullptr);
        messages = script.takeMessages();
        return ran;
    }

    static PreviewRequest request(const QString& file, bool autoClose, const QString& seconds, bool in, bool out,
                                  PictureRole role = PictureRole::Before)
    {
        // The aggregate's field order is role, file, auto close, seconds, fade in, fade out.
        return {role, file, autoClose, seconds, in, out};
    }

private slots:
    void init()
    {
        main.resize(200, 100);
        main.show();
        // The window has to be exposed before the preview starts, otherwise the
        // hidden-then-visible checks prove nothing.
        QVERIFY(QTest::qWaitForWindowExposed(&main));
    }

    void fadeInHoldAndClose()
    {
        bool mainHidden = false;
        int closedAt = -1;
        QVERIFY(preview(request(picture("a.jpg"), true, "3", true, false), [&](TForm5* f, VirtualSplashClock& clock) {
            mainHidden = !main.isVisible();
            QVERIFY(f->windowFlags() & Qt::FramelessWindowHint);
            QVERIFY(f->windowFlags() & Qt::WindowStaysOnTopHint);
            // Matches the 40 x 30 picture written by picture(), with the image at the window's
            // origin.
            QCOMPARE(f->size(), QSize(40, 30));
            QCOMPARE(f->Image1->pos(), QPoint(0, 0));
            QCOMPARE(f->Image1->cursor().shape(), Qt::PointingHandCursor);
            const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
            // Only horizontal centring is checked, with a tolerance of one pixel.
            QVERIFY(std::abs(f->geometry().center().x() - screen.center().x()) <= 1);
            QCOMPARE(f->sequence().stage, 1);
            QCOMPARE(f->windowOpacity(), 0.0);
            // Fade-in ticks come every 100 ms and add 15 each: 16 ticks × 15 = 240.
            clock.advance(1600);
            QCOMPARE(f->sequence().opacity(), 240);
            clock.advance(100); // the 17th tick
            // 17 × 15 = 255, which is full opacity.
            QCOMPARE(f->windowOpacity(), 1.0);
            QCOMPARE(f->sequence().stage, 1);
            clock.advance(100); // the 18th: the hold starts
            QCOMPARE(f->sequence().stage, 2);
            // The hold begins at 1800 ms and lasts 3 s, so the window is still visible at 4799 ms
            // and closes at 4800.
            clock.advance(2999);
            QVERIFY(f->isVisible());
            clock.advance(1);
            closedAt = int(clock.now());
            QVERIFY(!f->isVisible());
        }));
        QVERIFY(mainHidden);
        QCOMPARE(closedAt, 4800);
        QVERIFY(main.isVisible());
        QCOMPARE(messages, QStringList());
    }

    void clicksByStage()
    {
        // Fade in and out, shown until clicked.
        QVERIFY(preview(request(picture("b.jpg"), false, "x", true, true), [&](TForm5* f, VirtualSplashClock& clock) {
            // Auto close is off, so the seconds text "x" is not rejected; both runs in this test
            // show the window.
            clock.advance(500);
            QTest::mouseClick(f->Image1, Qt::LeftButton); // stage 1: nothing
            QCOMPARE(f->sequence().stage, 1);
            clock.advance(1300);
            QCOMPARE(f->sequence().stage, 2);
            clock.advance(100000);
            QVERIFY(f->isVisible());
            // The click is ignored during the fade-in but starts the fade-out once the window is
            // held.
            QTest::mouseClick(f->Image1, Qt::LeftButton); // stage 2: the fade out starts
            QCOMPARE(f->sequence().stage, 3);
            clock.advance(1000);
            QTest::mouseClick(f->Image1, Qt::LeftButton); // stage 3: nothing
            // Fade-out ticks come every 200 ms: after 1000 ms five steps of 15 have been taken,
            // leaving 180.
            QCOMPARE(f->sequence().opacity(), 255 - 5 * 15);
            clock.advance(2599);
            QVERIFY(f->isVisible());
            // 18 ticks × 200 ms = 3600 ms, the same 18 ticks that the fade-in takes at 100 ms
            // each.
            clock.advance(1); // 3.6 s after the click
            QVERIFY(!f->isVisible());
        }));
        // Without fades a click while shown closes at once.
        QVERIFY(preview(request(picture("c.jpg"), false, "", false, false), [&](TForm5* f, VirtualSplashClock&) {
            // With no fade-in the window starts directly in the hold stage.
            QCOMPARE(f->sequence().stage, 2);
            QTest::mouseClick(f->Image1, Qt::LeftButton);
            QVERIFY(!f->isVisible());
        }));
        QVERIFY(main.isVisible());
    }

    void extensionRules_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("role");
        QTest::addColumn<bool>("fades");
        // PNG and GIF never fade in either role, WMF fades only in role 1, and JPG fades in role
        // 0.
        QTest::newRow("png") << "p.png" << 0 << false;
        QTest::newRow("PNG after") << "q.PNG" << 1 << false;
        QTest::newRow("GIF") << "g.GIF" << 0 << false;
        QTest::newRow("gif after") << "h.gif" << 1 << false;
        QTest::newRow("wmf before") << "m.wmf" << 0 << false;
        QTest::newRow("wmf after") << "n.WMF" << 1 << true;
        QTest::newRow("jpg before") << "j.jpg" << 0 << true;
    }
    void extensionRules()
    {
        QFETCH(QString, file);
        QFETCH(int, role);
        QFETCH(bool, fades);
        // Both fade flags are requested, so whether a fade happens depends only on the extension
        // and role.
        const PreviewRequest r = request(picture(file), true, "1", true, true, PictureRole(role));
        bool fadedIn = false, clearBackground = false;
        QVERIFY(preview(r, [&](TForm5* f, VirtualSplashClock& clock) {
            fadedIn = f->sequence().stage == 1;
            clearBackground = f->testAttribute(Qt::WA_TranslucentBackground);
            if (file.toUpper().endsWith("GIF")) {
                // GIF windows take this window colour and a mask built from the picture's
                // transparency.
                QCOMPARE(f->palette().color(QPalette::Window), QColor(0, 1, 0));
                QVERIFY(!f->mask().isEmpty()); // the transparent pixel is cut away
                QVERIFY(f->mask().contains(QPoint(0, 0)) && !f->mask().contains(QPoint(1, 0)));
            }
            // 1800 ms of fade-in, 1000 ms of hold and 3600 ms of fade-out cover the longest row,
            // so every row ends closed.
            clock.advance(1800 + 1000 + 3600);
            QVERIFY(!f->isVisible());
        }));
        QCOMPARE(fadedIn, fades);
        // Only PNG and GIF get a translucent background, whatever their role.
        QCOMPARE(clearBackground, file.toUpper().endsWith("PNG") || file.toUpper().endsWith("GIF"));
        // The plan built from the same request reports the same fade decision the window showed.
        QCOMPARE(PlanPreview(r).settings.secondtrans, fades);
    }

    void failuresComeBackToTheMainWindow_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("seconds");
        QTest::addColumn<QString>("message");
        // The placeholder text itself is passed as the file name.
        QTest::newRow("no file chosen") << "Please click right button to select a image file->" << "3"
                                        << "Please select an image file!";
        // This file is never created.
        QTest::newRow("deleted file") << dir.filePath("gone.jpg") << "3" << "Please select an image file!";
        QTest::newRow("not a picture") << "text.jpg" << "3" << "cannot be shown";
        QTest::newRow("seconds no number") << "ok.jpg" << "2.5" << "whole number of seconds";
        QTest::newRow("seconds empty") << "ok.jpg" << "" << "whole number of seconds";
    }
    void failuresComeBackToTheMainWindow()
    {
        QFETCH(QString, file);
        QFETCH(QString, seconds);
        QFETCH(QString, message);
        // The names text.jpg and ok.jpg are markers, replaced here by real files: one holding
        // plain text, one a valid picture.
        if (file == "text.jpg")
            file = ff::testing::writeFile(dir.filePath(file), "not a picture");
        else if (file == "ok.jpg")
            file = picture(file);
        // Auto close is on so the seconds text is checked; preview() returns false because no
        // window ever appears.
        QVERIFY(!preview(request(file, true, seconds, false, false)));
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages[0].contains(message), qPrintable(messages[0]));
        QVERIFY(main.isVisible());
        // No preview window is left open after the failure.
        QVERIFY(!openForm());
    }
};

// QTEST_MAIN creates a QApplication, which the widgets in these tests require.
QTEST_MAIN(TestPreview)
#include "test_preview.moc"
