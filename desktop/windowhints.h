// What Qt cannot say to an X11 window manager by itself, for windows that
// leave their showing to Qt: kept out of the taskbar and the pager, and the
// window's real place on the screen. Does nothing on other platforms.
#pragma once

#include <optional>

class QPoint;
class QWidget;

namespace Dialmere::Desktop {

// Keeps the top-level `window` out of the taskbar and the pager from its
// next showing on (its window state writes the hints before each map).
void keepOffTaskbarAndPager(QWidget* window);

// The top-left corner of the shown top-level `window` on the screen, asked of
// the window system itself (Qt's own idea can lag behind the window manager).
// Empty where that cannot be asked.
std::optional<QPoint> windowSystemPlace(QWidget* window);

} // namespace Dialmere::Desktop
