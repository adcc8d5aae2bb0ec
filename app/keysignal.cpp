#include "app/keysignal.h"

#include "app/localsocket.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Dialmere::App {

namespace {

constexpr int MaxReplyBytes = 16;

#ifdef Q_OS_UNIX
// Only the user may reach the socket: a real directory (not a link) of the
// user's own that nobody else can enter or list.
bool isPrivateFolder(const QString& path) {
    if (path.isEmpty() || !QDir::isAbsolutePath(path))
        return false;
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 0777) == 0700;
}
#endif

QString runtimeFolder() {
#ifdef Q_OS_UNIX
    // Asking QStandardPaths only once the folder has passed our own test keeps
    // it from printing warnings on a desktop that set the folder up badly.
    const QByteArray xdg = qgetenv("XDG_RUNTIME_DIR");
    if (!xdg.isEmpty() && isPrivateFolder(QFile::decodeName(xdg))) {
        const QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
        if (isPrivateFolder(dir))
            return dir;
    }
    // No usable runtime folder: one of our own in the temporary folder. A
    // folder of that name that is not ours and private is never used.
    const QString own =
        QDir::tempPath() + QLatin1String("/dialmere-") + QString::number(::geteuid());
    ::mkdir(QFile::encodeName(own).constData(), 0700);
    return isPrivateFolder(own) ? own : QString();
#else
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
#endif
}

} // namespace

namespace KeySignal {

bool isSignalKey(int keyCode) {
    return keyCode == F2 || keyCode == F5 || keyCode == F10;
}

int keyCodeFromQt(int qtKey) {
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return 112 + (qtKey - Qt::Key_F1);
    return 0;
}

QString serverName() {
    const QString folder = runtimeFolder();
    return folder.isEmpty() ? QString() : folder + QLatin1String("/Dialmere");
}

} // namespace KeySignal

namespace {

// Sends one request line; with `wait`, true only once the clock answered "ok".
bool request(const QByteArray& text, bool wait, int timeoutMs) {
    const QString name = KeySignal::serverName();
    if (name.isEmpty())
        return false;
    const QDeadlineTimer deadline(qMax(0, timeoutMs));

    LocalSocket::Fd socket;
    if (LocalSocket::connectTo(QFile::encodeName(name), deadline, socket, true) !=
        LocalSocket::Connect::Connected)
        return false;

    const QByteArray line = text + '\n';
    for (qsizetype written = 0; written < line.size();) {
        const ssize_t n = ::send(socket.get(), line.constData() + written,
                                 size_t(line.size() - written), MSG_NOSIGNAL);
        if (n > 0)
            written += n;
        else if (n < 0 && errno == EINTR)
            continue;
        else if (n < 0 && errno == EAGAIN && LocalSocket::waitFor(socket.get(), POLLOUT, deadline))
            continue;
        else
            return false; // the clock went, or did not take the line in time
    }
    if (!wait)
        return true;

    // The whole reply line, however it is cut into pieces on the way.
    QByteArray reply;
    while (!reply.contains('\n') && reply.size() < MaxReplyBytes) {
        char buffer[MaxReplyBytes];
        const ssize_t n = ::recv(socket.get(), buffer, size_t(MaxReplyBytes - reply.size()), 0);
        if (n > 0)
            reply.append(buffer, n);
        else if (n < 0 && errno == EINTR)
            continue;
        else if (n < 0 && errno == EAGAIN && LocalSocket::waitFor(socket.get(), POLLIN, deadline))
            continue;
        else
            break; // hung up, failed or out of time
    }
    const qsizetype end = reply.indexOf('\n');
    return end >= 0 && reply.left(end).trimmed() == "ok";
}

} // namespace

namespace KeySignal {

bool send(int keyCode, bool wait, int timeoutMs) {
    if (!isSignalKey(keyCode))
        return false;
    return request(QByteArray::number(keyCode), wait, timeoutMs);
}

bool bringToFront(int timeoutMs) {
    return request(KeySignal::FrontRequest, true, timeoutMs);
}

} // namespace KeySignal

} // namespace Dialmere::App
