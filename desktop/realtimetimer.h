// A single-shot timer for a moment of the wall clock. Where the system has
// timerfd it is armed on CLOCK_REALTIME for an absolute time, so it fires on
// that wall-clock moment however long the machine slept, and it is cancelled
// the moment someone sets the clock (forwards or back): clockSet() then says
// the time the caller armed for means nothing any more. Elsewhere it is a
// plain precise timer that waits the same span on the monotonic clock.
#pragma once

#include <QObject>
#include <QtGlobal>

class QSocketNotifier;
class QTimer;

namespace Dialmere::Desktop {

class RealtimeTimer : public QObject {
    Q_OBJECT
public:
    enum class Kind {
        Best,  // timerfd where there is one, else Plain
        Plain, // a QTimer, as on a system without timerfd
    };
    explicit RealtimeTimer(QObject* parent = nullptr, Kind kind = Kind::Best);
    ~RealtimeTimer() override;

    // Whether the timer runs on the realtime clock and notices it being set.
    bool watchesClockSets() const { return m_fd >= 0; }

    // Fires timeout() once at `dueMs`, milliseconds since the epoch on the
    // realtime clock (at once when that has passed).
    void startAt(qint64 dueMs);
    // Fires timeout() once after `msec` milliseconds, whatever the wall clock
    // does meanwhile: for a caller whose time is not the system's.
    void start(int msec);
    void stop();
    bool isActive() const { return m_active; }
    // The wait in milliseconds from the last arming to the moment armed for.
    int interval() const { return m_interval; }

signals:
    void timeout();
    // The realtime clock was set while the timer was armed; the timer is
    // stopped, since the moment it waited for is now somewhere else.
    void clockSet();

private:
    void readTimer();
    bool arm(qint64 dueMs, bool absolute);

    int m_fd = -1;
    QSocketNotifier* m_notifier = nullptr;
    QTimer* m_plain = nullptr;
    bool m_active = false;
    int m_interval = 0;
};

} // namespace Dialmere::Desktop
