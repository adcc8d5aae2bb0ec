#include "app/keysignal.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTimer>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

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

// Waits until `done` holds or the deadline passes, waking on any news from the
// socket. Paint and timer events of the caller run meanwhile; user input is
// held back, so a dialog cannot be used (or closed) under its own feet.
template <typename Done>
bool waitUntil(QLocalSocket& socket, const QDeadlineTimer& deadline, Done done) {
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        const int ms = int(qMax<qint64>(1, deadline.remainingTime()));
        if (QCoreApplication::instance()) {
            QEventLoop loop;
            const auto wake = [&loop] { loop.quit(); };
            QObject::connect(&socket, &QLocalSocket::connected, &loop, wake);
            QObject::connect(&socket, &QLocalSocket::disconnected, &loop, wake);
            QObject::connect(&socket, &QLocalSocket::errorOccurred, &loop, wake);
            QObject::connect(&socket, &QLocalSocket::readyRead, &loop, wake);
            QObject::connect(&socket, &QLocalSocket::bytesWritten, &loop, wake);
            QTimer::singleShot(ms, &loop, wake);
            loop.exec(QEventLoop::ExcludeUserInputEvents);
        } else if (socket.state() == QLocalSocket::ConnectingState) {
            socket.waitForConnected(ms);
        } else if (socket.bytesToWrite() > 0) {
            socket.waitForBytesWritten(ms);
        } else {
            socket.waitForReadyRead(ms);
        }
    }
    return true;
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

    QLocalSocket socket;
    socket.connectToServer(name);
    waitUntil(socket, deadline, [&] { return socket.state() != QLocalSocket::ConnectingState; });
    if (socket.state() != QLocalSocket::ConnectedState)
        return false;

    const QByteArray line = text + '\n';
    if (socket.write(line) != line.size())
        return false;
    socket.flush();
    const bool written = waitUntil(socket, deadline, [&] {
        return socket.bytesToWrite() == 0 || socket.state() != QLocalSocket::ConnectedState;
    });
    if (!written || socket.bytesToWrite() > 0)
        return false;
    if (!wait) {
        socket.disconnectFromServer();
        return true;
    }

    // The whole reply line, however it is cut into pieces on the way.
    QByteArray reply;
    waitUntil(socket, deadline, [&] {
        reply += socket.read(MaxReplyBytes - reply.size());
        return reply.contains('\n') || reply.size() >= MaxReplyBytes ||
               socket.state() != QLocalSocket::ConnectedState;
    });
    reply += socket.read(MaxReplyBytes - reply.size());
    const int end = reply.indexOf('\n');
    socket.abort();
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
