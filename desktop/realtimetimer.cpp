#include "desktop/realtimetimer.h"

#include <QDateTime>
#include <QSocketNotifier>
#include <QTimer>

#include <climits>

#ifdef Q_OS_LINUX
#include <cerrno>
#include <cstdint>
#include <sys/timerfd.h>
#include <unistd.h>
#endif

namespace Dialmere::Desktop {

RealtimeTimer::RealtimeTimer(QObject* parent, Kind kind) : QObject(parent) {
#ifdef Q_OS_LINUX
    if (kind == Kind::Best)
        m_fd = ::timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    if (m_fd >= 0) {
        m_notifier = new QSocketNotifier(qintptr(m_fd), QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &RealtimeTimer::readTimer);
    }
#else
    Q_UNUSED(kind);
#endif
}

RealtimeTimer::~RealtimeTimer() {
#ifdef Q_OS_LINUX
    if (m_fd >= 0) {
        delete m_notifier; // before the descriptor it watches goes
        ::close(m_fd);
    }
#endif
}

bool RealtimeTimer::arm(qint64 dueMs, bool absolute) {
#ifdef Q_OS_LINUX
    if (m_fd >= 0) {
        itimerspec spec{};
        if (absolute) {
            // A moment at or before the epoch would read as "disarm".
            const qint64 due = qMax<qint64>(dueMs, 1);
            spec.it_value.tv_sec = time_t(due / 1000);
            spec.it_value.tv_nsec = long(due % 1000) * 1000000L;
        }
        const int flags = absolute ? TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET : 0;
        if (::timerfd_settime(m_fd, flags, &spec, nullptr) == 0)
            return true;
        if (!absolute)
            return true; // disarming cannot fail in a way that matters here
    }
#else
    Q_UNUSED(dueMs);
    Q_UNUSED(absolute);
#endif
    return false;
}

void RealtimeTimer::startAt(qint64 dueMs) {
    const qint64 wait = qMax<qint64>(0, dueMs - QDateTime::currentMSecsSinceEpoch());
    if (m_plain)
        m_plain->stop();
    if (arm(dueMs, true)) {
        m_interval = int(qMin<qint64>(wait, INT_MAX));
        m_active = true;
        return;
    }
    start(int(qMin<qint64>(wait, INT_MAX)));
}

void RealtimeTimer::start(int msec) {
    arm(0, false);
    if (!m_plain) {
        m_plain = new QTimer(this);
        m_plain->setSingleShot(true);
        m_plain->setTimerType(Qt::PreciseTimer);
        connect(m_plain, &QTimer::timeout, this, [this] {
            m_active = false;
            emit timeout();
        });
    }
    m_interval = qMax(0, msec);
    m_plain->start(m_interval);
    m_active = true;
}

void RealtimeTimer::stop() {
    arm(0, false);
    if (m_plain)
        m_plain->stop();
    m_active = false;
}

void RealtimeTimer::readTimer() {
#ifdef Q_OS_LINUX
    std::uint64_t expirations = 0;
    const ssize_t got = ::read(m_fd, &expirations, sizeof expirations);
    if (got == ssize_t(sizeof expirations)) {
        m_active = false;
        emit timeout();
    } else if (got < 0 && errno == ECANCELED) {
        // The clock was set. The timer is still armed for its old moment on
        // the new clock: disarm it, the owner arms again for the new time.
        arm(0, false);
        m_active = false;
        emit clockSet();
    }
    // EAGAIN: re-armed between the wake-up and the read; nothing is due.
#endif
}

} // namespace Dialmere::Desktop
