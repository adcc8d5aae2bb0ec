// What Qt cannot say to an X11 window manager by itself: keep our windows out of
// the taskbar and the pager, and keep a window above others without Qt
// recreating it. Does nothing on other platforms.
#pragma once

#include <optional>

class QPoint;
class QWidget;

namespace Dialmere::Desktop {

// Sets _NET_WM_STATE_SKIP_TASKBAR and _NET_WM_STATE_SKIP_PAGER, and
// _NET_WM_STATE_ABOVE exactly when `above`, on the top-level `window` that is
// about to be mapped (its show event). The window manager drops the property
// whenever the window is hidden, so this is done before every showing.
void keepOffTaskbarAndPager(QWidget* window, bool above = false);

// Whether keepAbove() works here: an X11 window manager that takes
// _NET_WM_STATE requests.
bool canKeepAboveByHand();
// Puts the shown top-level `window` into or out of the window manager's above
// layer with a _NET_WM_STATE request. Qt's own way, a change of
// Qt::WindowStaysOnTopHint, makes Qt replace the native window at its next
// showing, and the new one lacks the states set by hand.
void keepAbove(QWidget* window, bool above);

// The top-left corner of the shown top-level `window` on the screen, asked of
// the window system itself (Qt's own idea can lag behind the window manager).
// Empty where that cannot be asked.
std::optional<QPoint> windowSystemPlace(QWidget* window);

} // namespace Dialmere::Desktop
