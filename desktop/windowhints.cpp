#include "desktop/windowhints.h"

#include <QGuiApplication>
#include <QPoint>
#include <QWidget>
#include <QWindow>

#ifdef DIALMERE_HAVE_XCB
#include <QDeadlineTimer>
#include <QList>
#include <QThread>
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

namespace Dialmere::Desktop {

namespace {

xcb_connection_t* x11Connection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, cookie, nullptr);
    const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return a;
}

// Whether a window manager holds the window: its WM_STATE is Normal or
// Iconic (Withdrawn, 0, or none at all once it let the window go).
bool managedByWindowManager(xcb_connection_t* c, xcb_window_t id, xcb_atom_t wmState) {
    bool managed = false;
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(c, 0, id, wmState, XCB_ATOM_ANY, 0, 1);
    if (xcb_get_property_reply_t* reply = xcb_get_property_reply(c, cookie, nullptr)) {
        managed = reply->type != XCB_ATOM_NONE && xcb_get_property_value_length(reply) >= 4 &&
                  *static_cast<const uint32_t*>(xcb_get_property_value(reply)) != 0;
        std::free(reply);
    }
    return managed;
}

bool mapped(xcb_connection_t* c, xcb_window_t id) {
    xcb_get_window_attributes_reply_t* reply =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, id), nullptr);
    const bool isMapped = reply && reply->map_state != XCB_MAP_STATE_UNMAPPED;
    std::free(reply);
    return isMapped;
}

// A window hidden a moment ago stays the window manager's until the manager
// has seen it go, and a manager that lets a window go clears its states
// (openbox does): written before that, they would be lost, and the window
// shown again in the taskbar. So, as the ICCCM asks of a client that maps a
// window again, wait until the manager has let it go; briefly, in case a
// manager keeps WM_STATE.
void waitUntilWithdrawn(xcb_connection_t* c, xcb_window_t id) {
    const xcb_atom_t wmState = atom(c, "WM_STATE");
    if (wmState == XCB_ATOM_NONE || mapped(c, id))
        return;
    const QDeadlineTimer deadline(500);
    while (managedByWindowManager(c, id, wmState) && !deadline.hasExpired())
        QThread::msleep(10);
}

} // namespace
#endif

void keepOffTaskbarAndPager(QWidget* window, bool above) {
#ifdef DIALMERE_HAVE_XCB
    xcb_connection_t* c = x11Connection();
    if (!c || !window)
        return;
    const xcb_atom_t state = atom(c, "_NET_WM_STATE");
    const xcb_atom_t skipTaskbar = atom(c, "_NET_WM_STATE_SKIP_TASKBAR");
    const xcb_atom_t skipPager = atom(c, "_NET_WM_STATE_SKIP_PAGER");
    const xcb_atom_t aboveState = atom(c, "_NET_WM_STATE_ABOVE");
    if (state == XCB_ATOM_NONE || skipTaskbar == XCB_ATOM_NONE || skipPager == XCB_ATOM_NONE ||
        aboveState == XCB_ATOM_NONE)
        return;
    const xcb_window_t id = xcb_window_t(window->winId());
    waitUntilWithdrawn(c, id);
    // Whatever else is there stays; ABOVE follows `above`, so a state left
    // on the unmapped window from an earlier showing cannot linger.
    QList<xcb_atom_t> atoms;
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(c, 0, id, state, XCB_ATOM_ATOM, 0, 1024);
    if (xcb_get_property_reply_t* reply = xcb_get_property_reply(c, cookie, nullptr)) {
        if (reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
            const auto* data = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
            const int n = xcb_get_property_value_length(reply) / 4;
            for (int i = 0; i < n; ++i) {
                if (data[i] != aboveState && !atoms.contains(data[i]))
                    atoms.append(data[i]);
            }
        }
        std::free(reply);
    }
    for (const xcb_atom_t a : {skipTaskbar, skipPager}) {
        if (!atoms.contains(a))
            atoms.append(a);
    }
    if (above)
        atoms.append(aboveState);
    // Qt's own connection: ordered before Qt maps the window, and Qt merges
    // its own states into the property when it maps it.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, state, XCB_ATOM_ATOM, 32,
                        uint32_t(atoms.size()), atoms.constData());
    xcb_flush(c);
#else
    Q_UNUSED(window);
    Q_UNUSED(above);
#endif
}

bool canKeepAboveByHand() {
#ifdef DIALMERE_HAVE_XCB
    return x11Connection() != nullptr;
#else
    return false;
#endif
}

void keepAbove(QWidget* window, bool above) {
#ifdef DIALMERE_HAVE_XCB
    xcb_connection_t* c = x11Connection();
    if (!c || !window || !window->windowHandle())
        return;
    const xcb_atom_t state = atom(c, "_NET_WM_STATE");
    const xcb_atom_t aboveState = atom(c, "_NET_WM_STATE_ABOVE");
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (state == XCB_ATOM_NONE || aboveState == XCB_ATOM_NONE || !screen)
        return;
    // A window manager takes the request below only for a window it already
    // manages; one it has yet to take reads the state property when it does.
    // So until the window carries WM_STATE (set by the manager), write the
    // property as well, or an on-top asked for just after showing is lost.
    const xcb_atom_t wmState = atom(c, "WM_STATE");
    if (wmState == XCB_ATOM_NONE ||
        !managedByWindowManager(c, xcb_window_t(window->winId()), wmState))
        keepOffTaskbarAndPager(window, above);
    // The request every EWMH window manager takes for a mapped window:
    // remove (0) or add (1) the state; source 1, an ordinary application.
    xcb_client_message_event_t event;
    std::memset(&event, 0, sizeof event);
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = xcb_window_t(window->winId());
    event.type = state;
    event.data.data32[0] = above ? 1 : 0;
    event.data.data32[1] = aboveState;
    event.data.data32[2] = 0;
    event.data.data32[3] = 1;
    xcb_send_event(c, 0, screen->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(c);
#else
    Q_UNUSED(window);
    Q_UNUSED(above);
#endif
}

std::optional<QPoint> windowSystemPlace(QWidget* window) {
#ifdef DIALMERE_HAVE_XCB
    xcb_connection_t* c = x11Connection();
    if (!c || !window || !window->windowHandle())
        return std::nullopt;
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (!screen)
        return std::nullopt;
    const xcb_translate_coordinates_cookie_t cookie =
        xcb_translate_coordinates(c, xcb_window_t(window->winId()), screen->root, 0, 0);
    xcb_translate_coordinates_reply_t* reply = xcb_translate_coordinates_reply(c, cookie, nullptr);
    if (!reply)
        return std::nullopt;
    // X11 pixels to Qt's logical pixels.
    const qreal ratio = window->windowHandle()->devicePixelRatio();
    const QPoint place(qRound(reply->dst_x / ratio), qRound(reply->dst_y / ratio));
    std::free(reply);
    return place;
#else
    Q_UNUSED(window);
    return std::nullopt;
#endif
}

} // namespace Dialmere::Desktop
