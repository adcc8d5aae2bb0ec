/*
 * Watches a file for changes with inotify on Linux, through two watches: one on its folder for its
 * name being created, moved or deleted there, and one through the path on the file itself. The
 * descriptor is read when it turns readable, and any relevant event restarts a single-shot settle
 * timer. Only the timer's timeout re-watches the file and emits zoneChanged, so a burst of events
 * gives one signal. Off Linux nothing is watched.
 */
#include "desktop/zonewatch.h"

#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QTimer>

#ifdef Q_OS_LINUX
#include <cerrno>
#include <sys/inotify.h>
#include <unistd.h>
#endif

namespace Dialmere::Desktop {

ZoneWatch::ZoneWatch(QObject* parent, const QString& path) : QObject(parent), m_path(path) {
    m_settle = new QTimer(this);
    m_settle->setSingleShot(true);
    m_settle->setInterval(SettleMs);
    // By the time the burst has settled, a file replaced by rename or relinked is in place, so the
    // new watch lands on it.
    connect(m_settle, &QTimer::timeout, this, [this] {
        watchFile(); // a replaced file is a new one to watch
        emit zoneChanged();
    });
#ifdef Q_OS_LINUX
    const QFileInfo info(path);
    m_name = QFile::encodeName(info.fileName());
    // Non-blocking so readEvents can drain the queue without stalling the event loop. If this or
    // the folder watch fails, no notifier is made and watching() stays false.
    m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_fd < 0)
        return;
    // The folder: the file replaced by rename, removed, linked anew.
    m_folderWatch = ::inotify_add_watch(m_fd, QFile::encodeName(info.absolutePath()).constData(),
                                        IN_CREATE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE |
                                            IN_CLOSE_WRITE | IN_ONLYDIR);
    if (m_folderWatch < 0) {
        ::close(m_fd);
        m_fd = -1;
        return;
    }
    watchFile();
    m_notifier = new QSocketNotifier(qintptr(m_fd), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &ZoneWatch::readEvents);
#endif
}

ZoneWatch::~ZoneWatch() {
#ifdef Q_OS_LINUX
    if (m_fd >= 0) {
        // The notifier goes before its descriptor is closed.
        delete m_notifier;
        ::close(m_fd);
    }
#endif
}

void ZoneWatch::watchFile() {
#ifdef Q_OS_LINUX
    if (m_fd < 0)
        return;
    // If the file is missing now, the add fails and m_fileWatch stays -1 until the next settle;
    // the folder watch still sees it come back.
    if (m_fileWatch >= 0)
        ::inotify_rm_watch(m_fd, m_fileWatch);
    // Through the link: the zone file itself written or replaced.
    m_fileWatch =
        ::inotify_add_watch(m_fd, QFile::encodeName(m_path).constData(),
                            IN_CLOSE_WRITE | IN_MODIFY | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF);
#endif
}

void ZoneWatch::readEvents() {
#ifdef Q_OS_LINUX
    alignas(inotify_event) char buffer[4096];
    bool relevant = false;
    for (;;) {
        const ssize_t got = ::read(m_fd, buffer, sizeof buffer);
        if (got <= 0)
            break;
        // Records vary in length, a header plus len bytes of name, so the loop stops once a whole
        // header no longer fits.
        for (ssize_t at = 0; at + ssize_t(sizeof(inotify_event)) <= got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            at += ssize_t(sizeof(inotify_event)) + ssize_t(event->len);
            if (event->wd == m_fileWatch && m_fileWatch >= 0) {
                relevant = true;
                // IN_IGNORED means the watch is gone, so its id is dropped and later events are
                // not matched against it.
                if (event->mask & IN_IGNORED)
                    m_fileWatch = -1; // the watched file went away
            } else if (event->wd == m_folderWatch && event->len > 0 &&
                       qstrcmp(event->name, m_name.constData()) == 0) {
                relevant = true;
            }
        }
    }
    if (relevant)
        m_settle->start();
#endif
}

} // namespace Dialmere::Desktop
