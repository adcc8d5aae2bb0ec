// Tells when the current skin's files change on disk, for skin authors who
// edit a skin while the clock shows it. An editor often saves by writing a
// new file and renaming it over the old one, which ends a plain file watch,
// so the files' folders are watched too and the files watched again after
// every change. Events are settled for a moment, so one save (which may be
// several writes) is one change; a change that leaves every file as it was
// (another file of the folder, a swap file) is none.
#pragma once

#include <QByteArray>
#include <QFileSystemWatcher>
#include <QObject>
#include <QStringList>
#include <QTimer>

namespace Dialmere::Clock {

class SkinWatch : public QObject {
    Q_OBJECT

public:
    // How long the files must stay still before a change counts.
    static constexpr int SettleMs = 300;

    explicit SkinWatch(QObject* parent = nullptr);

    // Watches `files` (empty ones left out) from now on, as they are now;
    // an empty list stops watching.
    void watch(const QStringList& files);
    QStringList files() const { return m_files; }

signals:
    // The files differ from what they were at watch() or at the last change.
    void changed();

private:
    void noticed();
    void settle();
    void arm();
    QByteArray signature() const;

    QFileSystemWatcher m_watcher;
    QTimer m_settle;
    QStringList m_files;
    QByteArray m_signature;
};

} // namespace Dialmere::Clock
