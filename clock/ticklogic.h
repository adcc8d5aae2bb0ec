// The clock's once-a-second work, apart from the window: the time caption, the
// minute check with the daily alarm and the date tooltip, and the quick-show
// timing. The window implements TickHost; tests drive the logic with a fake
// host and a made-up time.
#pragma once

#include "core/keys.h"

#include <QDateTime>
#include <QString>
#include <QtGlobal>

#include <limits>

class QWidget;

namespace Dialmere::Clock {

// The clock window's public settings that the tick reads and writes.
struct ClockState {
    bool hideMode = false; // the hidden face is selected
    QString timeFormat = Core::Keys::Settings::TimeFormat.defaultText(); // time caption
    QString dateFormat = Core::Keys::Settings::DateFormat.defaultText(); // date tooltip
    bool dateToolTip = true; // keep the date in the tooltip
    bool dock = false;       // snap to the edges after a drag
    qint16 quickShow = 1;    // 0 off, 1 armed, 2 showing
    bool OnTop = false;      // keep the window above the others
};

// What the tick does to the window.
class TickHost {
public:
    virtual ~TickHost() = default;
    virtual void setCaption(const QString& text) = 0;
    virtual QString captionToolTip() const = 0;
    virtual void setCaptionToolTip(const QString& text) = 0;
    // Puts up the hidden (true) or shown (false) face.
    virtual void setHide(bool hide) = 0;
    // Gives the window the keyboard focus when it is visible (alarm).
    virtual void focusIfVisible() = 0;
    // Parent of the alarm's message boxes.
    virtual QWidget* messageParent() = 0;
    // The minute check is done (what screen readers are told follows it).
    virtual void minutePassed() {}
};

class TickLogic {
public:
    // Runs one tick at `now` (local time, carrying its offset from UTC) on
    // `state` and `host`. The tick works on the local timeline (seconds since
    // the epoch plus the offset), so a clock step, a suspend and a change of
    // time zone all look alike: the local time jumped.
    void tick(const QDateTime& now, ClockState& state, TickHost& host);

    // The moment (milliseconds since the epoch) the clock must wake next: the
    // next second while the caption is on screen, otherwise the next minute
    // (the minute check is all a hidden caption needs). Worked out afresh at
    // every tick from the wall clock, so no lag accumulates.
    qint64 nextTickAt(const QDateTime& now, bool captionOnScreen);
    // The same as a wait from `now`, in milliseconds.
    int msUntilNextTick(const QDateTime& now, bool captionOnScreen) {
        return int(nextTickAt(now, captionOnScreen) - now.toMSecsSinceEpoch());
    }
    // Whether the last arming was for a minute rather than the next second.
    bool sleeping() const { return m_sleeping; }
    // A wake-up this close before the second it was armed for belongs to that
    // second: timers may fire a hair early against the wall clock.
    static constexpr int EarlyWakeMs = 5;

    // A jump of the local time between two minute checks from which on an
    // alarm whose minute fell inside it is no longer done but told as missed
    // (a clock that wakes from a long suspend does not sound a stale alarm).
    static constexpr qint64 MaxAlarmGapSecs = 120;

    // The second of the day the alarm text `alarmText` (as stored: compared
    // with the time of day formatted "hh:mm:ss") stands for, or -1 when no
    // time of day gives that text ("99:99:99", the default, among them).
    static int alarmSecondOfDay(const QString& alarmText);

    quint8 tickCount = 0;   // ticks since the last minute check
    qint16 showSeconds = 0; // seconds the running quick-show has lasted

private:
    void minuteCheck(qint64 local, const QDateTime& now, ClockState& state, TickHost& host);
    void checkAlarm(qint64 previous, qint64 local, TickHost& host);
    void fireAlarm(TickHost& host);
    void tellMissed(int alarmSecond, TickHost& host);

    // The time a tick at `now` stands for (see EarlyWakeMs).
    QDateTime shownTime(const QDateTime& now) const;

    static constexpr qint64 Never = std::numeric_limits<qint64>::min();
    // Local second of the last minute check; Never before the first tick.
    qint64 m_lastCheck = Never;
    // Local minute of the last alarm rung or told as missed: one minute is
    // never done twice (the clock set back, summer time ending).
    qint64 m_lastAlarmMinute = Never;
    qint64 m_lastShown = Never; // UTC second of the last tick
    qint64 m_armedFor = Never;  // UTC second the timer was last armed for
    bool m_sleeping = false;
};

} // namespace Dialmere::Clock
