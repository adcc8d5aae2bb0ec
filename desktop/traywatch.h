// Tells when the desktop's notification area (tray) may have come or gone, so
// a clock started before the panel still gets its icon, and a clock hidden
// while its tray goes away can be shown again.
//
// On X11 it follows the tray's selection as the system tray protocol has it:
// a new tray announces itself with a MANAGER message to the root window, and
// an old one ends with its selection window. Elsewhere it looks every few
// seconds.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <functional>

class QTimer;

namespace Dialmere::Desktop {

class TrayWatch : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    // `available` tells whether a tray is there now; the timer compares it.
    explicit TrayWatch(std::function<bool()> available, QObject* parent = nullptr);
    ~TrayWatch() override;

    // How often to look where no window system event tells: slow enough to
    // cost nothing, quick enough for a person.
    static constexpr int LookIntervalMs = 3000;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

signals:
    // The tray may have come or gone: ask the backend whether it is there.
    void changed();

private:
    bool watchX11();
    void followOwner();
    void look();

    std::function<bool()> m_available;
    QTimer* m_timer = nullptr;
    bool m_last = false;
    quint32 m_managerAtom = 0;
    quint32 m_selectionAtom = 0;
    quint32 m_owner = 0; // the tray's selection window, 0 when none
    bool m_filtering = false;
};

} // namespace Dialmere::Desktop
