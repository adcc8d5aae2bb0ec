/*
 * Sets the skip-taskbar wish through the window's WindowState, and, when built with xcb, asks the
 * X server where a window's origin lies on the root window.
 */
#include "desktop/windowhints.h"

#include "desktop/windowstate.h"
#include "desktop/x11.h"

#include <QPoint>
#include <QWidget>
#include <QWindow>
#include <cstdlib>

namespace Dialmere::Desktop {

void keepOffTaskbarAndPager(QWidget* window) {
    if (window)
        WindowState::of(window)->setSkipTaskbar(true);
}

std::optional<QPoint> windowSystemPlace(QWidget* window) {
#ifdef DIALMERE_HAVE_XCB
    xcb_connection_t* c = X11::connection();
    const xcb_window_t root = X11::rootWindow();
    // A window without a native handle gives nothing, since winId() would create one.
    if (!c || root == XCB_WINDOW_NONE || !window || !window->windowHandle())
        return std::nullopt;
    const xcb_translate_coordinates_cookie_t cookie =
        xcb_translate_coordinates(c, xcb_window_t(window->winId()), root, 0, 0);
    xcb_translate_coordinates_reply_t* reply = xcb_translate_coordinates_reply(c, cookie, nullptr);
    if (!reply)
        return std::nullopt;
    // X11 pixels to Qt's logical pixels.
    const qreal ratio = window->windowHandle()->devicePixelRatio();
    // At a ratio of 1.5, a device place of (301, 150) becomes (201, 100) after rounding.
    const QPoint place(qRound(reply->dst_x / ratio), qRound(reply->dst_y / ratio));
    std::free(reply);
    return place;
#else
    Q_UNUSED(window);
    return std::nullopt;
#endif
}

} // namespace Dialmere::Desktop
