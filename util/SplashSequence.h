#pragma once
// The fade / hold / click sequence of a start or end picture, without any
// widget: the converter's preview window and the player's start and end
// pictures both show a picture through it. Time comes from a SplashClock, so
// a test advances a virtual clock instead of waiting.
//
// The three timers behave like the platform's message timers: periodic,
// started with an interval, left running when started again with the same
// interval. `Timer1` is the hold time, `Timer2` the fade in (100 ms steps),
// `Timer3` the fade out (200 ms steps); opacity moves in steps of 15.
#include <QObject>
#include <QString>
#include <QElapsedTimer>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <optional>

namespace ff {

// A source of milliseconds that wakes its one listener when asked to.
class SplashClock {
public:
    virtual ~SplashClock() = default;
    virtual int64_t now() const = 0;
    // Calls `wake` once the clock reaches `dueMs`; replaces an earlier request.
    virtual void wakeAt(int64_t dueMs, std::function<void()> wake) = 0;
    virtual void cancel() = 0;
};

// The wall clock, through one precise single-shot timer of the event loop.
class RealSplashClock final : public SplashClock {
public:
    RealSplashClock();
    int64_t now() const override;
    void wakeAt(int64_t dueMs, std::function<void()> wake) override;
    void cancel() override;

private:
    QElapsedTimer m_elapsed;
    QTimer m_timer;
    std::function<void()> m_wake;
};

// A clock that moves only when told to: for tests.
class VirtualSplashClock final : public SplashClock {
public:
    int64_t now() const override { return m_now; }
    void wakeAt(int64_t dueMs, std::function<void()> wake) override;
    void cancel() override;
    // Moves the time forward by `ms`, waking the listener at every due time on the way.
    void advance(int64_t ms);

private:
    int64_t m_now = 0;
    int64_t m_due = -1;
    std::function<void()> m_wake;
};

// How one picture is shown.
struct SplashSettings {
    bool clickclose = false; // true: no hold time, shown until clicked
    bool firsttrans = false; // fade in
    bool secondtrans = false; // fade out
    int closetime = 3;        // hold time in seconds
};

// Reads the seconds of "Auto close after" (a whole number, 0 or more, spaces
// around it allowed); nullopt when the text is not one.
std::optional<int> ParseHoldSeconds(const QString& text);

// The picture's extension as the fade rules test it: from the last dot of the
// file name, dot included, upper-cased; empty without a dot.
QString UpperExtension(const QString& path);

// Pictures that show without fades wherever they appear: ".PNG" and ".GIF".
bool ShowsWithoutFades(const QString& path);

class SplashSequence : public QObject {
    Q_OBJECT
public:
    enum TimerId { Timer1 = 0, Timer2 = 1, Timer3 = 2 };

    explicit SplashSequence(SplashClock& clock, QObject* parent = nullptr);
    ~SplashSequence() override;

    // Fields as the preview window has them; set them before start().
    int stage = 0; // 1 fading in, 2 fully shown, 3 fading out; 0 before start
    bool clickclose = false;
    bool firsttrans = false;
    bool secondtrans = false;
    int closetime = 0;

    void apply(const SplashSettings& s);

    // The window has been shown.
    void start();
    // A click on the picture.
    void click();

    int opacity() const { return m_opacity; }            // 0..255, the alpha value
    bool alphaBlend() const { return m_alphaBlend; }     // whether the alpha value applies
    int effectiveOpacity() const { return m_alphaBlend ? m_opacity : 255; }
    bool timerEnabled(TimerId t) const { return m_timers[t].enabled; }
    int64_t timerInterval(TimerId t) const { return m_timers[t].interval; }
    bool isClosed() const { return m_closed; }

signals:
    // The window's alpha value or its use changed; `effective` is what shows.
    void opacityChanged(int effective);
    // The window must close; sent once.
    void closeRequested();

private:
    struct Timer {
        bool enabled = false;
        int64_t interval = 0;
        int64_t due = 0;
    };
    void startTimer(TimerId t, int64_t intervalMs);
    void stopTimer(TimerId t);
    void setBlend(bool on, std::optional<int> value = std::nullopt);
    void close();
    void onWake();
    void reschedule();
    void Timer1Timer();
    void Timer2Timer();
    void Timer3Timer();

    SplashClock& m_clock;
    Timer m_timers[3];
    int m_opacity = 255;
    bool m_alphaBlend = false;
    bool m_closed = false;
    int m_lastEffective = 255;
};

} // namespace ff
