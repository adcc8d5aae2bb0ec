// Tells when the system's time zone changes: /etc/localtime written, replaced
// or linked to another zone, or the zone file it links to replaced (a tzdata
// update). Watched with inotify, so nothing runs while nothing changes; a
// burst of changes (unlink, then link) is told once, when it has settled.
#pragma once

#include <QObject>
#include <QString>

class QSocketNotifier;
class QTimer;

namespace Dialmere::Desktop {

class ZoneWatch : public QObject {
    Q_OBJECT
public:
    // Watches `path` (the system's /etc/localtime unless a test names another).
    explicit ZoneWatch(QObject* parent = nullptr,
                       const QString& path = QStringLiteral("/etc/localtime"));
    ~ZoneWatch() override;

    // Whether changes can be seen at all (inotify there and the folder watched).
    bool watching() const { return m_folderWatch >= 0; }
    // How long a burst of changes may last before it is told, in milliseconds.
    static constexpr int SettleMs = 100;

signals:
    void zoneChanged();

private:
    void readEvents();
    void watchFile();

    QString m_path;
    QByteArray m_name; // the file's name in its folder
    int m_fd = -1;
    int m_folderWatch = -1;
    int m_fileWatch = -1;
    QSocketNotifier* m_notifier = nullptr;
    QTimer* m_settle = nullptr;
};

} // namespace Dialmere::Desktop
