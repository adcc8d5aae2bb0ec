#include "desktop/quitsignals.h"

#include <QSocketNotifier>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#endif

namespace Dialmere::Desktop {

namespace {

#ifdef Q_OS_UNIX
constexpr int Caught[] = {SIGTERM, SIGINT, SIGHUP};
// [0] written by the handler, [1] read by the notifier. -1 while no object
// catches.
int pipeFds[2] = {-1, -1};

void onSignal(int signalNumber) {
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    // Non-blocking: a full pipe (a storm of signals) drops the extra ones.
    [[maybe_unused]] const ssize_t n = ::write(pipeFds[0], &byte, 1);
    errno = savedErrno;
}

void setAction(int signalNumber, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(signalNumber, &action, nullptr);
}
#endif

} // namespace

QuitSignals::QuitSignals(QObject* parent) : QObject(parent) {
#ifdef Q_OS_UNIX
    if (pipeFds[0] >= 0)
        return;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, pipeFds) != 0) {
        pipeFds[0] = pipeFds[1] = -1;
        return;
    }
    m_notifier = new QSocketNotifier(pipeFds[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &QuitSignals::readSignal);
    for (int s : Caught)
        setAction(s, onSignal);
#endif
}

QuitSignals::~QuitSignals() {
#ifdef Q_OS_UNIX
    if (!m_notifier)
        return;
    for (int s : Caught)
        setAction(s, SIG_DFL);
    delete m_notifier;
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    pipeFds[0] = pipeFds[1] = -1;
#endif
}

void QuitSignals::readSignal() {
#ifdef Q_OS_UNIX
    unsigned char byte = 0;
    while (::read(pipeFds[1], &byte, 1) == 1) {
        const int signalNumber = byte;
        // The next one of this kind is not caught any more.
        setAction(signalNumber, SIG_DFL);
        emit received(signalNumber);
        if (pipeFds[1] < 0)
            return; // the receiver ended us
    }
#endif
}

} // namespace Dialmere::Desktop
