/*
 * Reports whether a compositing manager blends windows, and tells when that changes. On X11 both
 * parts look at the _NET_WM_CM_S<screen> selection. compositorRunning() asks once for its owner.
 * CompositorWatch asks XFixes for owner changes on the root window and picks them out of the
 * native events Qt delivers. m_firstEvent stays -1 unless XFixes is present, and that turns off
 * both the filter and the destructor's removal of it.
 */
#include "desktop/compositor.h"

#include "desktop/x11.h"

#include <QCoreApplication>
#include <QGuiApplication>

#ifdef DIALMERE_HAVE_XCB
#include <cstdlib>
#include <xcb/xfixes.h>
#endif

namespace Dialmere::Desktop {

bool windowSystemIsWayland() {
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

#ifdef DIALMERE_HAVE_XCB
namespace {

QByteArray selectionName() {
    return "_NET_WM_CM_S" + QByteArray::number(X11::screenNumber());
}

bool selectionOwned(xcb_connection_t* c, xcb_atom_t selection) {
    if (selection == XCB_ATOM_NONE)
        return false;
    xcb_get_selection_owner_reply_t* owner =
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr);
    const bool owned = owner && owner->owner != XCB_WINDOW_NONE;
    std::free(owner);
    return owned;
}

} // namespace
#endif

bool compositorRunning() {
    if (windowSystemIsWayland())
        return true;
#ifdef DIALMERE_HAVE_XCB
    if (xcb_connection_t* c = X11::connection())
        return selectionOwned(c, X11::atom(selectionName()));
#endif
    return false;
}

CompositorWatch::CompositorWatch(QObject* parent) : QObject(parent) {
#ifdef DIALMERE_HAVE_XCB
    xcb_connection_t* c = X11::connection();
    const xcb_window_t root = X11::rootWindow();
    if (!c || root == XCB_WINDOW_NONE)
        return;
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xcb_xfixes_id);
    if (!ext || !ext->present)
        return;
    // Qt has asked for the extension's version already (its clipboard uses
    // it); asking again is harmless and needed where it has not.
    std::free(xcb_xfixes_query_version_reply(
        c, xcb_xfixes_query_version(c, XCB_XFIXES_MAJOR_VERSION, XCB_XFIXES_MINOR_VERSION),
        nullptr));
    // An extension's event codes are offsets from its first event, so this base is needed to
    // recognise selection notifications.
    m_firstEvent = ext->first_event;
    m_selection = X11::atom(selectionName());
    QCoreApplication::instance()->installNativeEventFilter(this);
    xcb_xfixes_select_selection_input(c, root, m_selection,
                                      XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
    xcb_flush(c);
    // The state is read after subscribing, so an owner change that happens after this query still
    // arrives as an event and is not missed.
    m_running = compositorRunning();
#endif
}

CompositorWatch::~CompositorWatch() {
    if (m_firstEvent >= 0 && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool CompositorWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
#ifdef DIALMERE_HAVE_XCB
    if (m_firstEvent < 0 || eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit of response_type marks an event sent by another client; masking it lets such
    // events match as well.
    if ((event->response_type & 0x7F) != m_firstEvent + XCB_XFIXES_SELECTION_NOTIFY)
        return false;
    const auto* e = reinterpret_cast<const xcb_xfixes_selection_notify_event_t*>(event);
    if (e->selection != m_selection)
        return false;
    // A new owner means a compositor started. A destroyed owner window, a closed client or an
    // owner set to none means it stopped.
    const bool running =
        e->subtype == XCB_XFIXES_SELECTION_EVENT_SET_SELECTION_OWNER && e->owner != XCB_WINDOW_NONE;
    if (running != m_running) {
        m_running = running;
        emit changed(running);
    }
#else
    Q_UNUSED(eventType);
    Q_UNUSED(message);
#endif
    // The event is never consumed, so Qt still handles it as usual.
    return false;
}

} // namespace Dialmere::Desktop
