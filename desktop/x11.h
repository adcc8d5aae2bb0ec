// The one way into the X server for the desktop layer: Qt's own connection,
// atoms by name (interned once), the root window of our screen and client
// messages to the window manager. Only files of this layer include it.
#pragma once

#ifdef DIALMERE_HAVE_XCB
#include <QByteArray>
#include <QList>
#include <array>
#include <xcb/xcb.h>

namespace Dialmere::Desktop::X11 {

// Qt's connection, or null off X11.
xcb_connection_t* connection();

// The atom named `name`, interned once per connection; XCB_ATOM_NONE when
// the server gives none.
xcb_atom_t atom(const QByteArray& name);

// The screen the display names (":0.1" is screen 1).
int screenNumber();
xcb_window_t rootWindow();

// Whether a window manager that speaks EWMH runs: the root window names its
// check window.
bool windowManagerRunning();

// Sends the client message `type` about `window` to the root window, where
// the window manager takes it (the way EWMH asks a manager for something).
void sendToManager(xcb_window_t window, xcb_atom_t type, const std::array<uint32_t, 5>& data);

// A property of 32-bit values (atoms, cardinals); empty when not there.
QList<uint32_t> property32(xcb_window_t window, xcb_atom_t property, xcb_atom_t type);

// Adds `mask` to what this client hears of `window`, keeping what Qt asked for.
void addEventMask(xcb_window_t window, uint32_t mask);

} // namespace Dialmere::Desktop::X11
#endif
