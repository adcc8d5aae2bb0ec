/*
 * Thin helpers over Qt's XCB connection. Each function looks the connection up afresh and returns
 * an empty list, XCB_ATOM_NONE or XCB_WINDOW_NONE, or does nothing, when there is none. Atoms are
 * interned on demand and cached per connection, and the root window is the one of the screen
 * DISPLAY names. property32 reads 32-bit properties, sendToManager posts EWMH client messages to
 * that root, and addEventMask widens what this client hears of a window.
 */
#include "desktop/x11.h"

#ifdef DIALMERE_HAVE_XCB
#include <QGuiApplication>
#include <QHash>
#include <QList>
#include <cstdlib>
#include <cstring>

namespace Dialmere::Desktop::X11 {

xcb_connection_t* connection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t atom(const QByteArray& name) {
    // Atoms live as long as the server; a new connection (a test's second
    // application) may be to another server.
    static xcb_connection_t* cachedFor = nullptr;
    static QHash<QByteArray, xcb_atom_t> cache;
    xcb_connection_t* c = connection();
    if (!c)
        return XCB_ATOM_NONE;
    // The cache belongs to one connection pointer: when another connection is in use, atoms
    // interned on the earlier one are dropped.
    if (c != cachedFor) {
        cache.clear();
        cachedFor = c;
    }
    if (const auto it = cache.constFind(name); it != cache.constEnd())
        return *it;
    // Blocking round trip with only_if_exists 0, so the server creates the atom if it is new; a
    // failed request gives a null reply and XCB_ATOM_NONE, which is not cached, so the next call
    // asks again.
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, uint16_t(name.size()), name.constData()), nullptr);
    const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    if (a != XCB_ATOM_NONE)
        cache.insert(name, a);
    return a;
}

int screenNumber() {
    // DISPLAY is host:display.screen, for example "localhost:10.2": the colon is at 9 and the dot
    // at 12, so the screen is 2. With no dot after the last colon, or no DISPLAY, it is screen 0.
    const QByteArray display = qgetenv("DISPLAY");
    const int colon = display.lastIndexOf(':');
    const int dot = display.indexOf('.', colon + 1);
    return colon >= 0 && dot > colon ? display.mid(dot + 1).toInt() : 0;
}

xcb_window_t rootWindow() {
    xcb_connection_t* c = connection();
    if (!c)
        return XCB_WINDOW_NONE;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; it.rem; xcb_screen_next(&it), ++i) {
        if (i == screenNumber())
            return it.data->root;
    }
    // Reached when DISPLAY names a screen past the server's last one.
    return XCB_WINDOW_NONE;
}

QList<uint32_t> property32(xcb_window_t window, xcb_atom_t property, xcb_atom_t type) {
    QList<uint32_t> values;
    xcb_connection_t* c = connection();
    if (!c || property == XCB_ATOM_NONE)
        return values;
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, type, 0, 1024), nullptr);
    // A property of another format, or of another type when one was named, gives an empty list,
    // just like a missing one.
    if (reply && reply->format == 32 && (type == XCB_ATOM_ANY || reply->type == type)) {
        const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(reply));
        const int n = xcb_get_property_value_length(reply) / 4;
        for (int i = 0; i < n; ++i)
            values.append(data[i]);
    }
    std::free(reply);
    return values;
}

bool windowManagerRunning() {
    const xcb_window_t root = rootWindow();
    return root != XCB_WINDOW_NONE &&
           !property32(root, atom("_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW).isEmpty();
}

void sendToManager(xcb_window_t window, xcb_atom_t type, const std::array<uint32_t, 5>& data) {
    xcb_connection_t* c = connection();
    const xcb_window_t root = rootWindow();
    if (!c || root == XCB_WINDOW_NONE || type == XCB_ATOM_NONE)
        return;
    xcb_client_message_event_t event;
    std::memset(&event, 0, sizeof event);
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = type;
    for (int i = 0; i < 5; ++i)
        event.data.data32[i] = data[size_t(i)];
    // Propagate 0, to the root with SubstructureRedirect and SubstructureNotify, so the manager
    // that selected those on the root receives it; flushed at once since nothing else may send
    // soon.
    xcb_send_event(c, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(c);
}

void addEventMask(xcb_window_t window, uint32_t mask) {
    xcb_connection_t* c = connection();
    if (!c)
        return;
    xcb_get_window_attributes_reply_t* attrs =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr);
    if (!attrs)
        return; // the window is gone already
    // The mask this client has selected, which includes Qt's selection, so the new bits are added
    // to it rather than replacing it; the change is left unflushed here.
    const uint32_t have = attrs->your_event_mask;
    std::free(attrs);
    if ((have & mask) == mask)
        return;
    const uint32_t value = have | mask;
    xcb_change_window_attributes(c, window, XCB_CW_EVENT_MASK, &value);
}

} // namespace Dialmere::Desktop::X11
#endif
