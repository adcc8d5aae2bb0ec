#include "app/keysignalreceiver.h"

#include "app/instancelock.h"
#include "app/keysignal.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>
#include <QWidget>

#ifdef Q_OS_UNIX
#include <sys/socket.h>
#endif

namespace Dialmere::App {

namespace {

const QByteArray FrontLine(KeySignal::FrontRequest);
// When the receiver took a connection (ms of a monotonic clock).
constexpr const char* AcceptedAt = "dialmereAcceptedAt";
// How long a starting clock waits for the answer of one that may already run.
constexpr int ProbeTimeoutMs = 1000;
// How long a starting clock waits for another one that is starting right now.
constexpr int StartLockTimeoutMs = 2000;

// What a peer has sent so far, left where it is: what Qt has read already and
// what still waits in the kernel (a sender's line may be there before Qt has
// looked at its socket).
QByteArray sentSoFar(QLocalSocket* socket, int maxBytes) {
    QByteArray bytes = socket->peek(maxBytes);
#ifdef Q_OS_UNIX
    if (bytes.size() < maxBytes && socket->socketDescriptor() >= 0) {
        QByteArray more(maxBytes - bytes.size(), Qt::Uninitialized);
        const ssize_t n = ::recv(int(socket->socketDescriptor()), more.data(), size_t(more.size()),
                                 MSG_PEEK | MSG_DONTWAIT);
        if (n > 0)
            bytes += more.left(n);
    }
#endif
    return bytes;
}

// How far what a peer sent goes towards a request of ours.
enum class Sent { Nothing, Junk, PartOfALine, WholeLine };
Sent judge(const QByteArray& bytes) {
    if (bytes.isEmpty())
        return Sent::Nothing;
    const qsizetype end = bytes.indexOf('\n');
    const QByteArray line = (end < 0 ? bytes : bytes.left(end)).trimmed();
    for (const QByteArray& request :
         {QByteArray::number(KeySignal::F2), QByteArray::number(KeySignal::F5),
          QByteArray::number(KeySignal::F10), FrontLine}) {
        if (end >= 0 ? line == request : request.startsWith(line))
            return end >= 0 ? Sent::WholeLine : Sent::PartOfALine;
    }
    return Sent::Junk;
}

int keyFromLine(const QByteArray& line) {
    for (int key : {KeySignal::F2, KeySignal::F5, KeySignal::F10}) {
        if (line == QByteArray::number(key))
            return key;
    }
    return 0;
}

} // namespace

KeySignalReceiver::KeySignalReceiver(QWidget* window, Handler keyDown, QObject* parent)
    : QObject(parent), m_window(window), m_keyDown(std::move(keyDown)) {}

KeySignalReceiver::~KeySignalReceiver() {
    // Closing the server removes the socket file; its connections go with it
    // while the lists they are kept in still exist.
    delete m_server;
}

bool KeySignalReceiver::listen() {
    if (isListening())
        return true;
    const QString name = KeySignal::serverName();
    if (name.isEmpty())
        return false;

    // Two clocks starting at the same moment must not both find the socket
    // stale and take it from each other. Without the lock after the wait we go
    // on anyway: a start is never refused for it.
    const InstanceLock lock(name + QLatin1String(".lock"), StartLockTimeoutMs);

    QLocalSocket probe;
    probe.connectToServer(name);
    m_otherClock = probe.waitForConnected(ProbeTimeoutMs);
    if (m_otherClock) {
        probe.abort();
        return false; // a live clock takes the signals
    }
    // Only a missing socket or one nobody listens on (a killed clock's) is
    // taken over; anything we cannot judge is left alone.
    if (probe.error() != QLocalSocket::ServerNotFoundError &&
        probe.error() != QLocalSocket::ConnectionRefusedError)
        return false;

    QLocalServer::removeServer(name);
    auto* server = new QLocalServer(this);
    connect(server, &QLocalServer::newConnection, this, &KeySignalReceiver::onNewConnection);
    if (!server->listen(name)) {
        delete server;
        return false;
    }
    m_server = server;
    return true;
}

bool KeySignalReceiver::isListening() const {
    return m_server && m_server->isListening();
}

void KeySignalReceiver::onNewConnection() {
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        // Make room: a flood of peers that say nothing or junk must never
        // push out a sender whose line has come (or is waiting to be read).
        if (m_connections.size() >= MaxConnections) {
            QLocalSocket* victim = roomFor();
            if (!victim) {
                socket->abort();
                socket->deleteLater();
                continue;
            }
            drop(victim);
        }
        m_connections.append(socket);
        socket->setProperty(AcceptedAt, QDeadlineTimer::current().deadline());
        socket->setReadBufferSize(MaxLineBytes);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readRequest(socket); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] { drop(socket); });
        connect(socket, &QObject::destroyed, this, [this, socket] {
            m_connections.removeOne(socket);
            m_answering.remove(socket);
        });
        QTimer::singleShot(IdleTimeoutMs, socket, [this, socket] {
            if (!m_answering.contains(socket))
                drop(socket);
        });
    }
}

int KeySignalReceiver::connectionToDrop(const QList<Held>& held) {
    // Junk goes first, then the oldest peer that has said nothing for a
    // while, then the oldest with half a line, then the oldest that has only
    // just come (a sender between its connection and its line); one that
    // sent a whole well-formed line is served, never dropped.
    int best = -1;
    int bestRank = 0;
    for (int i = 0; i < held.size(); ++i) {
        int rank = 0;
        switch (judge(held[i].sent)) {
        case Sent::Junk:
            return i;
        case Sent::Nothing:
            rank = held[i].ageMs >= NewConnectionMs ? 3 : 1;
            break;
        case Sent::PartOfALine:
            rank = 2;
            break;
        case Sent::WholeLine:
            break;
        }
        if (rank > bestRank) {
            best = i;
            bestRank = rank;
        }
    }
    return best;
}

QLocalSocket* KeySignalReceiver::roomFor() const {
    QList<QLocalSocket*> candidates;
    QList<Held> held;
    const qint64 now = QDeadlineTimer::current().deadline();
    for (QLocalSocket* s : std::as_const(m_connections)) {
        if (m_answering.contains(s))
            continue;
        candidates << s;
        held << Held{sentSoFar(s, MaxLineBytes), now - s->property(AcceptedAt).toLongLong()};
    }
    const int drop = connectionToDrop(held);
    return drop < 0 ? nullptr : candidates[drop];
}

void KeySignalReceiver::readRequest(QLocalSocket* socket) {
    if (m_answering.contains(socket)) {
        socket->skip(socket->bytesAvailable()); // one key per connection
        return;
    }
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() >= MaxLineBytes)
            drop(socket); // longer than any key: not a sender of ours
        return;
    }
    const QByteArray line = socket->readLine(MaxLineBytes + 1).trimmed();
    m_answering.insert(socket);

    const int key = keyFromLine(line);
    const bool front = line == FrontLine;
    if (front) {
        const QPointer<KeySignalReceiver> self(this);
        const QPointer<QLocalSocket> guard(socket);
        if (m_toFront) {
            m_toFront();
        } else if (m_window && m_window->isVisible()) {
            m_window->raise();
            m_window->activateWindow();
        }
        if (!self || !guard)
            return;
    } else if (key) {
        if (m_window && m_window->isVisible()) {
            m_window->raise();
            m_window->activateWindow();
        }
        // The handler may run events (or end the clock): the receiver and the
        // connection may be gone when it returns.
        const QPointer<KeySignalReceiver> self(this);
        const QPointer<QLocalSocket> guard(socket);
        if (m_keyDown)
            m_keyDown(key);
        if (!self || !guard)
            return;
    }
    if (socket->state() != QLocalSocket::ConnectedState)
        return; // the sender did not wait for the answer
    socket->write(key || front ? "ok\n" : "no\n");
    socket->flush();
    socket->disconnectFromServer();
}

void KeySignalReceiver::drop(QLocalSocket* socket) {
    if (!m_connections.removeOne(socket))
        return;
    m_answering.remove(socket);
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}

} // namespace Dialmere::App
