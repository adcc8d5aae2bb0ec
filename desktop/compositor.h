// What the window system does with a window's alpha and shape. With a
// compositing manager a window may be translucent: its pixels are blended
// with what lies behind it, so a skin's soft edges and shadows show as drawn.
// Without one a pixel is either in the window's shape or out of it.
#pragma once

namespace Dialmere::Desktop {

// Whether this program runs as a Wayland client (Qt's "wayland" platforms):
// the compositor places the windows, keeps none above others on request, and
// takes a window's mask for its input region only.
bool windowSystemIsWayland();

// Whether a compositing manager blends windows now: always on Wayland; on
// X11 when some client owns the selection _NET_WM_CM_S<screen>; never on
// other platforms (offscreen, minimal).
bool compositorRunning();

} // namespace Dialmere::Desktop
