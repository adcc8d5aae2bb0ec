/*
 * Reads the realtime clock in milliseconds and keeps the local offset from UTC cached per UTC
 * minute, so now() asks the time zone again only when a new minute begins or after forgetZone().
 */
#include "desktop/wallclock.h"

#ifdef Q_OS_UNIX
#include <ctime>
#endif
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
#include <QTimeZone>
#endif

namespace Dialmere::Desktop {

namespace {

qint64 floorDiv(qint64 a, qint64 b) {
    // Rounds toward minus infinity: floorDiv(-1, 60000) gives -((59999 + 1) / 60000) = -1, so a
    // moment just before the epoch falls in minute -1, not 0.
    return a >= 0 ? a / b : -((b - 1 - a) / b);
}

} // namespace

qint64 WallClock::nowMs() {
#ifdef Q_OS_UNIX
    timespec ts{};
    if (::clock_gettime(CLOCK_REALTIME, &ts) == 0)
        return qint64(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
#endif
    return QDateTime::currentMSecsSinceEpoch();
}

int WallClock::offsetAt(qint64 utcMs) {
    const qint64 minute = floorDiv(utcMs, 60000);
    if (minute == m_minute)
        return m_offset;
    const qint64 secs = minute * 60;
#ifdef Q_OS_UNIX
    // tzset() notices a changed /etc/localtime; localtime_r() alone would not.
    ::tzset();
    const time_t t = time_t(secs);
    tm local{};
    if (::localtime_r(&t, &local))
        m_offset = int(local.tm_gmtoff);
    else
        m_offset = QDateTime::fromSecsSinceEpoch(secs).offsetFromUtc();
#else
    m_offset = QDateTime::fromSecsSinceEpoch(secs).offsetFromUtc();
#endif
    m_minute = minute;
    return m_offset;
}

QDateTime WallClock::now() {
    const qint64 ms = nowMs();
    const int offset = offsetAt(ms);
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    return QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::fromSecondsAheadOfUtc(offset));
#else
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::OffsetFromUTC, offset);
#endif
}

} // namespace Dialmere::Desktop
