/*
 * Waits in a nested event loop until the caller's check passes. It rechecks when the watcher
 * reports a change to the store file or its folder, when the process ends, or on a fallback timer.
 * recheck() does nothing outside run(), and arm() renews the watched paths before every check.
 */
#include "clock/skinloadwait.h"

#include "app/seams.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>

namespace Dialmere::Clock {

SkinLoadWait::SkinLoadWait(const QString& storeFile, qint64 pid) : m_file(storeFile), m_pid(pid) {
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &SkinLoadWait::recheck);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &SkinLoadWait::recheck);
    const bool watched = App::Seams::processes().watchEnd(m_pid, this, [this] {
        m_ended = true;
        recheck();
    });
    // Where the end of the process cannot be watched, the timer polls instead, and m_ended stays
    // false.
    if (!watched)
        needFallback();
}

void SkinLoadWait::needFallback() {
    // The timer is made once. It starts here only during a run; otherwise run() starts it.
    if (m_fallback)
        return;
    m_fallback = new QTimer(this);
    m_fallback->setInterval(FallbackPollMs);
    connect(m_fallback, &QTimer::timeout, this, &SkinLoadWait::recheck);
    if (m_running)
        m_fallback->start();
}

void SkinLoadWait::arm() {
    const QStringList have = m_watcher.files() + m_watcher.directories();
    QStringList want;
    if (QFileInfo(m_file).isFile())
        want << m_file;
    QDir folder = QFileInfo(m_file).absoluteDir();
    // This walks up to a folder that exists. If the walk ends on one that does not, only the file,
    // if present, is watched.
    while (!folder.exists() && folder.cdUp()) {
    }
    if (folder.exists())
        want << folder.absolutePath();
    // Drops watches no longer wanted, such as a parent folder once the store's own folder exists.
    for (const QString& path : have) {
        if (!want.contains(path))
            m_watcher.removePath(path);
    }
    for (const QString& path : want) {
        // Out of watches (the user's inotify limit): look now and then.
        if (!have.contains(path) && !m_watcher.addPath(path))
            needFallback();
    }
}

bool SkinLoadWait::processRunning() const {
    return !m_ended && App::Seams::processes().isRunning(m_pid);
}

void SkinLoadWait::recheck() {
    if (!m_running)
        return;
    arm(); // before the check: a change while it runs is not missed
    if (m_done())
        m_loop.quit();
}

void SkinLoadWait::run(std::function<bool()> done) {
    m_done = std::move(done);
    m_running = true;
    arm();
    // The check is asked before looping, so a choice already stored returns without waiting.
    if (!m_done()) {
        if (m_fallback)
            m_fallback->start();
        m_loop.exec();
    }
    m_running = false;
    if (m_fallback)
        m_fallback->stop();
}

} // namespace Dialmere::Clock
