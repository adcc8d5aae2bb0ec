/*
 * Supplies the real implementations behind the seams declared in seams.h, which current<T>() falls
 * back to when no test fake is installed. Each real<T>() specialization hands out one
 * function-local static object. The clock reads wall time through a WallClock whose zone lookup
 * zoneChanged() clears. Processes starts programs detached, or on Linux as children bound to this
 * program's life, and watches their end through a pidfd. Messages shows plain-text boxes, and
 * Publisher forwards to the store and the key signal.
 */
#include "app/seams.h"

#include "app/keysignal.h"
#include "core/store.h"
#include "desktop/alarmsound.h"
#include "desktop/wallclock.h"

#include <QApplication>
#include <QProcess>
#include <QSocketNotifier>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#include <unistd.h>
#endif
#ifdef Q_OS_LINUX
#include <sys/prctl.h>
#include <sys/syscall.h>
#endif
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace Dialmere::App {

namespace {

class RealClock : public Seams::Clock {
public:
    QDateTime now() const override { return m_wall.now(); }
    bool isSystemClock() const override { return true; }
    void zoneChanged() override { m_wall.forgetZone(); }

private:
    // Mutable so that the const now() can use it.
    mutable Desktop::WallClock m_wall;
};

class RealProcesses : public Seams::Processes {
public:
    bool startDetached(const QString& program, const QStringList& arguments) override {
        // An empty program is refused before Qt is asked to start anything.
        if (program.isEmpty())
            return false;
        return QProcess::startDetached(program, arguments);
    }
    bool startDetachedWithPid(const QString& program, const QStringList& arguments,
                              qint64* pid) override {
        // The pid is zeroed first, so every early false leaves 0, which isRunning() treats as
        // unknown.
        if (pid)
            *pid = 0;
        if (program.isEmpty())
            return false;
        return QProcess::startDetached(program, arguments, QString(), pid);
    }
    bool startChild(const QString& program, const QStringList& arguments, qint64* pid) override {
#ifdef Q_OS_LINUX
        if (pid)
            *pid = 0;
        if (program.isEmpty())
            return false;
        // Our own child, not a detached one, so that the kernel can tell it
        // when we are gone. Never deleted while it runs: the child is sent
        // SIGTERM when this program ends, however it ends.
        auto* process = new QProcess;
#if defined(__SANITIZE_ADDRESS__)
        // Still held when this program ends while the child runs: on purpose,
        // not a leak.
        __lsan_ignore_object(process);
#endif
        process->setProgram(program);
        process->setArguments(arguments);
        // The child writes to our stdout and stderr and reads our stdin.
        process->setProcessChannelMode(QProcess::ForwardedChannels);
        process->setInputChannelMode(QProcess::ForwardedInputChannel);
        // The parent's pid is taken before the fork. In the child, a different getppid() means the
        // parent died before prctl ran, when the death signal could no longer come, so the child
        // quits instead.
        const pid_t parent = ::getpid();
        process->setChildProcessModifier([parent] {
            // Runs in the child before it becomes the program: only calls
            // that are safe after fork. A parent already gone is not told.
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (::getppid() != parent)
                ::_exit(1);
        });
        // finished covers a normal or crashed end. A start failure never emits finished, so that
        // error alone deletes the object here.
        QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
        QObject::connect(process, &QProcess::errorOccurred, process,
                         [process](QProcess::ProcessError error) {
                             if (error == QProcess::FailedToStart)
                                 process->deleteLater();
                         });
        process->start();
        // This blocks until the child has started or failed. On failure the object is deleted at
        // once and pid stays 0.
        if (!process->waitForStarted()) {
            delete process;
            return false;
        }
        if (pid)
            *pid = process->processId();
        return true;
#else
        // Elsewhere the helper is started detached and outlives us.
        return startDetachedWithPid(program, arguments, pid);
#endif
    }
    bool watchEnd(qint64 pid, QObject* context, std::function<void()> ended) override {
#if defined(Q_OS_LINUX) && defined(SYS_pidfd_open)
        // An unknown pid or a missing context cannot be watched, and the caller falls back to
        // isRunning().
        if (pid <= 0 || !context)
            return false;
        // A pidfd turns readable when the process ends, whoever reaps it.
        const int fd = int(::syscall(SYS_pidfd_open, pid_t(pid), 0));
        if (fd < 0)
            return false;
        // The notifier is parented to the context, so it goes with the context and ended() never
        // runs afterwards. On either path its destroyed signal closes the pidfd.
        auto* notifier = new QSocketNotifier(qintptr(fd), QSocketNotifier::Read, context);
        QObject::connect(notifier, &QObject::destroyed, [fd] { ::close(fd); });
        QObject::connect(notifier, &QSocketNotifier::activated, notifier,
                         [notifier, ended = std::move(ended)] {
                             // Without this, the notifier would fire again before deleteLater
                             // runs, and ended() would be called twice.
                             notifier->setEnabled(false); // it stays readable
                             notifier->deleteLater();
                             ended();
                         });
        return true;
#else
        Q_UNUSED(pid);
        Q_UNUSED(context);
        Q_UNUSED(ended);
        return false;
#endif
    }
};

class RealMessages : public Seams::Messages {
public:
    QMessageBox::StandardButton ask(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                                    const QString& text,
                                    QMessageBox::StandardButtons buttons) override {
        QMessageBox box(icon, title, text, buttons, parent);
        box.setTextFormat(Qt::PlainText);
        // exec() returns the pressed button's StandardButton value.
        return static_cast<QMessageBox::StandardButton>(box.exec());
    }
    QWidget* tell(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                  const QString& text) override {
        auto* box = new QMessageBox(icon, title, text, QMessageBox::Ok, parent);
        box->setTextFormat(Qt::PlainText);
        // The box deletes itself when closed, so the pointer returned to the caller is only good
        // while the box is up.
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setModal(false);
        box->show();
        box->raise();
        box->activateWindow();
        return box;
    }
    void beep() override { Desktop::AlarmSound::play(); }
};

class RealPublisher : public Seams::Publisher {
public:
    bool save(const QString& section, const QString& key, const QString& text) override {
        return Core::Store::save(section, key, text);
    }
    bool saveAll(const QString& section, const Core::Store::KeyTexts& values) override {
        return Core::Store::saveAll(section, values);
    }
    bool sendKey(int keyCode, bool wait) override { return KeySignal::send(keyCode, wait); }
};

} // namespace

namespace Seams {

bool Processes::isRunning(qint64 pid) {
    // An id of 0 or below is unknown and counts as alive. Off Unix every id counts as alive.
    if (pid <= 0)
        return true;
#ifdef Q_OS_UNIX
    // A detached process is not our child: it is reaped by others, so signal 0
    // tells whether it still exists (EPERM: it exists but is not ours).
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
#else
    return true;
#endif
}

template <> Clock& real<Clock>() {
    // Created on first use and alive until the program exits.
    static RealClock clock;
    return clock;
}
template <> Processes& real<Processes>() {
    static RealProcesses processes;
    return processes;
}
template <> Messages& real<Messages>() {
    static RealMessages messages;
    return messages;
}
template <> Publisher& real<Publisher>() {
    static RealPublisher publisher;
    return publisher;
}

bool startCommandLine(const QString& commandLine) {
    // For example, player "my song.ogg" gives the program player and the single argument my
    // song.ogg. A line of only spaces gives no parts and returns false.
    const QStringList parts = QProcess::splitCommand(commandLine);
    if (parts.isEmpty())
        return false;
    return processes().startDetached(parts.first(), parts.mid(1));
}

} // namespace Seams

} // namespace Dialmere::App
