// Small seams between the programs' logic and the platform: the current time,
// starting programs, message boxes and the beep. The real implementations are
// installed by default; tests install fakes with the set*() functions.
#pragma once

#include <QDateTime>
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <functional>

class QObject;
class QWidget;

namespace Seams {

class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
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
    virtual void tell(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                      const QString& text) = 0;
    // The alarm's sound: the sound theme's alarm, or the plain beep.
    virtual void beep() = 0;
};

Clock& clock();
Processes& processes();
Messages& messages();

// Tests install fakes; nullptr puts the real one back. The caller keeps ownership.
void setClock(Clock* fake);
void setProcesses(Processes* fake);
void setMessages(Messages* fake);

// Splits a command line the way a shell user expects (quotes group words) and
// starts it. False for an empty line or a program that cannot be started.
bool startCommandLine(const QString& commandLine);

} // namespace Seams
