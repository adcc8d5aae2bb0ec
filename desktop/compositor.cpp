#include "desktop/compositor.h"

#include <QGuiApplication>

#ifdef DIALMERE_HAVE_XCB
#include <QByteArray>
#include <cstdlib>
#include <xcb/xcb.h>

namespace Dialmere::Desktop {
#endif

bool windowSystemIsWayland() {
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

#ifdef DIALMERE_HAVE_XCB
namespace {

// The screen number of DISPLAY (":0.1" is screen 1), the screen Qt opened.
int x11ScreenNumber() {
    const QByteArray display = qgetenv("DISPLAY");
    const int colon = display.lastIndexOf(':');
    const int dot = display.indexOf('.', colon < 0 ? 0 : colon);
    return dot < 0 ? 0 : display.mid(dot + 1).toInt();
}

bool x11SelectionOwned(xcb_connection_t* c, const QByteArray& name) {
    const xcb_intern_atom_cookie_t ac = xcb_intern_atom(c, 1, uint16_t(name.size()), name.data());
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(c, ac, nullptr);
    // Asked with only_if_exists: no such atom means no owner ever.
    const xcb_atom_t a = atom ? atom->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(atom);
    if (a == XCB_ATOM_NONE)
        return false;
    const xcb_get_selection_owner_cookie_t oc = xcb_get_selection_owner(c, a);
    xcb_get_selection_owner_reply_t* owner = xcb_get_selection_owner_reply(c, oc, nullptr);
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
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (xcb_connection_t* c = x11 ? x11->connection() : nullptr)
        return x11SelectionOwned(c, "_NET_WM_CM_S" + QByteArray::number(x11ScreenNumber()));
#endif
    return false;
}

} // namespace Dialmere::Desktop
