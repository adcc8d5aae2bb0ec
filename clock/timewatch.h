// What wakes the tick besides its timer (which wakes itself when the clock
// is set): the machine waking from suspend, and the system's time zone
// changing. A new zone is made known to the clock seam before the tick.
#pragma once

#include <QObject>

namespace Dialmere::Desktop {
class ResumeWatch;
class ZoneWatch;
} // namespace Dialmere::Desktop

namespace Dialmere::Clock {

class TimeWatch : public QObject {
    Q_OBJECT
public:
    // Starts watching once the event loop runs, so the clock's first paint
    // does not wait for the system bus.
    explicit TimeWatch(QObject* parent = nullptr);

    Desktop::ResumeWatch* resumeWatch() const { return m_resume; }
    Desktop::ZoneWatch* zoneWatch() const { return m_zone; }

signals:
    // The time shown may be wrong now: tick at once.
    void timeChanged();

private:
    void start();

    Desktop::ResumeWatch* m_resume = nullptr;
    Desktop::ZoneWatch* m_zone = nullptr;
};

} // namespace Dialmere::Clock
