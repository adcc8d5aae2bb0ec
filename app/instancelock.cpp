#include "app/instancelock.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QLockFile>
#include <QThread>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace Dialmere::App {

#ifdef Q_OS_UNIX

InstanceLock::InstanceLock(const QString& path, int timeoutMs) {
    m_fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW,
                  0600);
    if (m_fd < 0)
        return;
    const QDeadlineTimer deadline(timeoutMs);
    // Held for the few milliseconds a start takes: look again soon, a little
    // later each time.
    unsigned long pause = 1;
    for (;;) {
        if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0) {
            m_locked = true;
            return;
        }
        if (errno != EWOULDBLOCK && errno != EINTR)
            return;
        if (deadline.hasExpired())
            return;
        QThread::msleep(qMin<qint64>(pause, qMax<qint64>(1, deadline.remainingTime())));
        pause = qMin(pause * 2, 50ul);
    }
}

InstanceLock::~InstanceLock() {
    if (m_fd >= 0)
        ::close(m_fd); // lets go of the lock
}

#else

// Elsewhere Qt's lock file, which flushes, serves.
InstanceLock::InstanceLock(const QString& path, int timeoutMs)
    : m_qtLock(std::make_unique<QLockFile>(path)) {
    m_locked = m_qtLock->tryLock(timeoutMs);
}

InstanceLock::~InstanceLock() = default;

#endif

} // namespace Dialmere::App
