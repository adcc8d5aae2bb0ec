/*
 * Emits changed() whenever a tray may have appeared or vanished. On an xcb session, a native event
 * filter catches the tray manager's MANAGER announcement to the root window and the destruction of
 * the current selection owner, and reads the owner again after each such event. Otherwise, or when
 * any part of the X11 setup fails, a timer calls the supplied probe every LookIntervalMs and emits
 * only when its answer flips.
 */
#include "desktop/traywatch.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTimer>

#ifdef DIALMERE_HAVE_XCB
#include "desktop/x11.h"

#include <cstdlib>
#endif

namespace Dialmere::Desktop {

TrayWatch::TrayWatch(std::function<bool()> available, QObject* parent)
    : QObject(parent), m_available(std::move(available)) {
    // When X11 events will tell, no timer is made and m_available is never called.
    if (watchX11())
        return;
    // This first answer is only a baseline: no changed() is emitted for it, only for later
    // differences.
    m_last = m_available ? m_available() : false;
    m_timer = new QTimer(this);
    m_timer->setInterval(LookIntervalMs);
    connect(m_timer, &QTimer::timeout, this, &TrayWatch::look);
    m_timer->start();
}

TrayWatch::~TrayWatch() {
    if (m_filtering && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool TrayWatch::watchX11() {
#ifdef DIALMERE_HAVE_XCB
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return false;
    if (!X11::connection())
        return false;
    const xcb_window_t root = X11::rootWindow();
    m_managerAtom = X11::atom("MANAGER");
    // The selection name carries the screen number, so screen 0 watches _NET_SYSTEM_TRAY_S0.
    m_selectionAtom = X11::atom("_NET_SYSTEM_TRAY_S" + QByteArray::number(X11::screenNumber()));
    if (root == XCB_WINDOW_NONE || !m_managerAtom || !m_selectionAtom)
        return false;
    // The MANAGER message goes to the root window's structure listeners.
    X11::addEventMask(root, XCB_EVENT_MASK_STRUCTURE_NOTIFY);
    QCoreApplication::instance()->installNativeEventFilter(this);
    m_filtering = true;
    followOwner();
    return true;
#else
    return false;
#endif
}

// Listens for the end of the current tray's selection window.
void TrayWatch::followOwner() {
#ifdef DIALMERE_HAVE_XCB
    xcb_connection_t* c = X11::connection();
    if (!c)
        return;
    xcb_get_selection_owner_reply_t* reply =
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, m_selectionAtom), nullptr);
    // With no reply or no owner, m_owner stays 0, and destroy events are ignored until a MANAGER
    // message arrives.
    m_owner = reply ? reply->owner : 0;
    std::free(reply);
    if (m_owner)
        X11::addEventMask(m_owner, XCB_EVENT_MASK_STRUCTURE_NOTIFY);
    xcb_flush(c);
#endif
}

bool TrayWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
#ifdef DIALMERE_HAVE_XCB
    if (eventType != "xcb_generic_event_t" || !message)
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    bool news = false;
    // The high bit marks an event sent by another client, as the MANAGER message is, so masking it
    // lets both kinds match.
    switch (event->response_type & 0x7f) {
    case XCB_CLIENT_MESSAGE: {
        const auto* cm = static_cast<const xcb_client_message_event_t*>(message);
        news =
            cm->type == m_managerAtom && cm->format == 32 && cm->data.data32[1] == m_selectionAtom;
        break;
    }
    case XCB_DESTROY_NOTIFY:
        news =
            m_owner && static_cast<const xcb_destroy_notify_event_t*>(message)->window == m_owner;
        break;
    default:
        break;
    }
    if (news) {
        // After Qt has seen the same event: its idea of the tray is what the
        // backend asks.
        QTimer::singleShot(0, this, [this] {
            followOwner();
            emit changed();
        });
    }
#else
    Q_UNUSED(eventType);
    Q_UNUSED(message);
#endif
    return false; // Qt needs these events too
}

void TrayWatch::look() {
    const bool now = m_available ? m_available() : false;
    if (now == m_last)
        return;
    m_last = now;
    emit changed();
}

} // namespace Dialmere::Desktop
