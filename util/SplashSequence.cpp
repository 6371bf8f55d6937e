/*
 * Drives a picture's fade in, hold and fade out through three emulated periodic timers, taking its
 * time from a SplashClock and asking that clock for one wake-up at the earliest due tick. start()
 * and click() set the stage and arm timers, onWake() fires every due tick in order of due time,
 * and the tick handlers change opacity through setBlend. setBlend signals only when the visible
 * value changes. After each change, reschedule() passes the next due time to the clock. close()
 * disables all timers, cancels the clock and signals once. The clock is held by reference, and the
 * destructor cancels it, so the clock must outlive the sequence.
 */
#include "util/SplashSequence.h"

#include <QFileInfo>

#include <algorithm>
#include <limits>

namespace ff {

RealSplashClock::RealSplashClock()
{
    m_elapsed.start();
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    // The callback is copied before it runs, so a handler that calls wakeAt or cancel, and so
    // replaces m_wake, does not destroy the function while it is still running.
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
        if (auto wake = m_wake)
            wake();
    });
}

int64_t RealSplashClock::now() const
{
    return m_elapsed.elapsed();
}

void RealSplashClock::wakeAt(int64_t dueMs, std::function<void()> wake)
{
    m_wake = std::move(wake);
    // A due time already past gives a wait of 0. Longer waits are capped because QTimer::start
    // takes int milliseconds.
    const int64_t wait = std::clamp<int64_t>(dueMs - now(), 0, std::numeric_limits<int>::max());
    m_timer.start(int(wait));
}

void RealSplashClock::cancel()
{
    m_timer.stop();
    m_wake = nullptr;
}

void VirtualSplashClock::wakeAt(int64_t dueMs, std::function<void()> wake)
{
    m_due = dueMs;
    m_wake = std::move(wake);
}

void VirtualSplashClock::cancel()
{
    m_due = -1;
    m_wake = nullptr;
}

void VirtualSplashClock::advance(int64_t ms)
{
    const int64_t target = m_now + ms;
    // The loop repeats because a wake may ask for another due time that still lies within the
    // target. For example, with now at 0 and a due time of 100, advance(250) wakes at 100; if that
    // wake asks for 200, it wakes again at 200, and then now becomes 250.
    while (m_wake && m_due >= 0 && m_due <= target) {
        m_now = std::max(m_now, m_due);
        m_due = -1;
        auto wake = m_wake;
        wake(); // may ask for the next wake-up
    }
    m_now = target;
}

std::optional<int> ParseHoldSeconds(const QString& text)
{
    bool ok = false;
    // A negative number fails this check just like text that is not a number.
    const int v = text.trimmed().toInt(&ok, 10);
    if (!ok || v < 0)
        return std::nullopt;
    return v;
}

QString UpperExtension(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // For "a/b.photo.png" this gives ".PNG". For "dir.x/readme" it gives empty, because fileName()
    // leaves out the folders.
    return dot < 0 ? QString() : name.mid(dot).toUpper();
}

bool ShowsWithoutFades(const QString& path)
{
    const QString ext = UpperExtension(path);
    return ext == QLatin1String(".PNG") || ext == QLatin1String(".GIF");
}

SplashSequence::SplashSequence(SplashClock& clock, QObject* parent) : QObject(parent), m_clock(clock) {}

SplashSequence::~SplashSequence()
{
    m_clock.cancel();
}

void SplashSequence::apply(const SplashSettings& s)
{
    clickclose = s.clickclose;
    firsttrans = s.firsttrans;
    secondtrans = s.secondtrans;
    closetime = s.closetime;
}

void SplashSequence::start()
{
    if (firsttrans) {
        // The fade in starts fully transparent. Raising opacity by 15 every 100 ms reaches 255
        // after 17 ticks, and the 18th tick stops the fade.
        setBlend(true, 0);
        startTimer(Timer2, 100);
        stage = 1;
    } else {
        setBlend(false);
        stage = 2;
        if (!clickclose)
            startTimer(Timer1, int64_t(closetime) * 1000);
    }
    reschedule();
}

void SplashSequence::click()
{
    if (m_closed || stage != 2)
        return;
    if (!secondtrans) {
        close();
        return;
    }
    // Only one fade out runs; a second click during it changes nothing.
    if (!m_timers[Timer3].enabled) {
        stage = 3;
        // From 255, steps of 15 every 200 ms reach 0 after 17 ticks, and the 18th tick closes the
        // window.
        setBlend(true, 255);
        startTimer(Timer3, 200);
        reschedule();
    }
}

void SplashSequence::Timer1Timer()
{
    stage = 2;
    stopTimer(Timer1);
    if (secondtrans) {
        stage = 3;
        // The opacity is left as it is, which is 255 after a fade in or from the start.
        setBlend(true);
        startTimer(Timer3, 200);
    } else {
        close();
    }
}

void SplashSequence::Timer2Timer()
{
    stage = 1;
    if (m_opacity < 255) {
        setBlend(m_alphaBlend, std::min(255, m_opacity + 15));
    } else {
        stopTimer(Timer2);
        stage = 2;
        if (!clickclose)
            startTimer(Timer1, int64_t(closetime) * 1000);
    }
}

void SplashSequence::Timer3Timer()
{
    stage = 3;
    if (m_opacity >= 15) {
        setBlend(m_alphaBlend, m_opacity - 15);
    } else {
        stopTimer(Timer3);
        close();
    }
}

void SplashSequence::startTimer(TimerId t, int64_t intervalMs)
{
    Timer& timer = m_timers[t];
    // A timer without an interval would never fire; the shortest one stands in.
    intervalMs = std::max<int64_t>(intervalMs, 1);
    // Restarting a timer with the same interval keeps its due time, as the platform's timers do.
    if (timer.enabled && timer.interval == intervalMs)
        return;
    timer.enabled = true;
    timer.interval = intervalMs;
    timer.due = m_clock.now() + intervalMs;
}

void SplashSequence::stopTimer(TimerId t)
{
    m_timers[t].enabled = false;
}

void SplashSequence::setBlend(bool on, std::optional<int> value)
{
    m_alphaBlend = on;
    if (value)
        m_opacity = *value;
    // For example, turning blending on at 255 changes nothing visible, so no signal is sent.
    if (effectiveOpacity() != m_lastEffective) {
        m_lastEffective = effectiveOpacity();
        emit opacityChanged(m_lastEffective);
    }
}

void SplashSequence::close()
{
    if (m_closed)
        return;
    m_closed = true;
    for (Timer& t : m_timers)
        t.enabled = false;
    m_clock.cancel();
    emit closeRequested();
}

void SplashSequence::onWake()
{
    // Every tick that is due fires, earliest first, as the event loop would.
    while (!m_closed) {
        Timer* next = nullptr;
        int id = -1;
        for (int i = 0; i < 3; ++i) {
            Timer& t = m_timers[i];
            if (t.enabled && t.due <= m_clock.now() && (!next || t.due < next->due)) {
                next = &t;
                id = i;
            }
        }
        if (!next)
            break;
        // A late event loop does not make up for missed ticks with a burst.
        next->due = std::max(next->due + next->interval, m_clock.now() + 1);
        switch (id) {
        case Timer1: Timer1Timer(); break;
        case Timer2: Timer2Timer(); break;
        case Timer3: Timer3Timer(); break;
        }
    }
    reschedule();
}

void SplashSequence::reschedule()
{
    if (m_closed)
        return;
    int64_t due = -1;
    for (const Timer& t : m_timers)
        if (t.enabled && (due < 0 || t.due < due))
            due = t.due;
    // When no timer is enabled, for example while a clickclose picture waits for a click, the
    // clock's request is dropped.
    if (due < 0)
        m_clock.cancel();
    else
        m_clock.wakeAt(due, [this] { onWake(); });
}

} // namespace ff
