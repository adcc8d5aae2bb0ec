#include "app/keysignalreceiver.h"

#include "app/keysignal.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QTimer>
#include <QWidget>

namespace Dialmere::App {

namespace {

const QByteArray FrontLine(KeySignal::FrontRequest);
// How long a starting clock waits for the answer of one that may already run.
constexpr int ProbeTimeoutMs = 1000;
// How long a starting clock waits for another one that is starting right now.
constexpr int StartLockTimeoutMs = 2000;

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
    QLockFile lock(name + QLatin1String(".lock"));
    lock.tryLock(StartLockTimeoutMs);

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
        // Make room by dropping the oldest peer that has not sent its line.
        if (m_connections.size() >= MaxConnections) {
            QLocalSocket* oldest = nullptr;
            for (QLocalSocket* s : std::as_const(m_connections)) {
                if (!m_answering.contains(s)) {
                    oldest = s;
                    break;
                }
            }
            if (!oldest) {
                socket->abort();
                socket->deleteLater();
                continue;
            }
            drop(oldest);
        }
        m_connections.append(socket);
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
