// The wall clock as the clock shows it, read the cheap way: the realtime
// clock once, and the local time's offset from UTC kept for the minute it was
// found in, so a clock that reads the time every second asks the time zone
// (a look at /etc/localtime each time) once a minute. Offsets change only on
// a minute (summer time) or when the zone itself changes; forgetZone() says
// the latter.
#pragma once

#include <QDateTime>
#include <QtGlobal>

#include <climits>

namespace Dialmere::Desktop {

class WallClock {
public:
    // Milliseconds since the epoch on the realtime clock.
    static qint64 nowMs();
    // The local time now, carrying its offset from UTC.
    QDateTime now();
    // Seconds the local time is ahead of UTC at `utcMs`.
    int offsetAt(qint64 utcMs);
    // The system's time zone may have changed: look again on the next read.
    void forgetZone() { m_minute = LLONG_MIN; }

private:
    qint64 m_minute = LLONG_MIN; // UTC minute the offset was found for
    int m_offset = 0;
};

} // namespace Dialmere::Desktop
