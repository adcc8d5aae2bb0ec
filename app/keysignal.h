// Key signals: a module that stored new values tells the running clock to pick
// them up by sending it one function key (F2 skin, F5 settings, F10 quit).
//
// Transport: a local socket "Dialmere" in the user's runtime folder, which must
// be private to the user (a directory of the user's own, mode 0700), so only
// the same user can reach the clock. A sender connects and writes the key code
// as one line ("113\n"); the clock brings its window to the front, runs its
// key-down handler and answers "ok\n" (any other line gets "no\n"). One key per
// connection. A clock started while another runs sends "front\n" instead: the
// running clock comes to the front and the new one ends.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <functional>

class QLocalServer;
class QLocalSocket;
class QWidget;

namespace Dialmere::App {

namespace KeySignal {

enum Key { F2 = 113, F5 = 116, F10 = 121 };

// Whether `keyCode` is one of the three keys above.
bool isSignalKey(int keyCode);

// The key code a key-down handler gets for a Qt key: F1..F24 become 112..135,
// every other key 0. The one place where Qt's key names meet our codes.
int keyCodeFromQt(int qtKey);

// Full name (path) of the clock's socket for this user: <runtime folder>/Dialmere.
// The runtime folder is QStandardPaths::RuntimeLocation when it is private;
// otherwise a private folder "dialmere-<uid>" in the temporary folder, created
// with mode 0700. Empty when no private folder can be had (then nothing is
// sent and nothing listens).
QString serverName();

// Sends one key to the running clock. With `wait`, returns only once the clock
// has answered that it took the key, or after `timeoutMs`. Returns whether the
// clock took the key (without `wait`: whether it was handed over). No clock
// listening is not an error the user sees: the values are already stored, so
// this returns false at once and says nothing. While it waits, paint and timer
// events of the caller keep running; user input waits until it returns.
bool send(int keyCode, bool wait, int timeoutMs = 3000);

// Asks the running clock to come to the front (shown again if the menu's
// Minimize hid it). Waits for its answer at most `timeoutMs`; returns whether
// it came.
bool bringToFront(int timeoutMs = 3000);

} // namespace KeySignal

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

private:
    void onNewConnection();
    void readRequest(QLocalSocket* socket);
    void drop(QLocalSocket* socket);
    // The connection to drop for a new one, or none.
    QLocalSocket* roomFor() const;

    QPointer<QWidget> m_window;
    Handler m_keyDown;
    std::function<void()> m_toFront;
    bool m_otherClock = false;
    QLocalServer* m_server = nullptr;
    QList<QLocalSocket*> m_connections; // oldest first; each one a child of m_server
    QSet<QLocalSocket*> m_answering;    // sent their line; the handler runs or ran
};

} // namespace Dialmere::App
