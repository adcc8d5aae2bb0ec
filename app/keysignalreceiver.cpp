#include "app/keysignalreceiver.h"

#include "app/instancelock.h"
#include "app/keysignal.h"

#include "app/localsocket.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>

#include <cerrno>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Dialmere::App {

namespace {

const QByteArray FrontLine(KeySignal::FrontRequest);
// How long a starting clock waits for the answer of one that may already run.
constexpr int ProbeTimeoutMs = 1000;
// How long a starting clock waits for another one that is starting right now.
constexpr int StartLockTimeoutMs = 2000;
// The kernel's queue of connections not taken yet, as long as it was.
constexpr int Backlog = 50;
// Out of descriptors: how long accepting rests before it tries again.
constexpr int AcceptRestMs = 250;

// What waits in the kernel beyond what we have read, left where it is.
QByteArray waiting(int fd, qsizetype maxBytes) {
    if (maxBytes <= 0)
        return {};
    QByteArray more(maxBytes, Qt::Uninitialized);
    const ssize_t n = ::recv(fd, more.data(), size_t(more.size()), MSG_PEEK | MSG_DONTWAIT);
    return n > 0 ? more.left(n) : QByteArray();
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

struct KeySignalReceiver::Connection {
    quint64 serial = 0;
    LocalSocket::Fd fd;
    QSocketNotifier* reader = nullptr;
    QSocketNotifier* writer = nullptr;
    QByteArray in;  // read so far, at most one line
    QByteArray out; // the answer still to write
    qint64 acceptedAt = 0;
    bool answering = false; // its line has come; the handler runs or ran
};

KeySignalReceiver::KeySignalReceiver(QWidget* window, Handler keyDown, QObject* parent)
    : QObject(parent), m_window(window), m_keyDown(std::move(keyDown)) {}

KeySignalReceiver::~KeySignalReceiver() {
    close();
}

void KeySignalReceiver::close() {
    while (!m_connections.empty())
        drop(m_connections.front()->serial);
    if (m_accepting) {
        m_accepting->setEnabled(false);
        delete m_accepting;
        m_accepting = nullptr;
    }
    if (m_listener >= 0) {
        ::close(m_listener);
        m_listener = -1;
        // Only the file we made: a clock started since may listen there now.
        struct stat st;
        if (::lstat(m_path.constData(), &st) == 0 && quint64(st.st_ino) == m_inode &&
            quint64(st.st_dev) == m_device)
            ::unlink(m_path.constData());
    }
}

bool KeySignalReceiver::listen() {
    if (isListening())
        return true;
    m_otherClock = false;
    const QString name = KeySignal::serverName();
    if (name.isEmpty())
        return false;
    const QByteArray path = QFile::encodeName(name);
    if (!LocalSocket::fits(path)) {
        qWarning("Dialmere: the key signal's socket path is too long for a socket (%d bytes): "
                 "modules cannot reach this clock",
                 int(path.size()));
        return false;
    }

    // Two clocks starting at the same moment must not both find the socket
    // stale and take it from each other. Without the lock after the wait we go
    // on anyway: a start is never refused for it.
    const InstanceLock lock(name + QLatin1String(".lock"), StartLockTimeoutMs);

    LocalSocket::Fd probe;
    switch (LocalSocket::connectTo(path, QDeadlineTimer(ProbeTimeoutMs), probe, false)) {
    case LocalSocket::Connect::Connected:
    case LocalSocket::Connect::Busy: // it listens, busy as it is
        m_otherClock = true;
        return false; // a live clock takes the signals
    case LocalSocket::Connect::NoServer:
    case LocalSocket::Connect::Refused:
        break; // missing, or a killed clock's: taken over
    case LocalSocket::Connect::TooLong:
    case LocalSocket::Connect::Failed:
        return false; // anything we cannot judge is left alone
    }
    probe.reset();

    if (::unlink(path.constData()) != 0 && errno != ENOENT)
        return false;
    LocalSocket::Fd listener = LocalSocket::listenAt(path, Backlog);
    if (!listener.valid())
        return false;
    struct stat st;
    if (::lstat(path.constData(), &st) == 0) {
        m_inode = quint64(st.st_ino);
        m_device = quint64(st.st_dev);
    }
    m_path = path;
    m_listener = listener.release();
    m_accepting = new QSocketNotifier(qintptr(m_listener), QSocketNotifier::Read, this);
    connect(m_accepting, &QSocketNotifier::activated, this, &KeySignalReceiver::onNewConnection);
    return true;
}

bool KeySignalReceiver::isListening() const {
    return m_listener >= 0;
}

void KeySignalReceiver::onNewConnection() {
    // Still readable after the last of them: woken again once the events
    // that came meanwhile have run.
    for (int taken = 0; taken < AcceptsPerWake;) {
        LocalSocket::Fd fd(::accept4(m_listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
        if (!fd.valid()) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                // The connection stays queued: rest instead of being woken
                // for it again and again.
                m_accepting->setEnabled(false);
                QTimer::singleShot(AcceptRestMs, m_accepting,
                                   [n = m_accepting] { n->setEnabled(true); });
            }
            return; // EAGAIN: all taken
        }
        ++taken;
        emit connectionAccepted();
        // Another user's program has no business here (the folder keeps
        // them out already; this holds should it ever not).
        if (!LocalSocket::sameUser(fd.get()))
            continue;
        // Make room: a flood of peers that say nothing or junk must never
        // push out a sender whose line has come (or is waiting to be read).
        if (m_connections.size() >= size_t(MaxConnections)) {
            Connection* victim = roomFor();
            if (!victim)
                continue; // refused: closed
            drop(victim->serial);
        }
        auto connection = std::make_unique<Connection>();
        const quint64 serial = ++m_nextSerial;
        connection->serial = serial;
        connection->acceptedAt = QDeadlineTimer::current().deadline();
        connection->reader = new QSocketNotifier(qintptr(fd.get()), QSocketNotifier::Read, this);
        connection->fd = std::move(fd);
        connect(connection->reader, &QSocketNotifier::activated, this,
                [this, serial] { readRequest(serial); });
        QTimer::singleShot(IdleTimeoutMs, connection->reader, [this, serial] {
            const Connection* c = find(serial);
            if (c && !c->answering)
                drop(serial);
        });
        m_connections.push_back(std::move(connection));
    }
}

KeySignalReceiver::Connection* KeySignalReceiver::find(quint64 serial) const {
    for (const auto& c : m_connections) {
        if (c->serial == serial)
            return c.get();
    }
    return nullptr;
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

KeySignalReceiver::Connection* KeySignalReceiver::roomFor() const {
    QList<Connection*> candidates;
    QList<Held> held;
    const qint64 now = QDeadlineTimer::current().deadline();
    for (const auto& c : m_connections) {
        if (c->answering)
            continue;
        candidates << c.get();
        held << Held{c->in + waiting(c->fd.get(), MaxLineBytes - c->in.size()),
                     now - c->acceptedAt};
    }
    const int drop = connectionToDrop(held);
    return drop < 0 ? nullptr : candidates[drop];
}

void KeySignalReceiver::readRequest(quint64 serial) {
    Connection* c = find(serial);
    if (!c || c->answering)
        return;
    // The line must come within the first MaxLineBytes bytes; what follows
    // it is never read (one key per connection).
    for (;;) {
        char buffer[MaxLineBytes];
        const ssize_t n = ::recv(c->fd.get(), buffer, size_t(MaxLineBytes - c->in.size()), 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN)
            return; // more may come
        if (n <= 0) {
            drop(serial); // gone (or failed) before its line was whole
            return;
        }
        c->in.append(buffer, n);
        const qsizetype end = c->in.indexOf('\n');
        if (end >= 0) {
            answer(c, c->in.left(end).trimmed());
            return;
        }
        if (c->in.size() >= MaxLineBytes) {
            drop(serial); // longer than any key: not a sender of ours
            return;
        }
    }
}

void KeySignalReceiver::answer(Connection* c, const QByteArray& line) {
    const quint64 serial = c->serial;
    c->answering = true;
    c->reader->setEnabled(false);

    const int key = keyFromLine(line);
    const bool front = line == FrontLine;
    // The handlers may run events (or end the clock): the receiver and the
    // connection may be gone when they return.
    const QPointer<KeySignalReceiver> self(this);
    if (front) {
        if (m_toFront) {
            m_toFront();
        } else if (m_window && m_window->isVisible()) {
            m_window->raise();
            m_window->activateWindow();
        }
    } else if (key) {
        if (m_window && m_window->isVisible()) {
            m_window->raise();
            m_window->activateWindow();
        }
        if (m_keyDown)
            m_keyDown(key);
    }
    if (!self)
        return;
    c = find(serial);
    if (!c)
        return;
    c->out = key || front ? QByteArrayLiteral("ok\n") : QByteArrayLiteral("no\n");
    writeAnswer(serial);
}

void KeySignalReceiver::writeAnswer(quint64 serial) {
    Connection* c = find(serial);
    if (!c)
        return;
    while (!c->out.isEmpty()) {
        const ssize_t n = ::send(c->fd.get(), c->out.constData(), size_t(c->out.size()),
                                 MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            c->out.remove(0, n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN) {
            // The rest when the sender has read some; a sender that never
            // reads is let go after a while.
            if (!c->writer) {
                c->writer = new QSocketNotifier(qintptr(c->fd.get()), QSocketNotifier::Write, this);
                connect(c->writer, &QSocketNotifier::activated, this,
                        [this, serial] { writeAnswer(serial); });
                QTimer::singleShot(IdleTimeoutMs, c->writer, [this, serial] { drop(serial); });
            }
            return;
        }
        break; // the sender did not wait for the answer
    }
    drop(serial); // answered (or gone): hang up
}

void KeySignalReceiver::drop(quint64 serial) {
    for (auto it = m_connections.begin(); it != m_connections.end(); ++it) {
        if ((*it)->serial != serial)
            continue;
        // The notifiers may be the ones calling: they go once control is
        // back in the event loop, watching nothing until then.
        for (QSocketNotifier* n : {(*it)->reader, (*it)->writer}) {
            if (n) {
                n->setEnabled(false);
                n->disconnect(this);
                n->deleteLater();
            }
        }
        m_connections.erase(it); // closes the descriptor
        return;
    }
}

} // namespace Dialmere::App
