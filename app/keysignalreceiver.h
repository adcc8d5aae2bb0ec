// The clock's end of the key signals (see app/keysignal.h for the transport):
// listens on the clock's socket, answers each sender and hands the key to the
// clock's key-down handler.
#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>
#include <list>
#include <memory>

class QSocketNotifier;
class QWidget;

namespace Dialmere::App {

// Owned by the clock: listens for key signals, brings the clock window to the
// front (when it is shown; a hidden window stays hidden) and calls the same
// key-down handler that real key presses reach, then answers the sender.
class KeySignalReceiver : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(int keyCode)>;
    KeySignalReceiver(QWidget* window, Handler keyDown, QObject* parent = nullptr);
    ~KeySignalReceiver() override;

    // What "front" does; without one the window is raised when it is shown.
    void setFrontHandler(std::function<void()> handler) { m_toFront = std::move(handler); }

    // Starts listening unless another live clock already does (then returns
    // false, and otherClockAnswered() says so). A stale socket file left by a
    // killed clock is removed first.
    bool listen();
    bool isListening() const;
    // The last listen() found a live clock that takes the signals.
    bool otherClockAnswered() const { return m_otherClock; }
    // The connections held now (being read or answered).
    int connectionsHeld() const { return int(m_connections.size()); }

    // Limits against a misbehaving peer: the longest request line buffered, the
    // most connections held at once, and how long a connection may stay
    // without a complete line. For a new connection beyond the most, see
    // connectionToDrop: one whose whole well-formed line has come is always
    // served (the new connection is refused instead).
    // A connection of this age or younger that has sent nothing yet may be a
    // sender between its connection and its line: dropped last.
    static constexpr int NewConnectionMs = 1000;
    struct Held {
        QByteArray sent; // what it has sent so far
        qint64 ageMs = 0;
    };
    // Of the connections held (oldest first), the one to drop for a new one,
    // or -1 to refuse the new one.
    static int connectionToDrop(const QList<Held>& held);
    static constexpr int MaxLineBytes = 32;
    static constexpr int MaxConnections = 64;
    static constexpr int IdleTimeoutMs = 5000;
    // Connections taken at one wake-up: a peer that connects as fast as they
    // are taken must not keep the lines already come, and everything else
    // the program does, waiting for ever.
    static constexpr int AcceptsPerWake = 8;

signals:
    // A peer connected (whether it is kept or not).
    void connectionAccepted();

private:
    struct Connection;
    void onNewConnection();
    void readRequest(quint64 serial);
    void answer(Connection* connection, const QByteArray& line);
    void writeAnswer(quint64 serial);
    void drop(quint64 serial);
    Connection* find(quint64 serial) const;
    // The connection to drop for a new one, or none.
    Connection* roomFor() const;
    void close();

    QPointer<QWidget> m_window;
    Handler m_keyDown;
    std::function<void()> m_toFront;
    bool m_otherClock = false;
    int m_listener = -1;
    QSocketNotifier* m_accepting = nullptr;
    QByteArray m_path;   // the socket file we made
    quint64 m_inode = 0; // and its identity, so we remove only our own
    quint64 m_device = 0;
    quint64 m_nextSerial = 0;
    std::list<std::unique_ptr<Connection>> m_connections; // oldest first
};

} // namespace Dialmere::App
