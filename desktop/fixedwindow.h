// Windows of one fixed size (the dialogs and the skin browser): they offer no
// maximize on any platform, and a maximize or full-screen request from the
// window system never ends the program.
//
// On X11 the flags and a fixed size say it all. Under Wayland Qt draws its own
// title bar, with a maximize box whatever the flags say, and a compositor that
// configures a maximized state insists on getting that size: a window held at
// its fixed size there breaks the protocol and the connection ends the
// program. So under Wayland the window may take any size the compositor asks
// for, and it goes straight back to its normal state and size.
#pragma once

class QSize;
class QWidget;

namespace Dialmere::Desktop {

// Clears the maximize (and minimize-to-full-screen) boxes from the flags of
// the top-level `window`, which has not been shown yet, and gives it the fixed
// size `size` as described above.
void makeFixedSize(QWidget* window, const QSize& size);

} // namespace Dialmere::Desktop
