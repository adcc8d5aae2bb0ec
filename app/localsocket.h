// The few Unix-domain socket steps the key signal needs, on plain file
// descriptors: Qt Network would map a dozen libraries for this one socket.
// Every descriptor is non-blocking and closed on exec.
#pragma once

#include <QByteArray>
#include <QDeadlineTimer>

namespace Dialmere::App::LocalSocket {

// Owns a descriptor; closes it when it goes.
class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : m_fd(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    Fd(Fd&& other) noexcept : m_fd(other.release()) {}
    Fd& operator=(Fd&& other) noexcept;
    ~Fd() { reset(); }
    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    int release() {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }
    void reset(int fd = -1);

private:
    int m_fd = -1;
};

// Whether `path` (in the file system's encoding) fits a socket address with
// its ending NUL. A longer one is refused rather than cut, which would name
// another file.
bool fits(const QByteArray& path);

enum class Connect {
    Connected,
    NoServer, // no file of that name
    Refused,  // a file nobody listens on: a socket left by a killed program
    Busy,     // a listener whose queue stayed full until the deadline
    TooLong,  // see fits()
    Failed,   // anything else (no access, out of descriptors, ...)
};

// Connects to the socket at `path` before `deadline`. A listener whose queue
// is full is waited for in the kernel (it wakes us when it takes a
// connection), in slices when `runEvents`, with the caller's paint and timer
// events run between them (user input waits). On Connected `fd` holds the
// connection.
Connect connectTo(const QByteArray& path, const QDeadlineTimer& deadline, Fd& fd, bool runEvents);

// Waits until `fd` is ready for `events` (POLLIN, POLLOUT) or the deadline
// passes; whether it is ready. With an application object its paint and
// timer events run meanwhile (user input waits); without one it sleeps in
// poll().
bool waitFor(int fd, short events, const QDeadlineTimer& deadline);

// A listening socket at `path` (which must not exist), readable and writable
// by the user only, with a queue of `backlog`; invalid on failure (errno
// says why).
Fd listenAt(const QByteArray& path, int backlog);

// Whether the peer of a connected socket runs as the same user as we do.
bool sameUser(int fd);

} // namespace Dialmere::App::LocalSocket
