/*
 * Unix-domain stream socket helpers for the key signals: building the address, a non-blocking
 * connect that can wait out a full listener queue, a wait that keeps events running, a listener at
 * a path, and a check of the peer's user. An Fd owns one descriptor and closes it when reset or
 * given another. connectTo hands over a descriptor only with Connected, and waitFor serves both
 * its wait and the senders' reads and writes. With a QCoreApplication the waits run a nested event
 * loop without user input; without one they sleep in poll().
 */
#include "app/localsocket.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace Dialmere::App::LocalSocket {

namespace {

// With events to run, a wait in the kernel for room in a full queue lasts at
// most this long before they run (a flood only; a connection is at once
// otherwise).
constexpr int BusySliceMs = 50;

// Zeroed first so sun_path always ends in a zero byte: fits() wants the path strictly shorter than
// sun_path, so with a 108-byte sun_path a 107-byte path fits and a 108-byte one does not.
bool address(const QByteArray& path, sockaddr_un& addr) {
    addr = {};
    addr.sun_family = AF_UNIX;
    if (path.isEmpty() || !fits(path))
        return false;
    std::memcpy(addr.sun_path, path.constData(), size_t(path.size()));
    return true;
}

int remainingMs(const QDeadlineTimer& deadline) {
    // Bounded to one day (86,400,000 ms) so the value always fits in an int.
    return int(qBound<qint64>(0, deadline.remainingTime(), qint64(24) * 3600 * 1000));
}

void setBlocking(int fd, bool on) {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, on ? flags & ~O_NONBLOCK : flags | O_NONBLOCK);
}

// ENOENT is no file at the path, ECONNREFUSED a socket file nobody listens on (as a killed clock
// leaves), EAGAIN a listener whose queue is full.
Connect outcome(int error) {
    switch (error) {
    case ENOENT:
        return Connect::NoServer;
    case ECONNREFUSED:
        return Connect::Refused;
    case EAGAIN:
        return Connect::Busy;
    default:
        return Connect::Failed;
    }
}

} // namespace

Fd& Fd::operator=(Fd&& other) noexcept {
    if (this != &other)
        reset(other.release());
    return *this;
}

// The old descriptor is closed before the new one is kept; -1 leaves the Fd empty.
void Fd::reset(int fd) {
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = fd;
}

bool fits(const QByteArray& path) {
    return size_t(path.size()) < sizeof(sockaddr_un::sun_path);
}

Connect connectTo(const QByteArray& path, const QDeadlineTimer& deadline, Fd& fd, bool runEvents) {
    sockaddr_un addr;
    if (!address(path, addr))
        return path.isEmpty() ? Connect::NoServer : Connect::TooLong;
    Fd s(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!s.valid())
        return Connect::Failed;
    const auto* at = reinterpret_cast<const sockaddr*>(&addr);
    for (;;) {
        if (::connect(s.get(), at, sizeof(addr)) == 0) {
            fd = std::move(s);
            return Connect::Connected;
        }
        if (errno == EINTR)
            continue;
        // The result of a connect in progress comes once the socket is writable, read from
        // SO_ERROR.
        if (errno == EINPROGRESS) {
            if (!waitFor(s.get(), POLLOUT, deadline))
                return Connect::Busy;
            int error = 0;
            socklen_t length = sizeof(error);
            if (::getsockopt(s.get(), SOL_SOCKET, SO_ERROR, &error, &length) != 0)
                return Connect::Failed;
            if (error == 0) {
                fd = std::move(s);
                return Connect::Connected;
            }
            return outcome(error);
        }
        if (errno != EAGAIN)
            return outcome(errno);
        // The listener's queue is full. A blocking connect sleeps in the
        // kernel until the listener takes a connection or the time is up.
        if (deadline.hasExpired())
            return Connect::Busy;
        // With events to run, the kernel's wait is cut into 50 ms slices: 3000 ms left gives 50,
        // 20 ms left gives 20.
        int ms = remainingMs(deadline);
        if (runEvents)
            ms = qMin(ms, BusySliceMs);
        // 1250 ms becomes one second and 250000 microseconds.
        timeval limit{ms / 1000, (ms % 1000) * 1000};
        ::setsockopt(s.get(), SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof(limit));
        setBlocking(s.get(), true);
        const int rc = ::connect(s.get(), at, sizeof(addr));
        // Kept before setBlocking(), whose fcntl() calls may change errno.
        const int error = errno;
        setBlocking(s.get(), false);
        if (rc == 0) {
            fd = std::move(s);
            return Connect::Connected;
        }
        if (error != EAGAIN && error != EINTR)
            return outcome(error);
        // Then the loop tries the non-blocking connect again.
        if (runEvents && QCoreApplication::instance())
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
}

bool waitFor(int fd, short events, const QDeadlineTimer& deadline) {
    for (;;) {
        pollfd p{fd, events, 0};
        // A look without waiting first, so a ready descriptor returns at once and an expired
        // deadline still gets one look.
        if (::poll(&p, 1, 0) > 0)
            return true;
        if (deadline.hasExpired())
            return false;
        const int ms = qMax(1, remainingMs(deadline));
        // The loop ends on readiness or on the timer; the next pass judges which by polling again.
        if (QCoreApplication::instance()) {
            QEventLoop loop;
            QSocketNotifier notifier(qintptr(fd), events == POLLOUT ? QSocketNotifier::Write
                                                                    : QSocketNotifier::Read);
            QObject::connect(&notifier, &QSocketNotifier::activated, &loop, &QEventLoop::quit);
            QTimer::singleShot(ms, &loop, &QEventLoop::quit);
            loop.exec(QEventLoop::ExcludeUserInputEvents);
        } else {
            ::poll(&p, 1, ms);
        }
    }
}

Fd listenAt(const QByteArray& path, int backlog) {
    sockaddr_un addr;
    if (!address(path, addr)) {
        errno = ENAMETOOLONG;
        return {};
    }
    Fd s(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!s.valid())
        return {};
    if (::bind(s.get(), reinterpret_cast<const sockaddr*>(&addr), sizeof(addr)) != 0)
        return {};
    // The folder is private already; the socket is the user's alone too.
    ::chmod(path.constData(), 0600);
    // A listener that fails leaves no socket file behind, and errno is put back so the caller sees
    // listen()'s error, not unlink()'s.
    if (::listen(s.get(), backlog) != 0) {
        const int error = errno;
        ::unlink(path.constData());
        errno = error;
        return {};
    }
    return s;
}

// The peer's credentials as the kernel recorded them at connect; a short answer counts as another
// user.
bool sameUser(int fd) {
    ucred peer{};
    socklen_t length = sizeof(peer);
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 &&
           length == sizeof(peer) && peer.uid == ::geteuid();
}

} // namespace Dialmere::App::LocalSocket
