// The clock's wait for the skin browser: events run meanwhile (the tick, the
// tray icon, key signals), and the caller's check is asked whenever something
// it depends on may have changed: the store's file, the browser's process
// ending, or a nudge from the caller. Nothing wakes the clock on a timer while
// the user browses, unless the platform cannot tell when the process ends.
#pragma once

#include <QEventLoop>
#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <functional>

class QTimer;

namespace Dialmere::Clock {

class SkinLoadWait : public QObject {
    Q_OBJECT
public:
    SkinLoadWait(const QString& storeFile, qint64 pid);

    // Runs events until `done` returns true. `done` is asked at once, then on
    // every change of the store's file or its folder, when the process ends,
    // and at recheck().
    void run(std::function<bool()> done);

    // Whether the process still runs. Asked before the store is read, its
    // answer holds for what the store says: whatever the process stored
    // before it ended is then in the store.
    bool processRunning() const;

    // How often the store and the process are looked at where they cannot be
    // watched.
    static constexpr int FallbackPollMs = 200;

public slots:
    // Asks `done` again (the caller's own reasons, e.g. the program ending).
    void recheck();

private:
    // Watches the store's file, and the nearest folder above it that exists:
    // an atomic replace or a first save makes a new file the old watch does
    // not follow.
    void arm();
    // Looks every FallbackPollMs from now on, for what cannot be watched.
    void needFallback();

    QString m_file;
    qint64 m_pid;
    bool m_ended = false;
    bool m_running = false;
    QFileSystemWatcher m_watcher;
    QEventLoop m_loop;
    QTimer* m_fallback = nullptr;
    std::function<bool()> m_done;
};

} // namespace Dialmere::Clock
