// Small seams between the programs' logic and the platform: the current time,
// starting programs, message boxes and the beep, and how a module hands new
// values to the clock. Every seam is installed the same way: the real
// implementation is in use by default, and a test puts a fake in its place for
// the lifetime of a Seams::Scoped<T>. Seams of one program (its file dialog,
// its tray icon, ...) follow the same pattern beside their own code.
#pragma once

#include "core/store.h"

#include <QDateTime>
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <functional>

#include <utility>

class QObject;
class QWidget;

namespace Dialmere::App {

namespace Seams {

// The real implementation of seam T, defined beside T's own code.
template <typename T> T& real();

namespace Detail {
// The fake in use for T, or none.
template <typename T> inline T* installed = nullptr;
} // namespace Detail

// The implementation of T in use: the fake a test installed, else the real one.
template <typename T> T& current() {
    T* fake = Detail::installed<T>;
    return fake ? *fake : real<T>();
}

// Installs `fake` as T for the guard's lifetime and then puts back whatever
// was in use before, so guards nest. The caller keeps ownership of `fake`.
template <typename T> class Scoped {
public:
    explicit Scoped(T& fake) : m_previous(std::exchange(Detail::installed<T>, &fake)) {}
    ~Scoped() { Detail::installed<T> = m_previous; }
    Scoped(const Scoped&) = delete;
    Scoped& operator=(const Scoped&) = delete;

private:
    T* m_previous;
};

class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
    // Whether now() is the system's realtime clock, so a timer may be armed
    // for one of its moments; a made-up clock's moments are waited for as
    // spans instead.
    virtual bool isSystemClock() const { return false; }
    // The system's time zone may have changed: the next now() looks again.
    virtual void zoneChanged() {}
};

class Processes {
public:
    virtual ~Processes() = default;
    // Starts `program` with `arguments` without waiting for it. False when it
    // cannot be started.
    virtual bool startDetached(const QString& program, const QStringList& arguments) = 0;
    // The same, also giving the started process's id in `pid` (0 when it is
    // not known; then isRunning() cannot tell and says true).
    virtual bool startDetachedWithPid(const QString& program, const QStringList& arguments,
                                      qint64* pid) {
        if (pid)
            *pid = 0;
        return startDetached(program, arguments);
    }
    // Starts a helper that this program waits for and that has no use
    // without it: when this program ends or is killed, the helper is ended
    // too (where the platform allows; elsewhere it is started detached).
    // Gives the helper's id in `pid` as startDetachedWithPid() does.
    virtual bool startChild(const QString& program, const QStringList& arguments, qint64* pid) {
        return startDetachedWithPid(program, arguments, pid);
    }
    // Whether the process `pid` is still alive. An unknown id (0) counts as alive.
    virtual bool isRunning(qint64 pid);
    // Calls `ended` once, from the event loop, when the process `pid` ends
    // (never after `context` is gone). False when its end cannot be watched
    // (an unknown id, or no means on this platform): ask isRunning() instead.
    virtual bool watchEnd(qint64 pid, QObject* context, std::function<void()> ended) {
        Q_UNUSED(pid);
        Q_UNUSED(context);
        Q_UNUSED(ended);
        return false;
    }
};

// Texts are always shown as plain text: many come from skin files and file
// names, and a message box that guessed rich text would load the pictures
// and offer the links such a text names.
class Messages {
public:
    virtual ~Messages() = default;
    // Modal: returns the button the user pressed.
    virtual QMessageBox::StandardButton ask(QWidget* parent, QMessageBox::Icon icon,
                                            const QString& title, const QString& text,
                                            QMessageBox::StandardButtons buttons) = 0;
    // Not modal: the caller goes on at once (the clock keeps ticking).
    // Returns the box while it is up, for a caller that keeps one box at a
    // time (closing it with close()); may be null.
    virtual QWidget* tell(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                          const QString& text) = 0;
    // The alarm's sound: the sound theme's alarm, or the plain beep.
    virtual void beep() = 0;
};

// How a module hands new values to the running clock: it writes them to the
// store, then sends the key that makes the clock read them again.
class Publisher {
public:
    virtual ~Publisher() = default;
    // One store write (Store::save); false when the store refused it.
    virtual bool save(const QString& section, const QString& key, const QString& text) = 0;
    // Several keys of one section in one store write (Store::saveAll): a
    // reader sees all of them or none of them; false when it was refused.
    virtual bool saveAll(const QString& section, const Core::Store::KeyTexts& values) = 0;
    // One key signal (KeySignal::send); false when no clock took it.
    virtual bool sendKey(int keyCode, bool wait) = 0;
};

template <> Clock& real<Clock>();
template <> Processes& real<Processes>();
template <> Messages& real<Messages>();
template <> Publisher& real<Publisher>();

inline Clock& clock() {
    return current<Clock>();
}
inline Processes& processes() {
    return current<Processes>();
}
inline Messages& messages() {
    return current<Messages>();
}
inline Publisher& publisher() {
    return current<Publisher>();
}

// Splits a command line the way a shell user expects (quotes group words) and
// starts it. False for an empty line or a program that cannot be started.
bool startCommandLine(const QString& commandLine);

} // namespace Seams

} // namespace Dialmere::App
