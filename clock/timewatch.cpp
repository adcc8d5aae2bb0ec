/*
 * Connects the desktop's zone and resume watchers to timeChanged; both are children of this
 * object, so they end with it.
 */
#include "clock/timewatch.h"

#include "app/seams.h"
#include "desktop/resumewatch.h"
#include "desktop/zonewatch.h"

#include <QTimer>

namespace Dialmere::Clock {

TimeWatch::TimeWatch(QObject* parent) : QObject(parent) {
    // start() runs from the event loop, so resumeWatch() and zoneWatch() return null until then.
    QTimer::singleShot(0, this, &TimeWatch::start);
}

void TimeWatch::start() {
    m_zone = new Desktop::ZoneWatch(this);
    connect(m_zone, &Desktop::ZoneWatch::zoneChanged, this, [this] {
        App::Seams::clock().zoneChanged();
        emit timeChanged();
    });
    m_resume = new Desktop::ResumeWatch(this);
    connect(m_resume, &Desktop::ResumeWatch::resumed, this, &TimeWatch::timeChanged);
}

} // namespace Dialmere::Clock
