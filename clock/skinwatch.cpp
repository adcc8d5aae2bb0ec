#include "clock/skinwatch.h"

#include <QFileInfo>
#include <QSet>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace Dialmere::Clock {

SkinWatch::SkinWatch(QObject* parent) : QObject(parent) {
    m_settle.setSingleShot(true);
    m_settle.setInterval(SettleMs);
    connect(&m_settle, &QTimer::timeout, this, &SkinWatch::settle);
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &SkinWatch::noticed);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &SkinWatch::noticed);
}

void SkinWatch::watch(const QStringList& files) {
    m_settle.stop();
    if (const QStringList watched = m_watcher.files() + m_watcher.directories(); !watched.isEmpty())
        m_watcher.removePaths(watched);
    m_files.clear();
    for (const QString& f : files)
        if (!f.isEmpty() && !m_files.contains(f))
            m_files.append(f);
    arm();
    m_signature = signature();
}

void SkinWatch::noticed() {
    // Every event starts the wait again: a save is over once the files stay still.
    m_settle.start();
}

void SkinWatch::settle() {
    arm();
    const QByteArray now = signature();
    if (now == m_signature)
        return;
    m_signature = now;
    emit changed();
}

void SkinWatch::arm() {
    // A file replaced by a rename is a new file the watch no longer follows;
    // one that is gone for now is seen again through its folder.
    QSet<QString> dirs;
    const QStringList watchedFiles = m_watcher.files();
    QStringList add;
    for (const QString& f : m_files) {
        const QFileInfo info(f);
        dirs.insert(info.absolutePath());
        if (info.exists() && !watchedFiles.contains(f))
            add.append(f);
    }
    const QStringList watchedDirs = m_watcher.directories();
    for (const QString& d : dirs)
        if (!watchedDirs.contains(d) && QFileInfo(d).isDir())
            add.append(d);
    if (!add.isEmpty())
        m_watcher.addPaths(add);
}

QByteArray SkinWatch::signature() const {
    // What a save changes: the file's identity, size and time to the
    // nanosecond (two saves within one millisecond still differ).
    QByteArray sig;
    for (const QString& f : m_files) {
#ifdef Q_OS_UNIX
        struct stat st {};
        if (::stat(QFile::encodeName(f).constData(), &st) == 0)
            sig += QByteArray::number(qulonglong(st.st_ino)) + ':' +
                   QByteArray::number(qlonglong(st.st_size)) + ':' +
                   QByteArray::number(qlonglong(st.st_mtim.tv_sec)) + '.' +
                   QByteArray::number(qlonglong(st.st_mtim.tv_nsec));
#else
        const QFileInfo info(f);
        if (info.exists())
            sig += QByteArray::number(info.size()) + ':' +
                   QByteArray::number(info.lastModified().toMSecsSinceEpoch());
#endif
        sig += '\n';
    }
    return sig;
}

} // namespace Dialmere::Clock
