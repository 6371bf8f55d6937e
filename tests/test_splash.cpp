// The fade / hold / click sequence on a virtual clock: every tick is counted,
// nothing sleeps.
#include "util/SplashSequence.h"

#include <QSignalSpy>
#include <QtTest>

using namespace ff;

// Each slot builds its own Run, so no clock or sequence state carries over between tests; time
// moves only when advance() is called.
class TestSplash : public QObject {
    Q_OBJECT

    struct Run {
        // seq is constructed from clock, so clock must be declared first: members are built in
        // declaration order.
        VirtualSplashClock clock;
        SplashSequence seq{clock};
        // Stays -1 until closeRequested fires, then holds the virtual time in milliseconds at
        // which it fired.
        int closedAt = -1;
        Run(bool clickclose, bool in, bool out, int seconds)
        {
            // The fields are given in the constructor's parameter order, click-to-close, fade in,
            // fade out, hold seconds, before the close signal is connected.
            seq.apply({clickclose, in, out, seconds});
            // The lambda captures this; each Run is a local that is never copied or moved, so the
            // pointer stays valid for the whole test.
            QObject::connect(&seq, &SplashSequence::closeRequested, [this] { closedAt = int(clock.now()); });
        }
    };

private slots:
    // A fade in adds 15 every 100 ms, so 17 ticks reach 255 at 1700 ms; the hold starts on the
    // 18th tick at 1800 ms, and a 3 s hold then closes at 4800.
    void fadeInReachesOpaqueOnTheSeventeenthTick()
    {
        Run r(false, true, false, 3);
        QSignalSpy spy(&r.seq, &SplashSequence::opacityChanged);
        r.seq.start();
        QCOMPARE(r.seq.stage, 1);
        QVERIFY(r.seq.alphaBlend());
        QCOMPARE(r.seq.effectiveOpacity(), 0);
        QVERIFY(r.seq.timerEnabled(SplashSequence::Timer2));
        QCOMPARE(r.seq.timerInterval(SplashSequence::Timer2), 100);
        // Tick n gives 15 * n: tick 16 is 240, one step short of opaque.
        for (int tick = 1; tick <= 16; ++tick) {
            r.clock.advance(100);
            QCOMPARE(r.seq.opacity(), 15 * tick);
            QCOMPARE(r.seq.stage, 1);
        }
        r.clock.advance(100); // 1.7 s
        QCOMPARE(r.seq.opacity(), 255);
        QCOMPARE(r.seq.stage, 1);
        // At full opacity the hold timer is still off; the change to stage 2 waits for one more
        // fade tick.
        QVERIFY(!r.seq.timerEnabled(SplashSequence::Timer1));
        r.clock.advance(100); // 1.8 s: the hold starts
        QCOMPARE(r.seq.stage, 2);
        QVERIFY(!r.seq.timerEnabled(SplashSequence::Timer2));
        QVERIFY(r.seq.timerEnabled(SplashSequence::Timer1));
        QCOMPARE(r.seq.timerInterval(SplashSequence::Timer1), 3000);
        // Eighteen signals: the first when blending is switched on at start, then one per fade
        // step.
        QCOMPARE(spy.size(), 17 + 1); // the blend switched on at 0, then 17 steps

        // A 3 s hold, then the window closes without fading out.
        r.clock.advance(2999);
        QCOMPARE(r.closedAt, -1);
        r.clock.advance(1);
        QCOMPARE(r.closedAt, 4800);
        QVERIFY(r.seq.isClosed());
    }

    // Without a fade in the sequence starts straight in stage 2, opaque and without blending; the
    // fade out steps every 200 ms, and although 17 steps reach 0, the close comes on the 18th
    // tick, 3600 ms after the fade began.
    void fadeOutClosesOnItsEighteenthTick()
    {
        Run r(false, false, true, 2);
        r.seq.start();
        QCOMPARE(r.seq.stage, 2);
        QVERIFY(!r.seq.alphaBlend());
        QCOMPARE(r.seq.effectiveOpacity(), 255);
        r.clock.advance(2000); // the hold ends: fading out starts from 255
        QCOMPARE(r.seq.stage, 3);
        QVERIFY(r.seq.alphaBlend());
        QCOMPARE(r.seq.opacity(), 255);
        QCOMPARE(r.seq.timerInterval(SplashSequence::Timer3), 200);
        r.clock.advance(17 * 200); // 3.4 s: transparent, still open
        QCOMPARE(r.seq.opacity(), 0);
        QCOMPARE(r.closedAt, -1);
        r.clock.advance(199);
        QCOMPARE(r.closedAt, -1);
        r.clock.advance(1); // the 18th tick, 3.6 s after the fade-out began
        QCOMPARE(r.closedAt, 2000 + 3600);
    }

    // 1800 ms of fade in, a 1000 ms hold and 3600 ms of fade out total 6400.
    void wholeRunWithBothFades()
    {
        Run r(false, true, true, 1);
        r.seq.start();
        r.clock.advance(1800 + 1000 + 3600 - 1);
        QCOMPARE(r.closedAt, -1);
        QCOMPARE(r.seq.stage, 3);
        r.clock.advance(1);
        QCOMPARE(r.closedAt, 6400);
    }

    void clicksFollowTheStage_data()
    {
        QTest::addColumn<bool>("fadeOut");
        QTest::newRow("without fade out") << false;
        QTest::newRow("with fade out") << true;
    }
    // With click-to-close on, a click during the fade in changes nothing, stage 2 runs no hold
    // timer and waits for a click, and the click at 500 + 1300 + 60000 = 61800 either closes at
    // once or starts the fade out.
    void clicksFollowTheStage()
    {
        QFETCH(bool, fadeOut);
        Run r(true, true, fadeOut, 3);
        r.seq.start();
        r.clock.advance(500);
        r.seq.click(); // stage 1: ignored
        QCOMPARE(r.seq.stage, 1);
        QVERIFY(r.seq.timerEnabled(SplashSequence::Timer2));
        r.clock.advance(1300);
        QCOMPARE(r.seq.stage, 2);
        // Shown until clicked: no hold timer.
        QVERIFY(!r.seq.timerEnabled(SplashSequence::Timer1));
        r.clock.advance(60000);
        QCOMPARE(r.closedAt, -1);
        r.seq.click();
        if (!fadeOut) {
            QCOMPARE(r.closedAt, 61800); // closes at once
            return;
        }
        QCOMPARE(r.seq.stage, 3);
        QCOMPARE(r.seq.effectiveOpacity(), 255);
        r.clock.advance(1000);
        const int opacity = r.seq.opacity();
        // 1000 ms at 200 ms a step is five steps: 255 - 75 = 180.
        QCOMPARE(opacity, 255 - 5 * 15);
        r.seq.click(); // stage 3: ignored, the fade goes on at its pace
        r.seq.click();
        QCOMPARE(r.seq.stage, 3);
        r.clock.advance(200);
        QCOMPARE(r.seq.opacity(), opacity - 15);
        // 1200 ms of the fade have already passed; the remaining 2400 ms complete the 3600 ms fade
        // that began at 61800.
        r.clock.advance(3600 - 1200);
        QCOMPARE(r.closedAt, 61800 + 3600);
    }

    // The click at 1000 ms starts the fade out, which closes at 1000 + 3600 = 4600 even though the
    // 5 s hold timer expires in the middle of it.
    void clickDuringTheHoldStartsTheFadeOutOnce()
    {
        Run r(false, false, true, 5);
        r.seq.start();
        r.clock.advance(1000);
        r.seq.click();
        QCOMPARE(r.seq.stage, 3);
        // The hold timer still runs out during the fade; it does not restart it.
        r.clock.advance(3600);
        QCOMPARE(r.closedAt, 4600);
    }

    // The 1 s hold with no fades closes at 1000 ms; a click after that and 10 s more add no second
    // closeRequested.
    void nothingAfterClosing()
    {
        Run r(false, false, false, 1);
        QSignalSpy spy(&r.seq, &SplashSequence::closeRequested);
        r.seq.start();
        r.clock.advance(1000);
        r.seq.click();
        r.clock.advance(10000);
        QCOMPARE(spy.size(), 1);
    }

    // Hold seconds take surrounding spaces but reject empty text, fractions, letters, negatives
    // and a number as large as 99999999999. UpperExtension reads only the file name's last dot,
    // not dots in folder names. ShowsWithoutFades holds for .png and .gif in any case, not for a
    // bare "png" or a name whose last extension is another.
    void holdSecondsAndExtensions()
    {
        QCOMPARE(ParseHoldSeconds(" 12 "), std::optional<int>(12));
        QCOMPARE(ParseHoldSeconds("0"), std::optional<int>(0));
        for (const char* bad : {"", "3.5", "abc", "-1", "99999999999"})
            QVERIFY2(!ParseHoldSeconds(bad), bad);
        QCOMPARE(UpperExtension("/a/b.c/pic.Png"), QString(".PNG"));
        QCOMPARE(UpperExtension("/a/b.c/pic"), QString());
        for (const char* p : {"x.png", "x.PNG", "x.gif", "x.Gif"})
            QVERIFY2(ShowsWithoutFades(p), p);
        for (const char* p : {"x.jpg", "x.wmf", "png", "x.png.bmp"})
            QVERIFY2(!ShowsWithoutFades(p), p);
    }

    // A zero-second hold with no fades closes as soon as the real timers run; spy.wait spins the
    // event loop for up to 5000 ms.
    void realClockRunsTheSequence()
    {
        // The wall clock drives the same sequence through the event loop.
        RealSplashClock clock;
        SplashSequence seq(clock);
        seq.apply({false, false, false, 0});
        QSignalSpy spy(&seq, &SplashSequence::closeRequested);
        seq.start();
        QVERIFY(spy.wait(5000));
    }
};

// No widget is created, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestSplash)
#include "test_splash.moc"
