// Which of Qt's window system platforms the clock asks for. Wayland does not
// let a client place its windows, keep them above others or cut them to a
// shape, so where an X server is there as well (XWayland) the clock runs on
// it; where Wayland alone is there the clock runs there as well as it can.
#pragma once

#include <QByteArray>

namespace Dialmere::Desktop {

struct PlatformEnv {
    QByteArray qtQpaPlatform;  // QT_QPA_PLATFORM: the user's own choice
    QByteArray waylandDisplay; // WAYLAND_DISPLAY
    QByteArray display;        // DISPLAY
};

// The platform to ask Qt for, or empty to leave Qt's own choice alone: X11
// first, falling back to Wayland should the X server not answer, when both
// are there and the user chose nothing. An empty variable counts as unset.
QByteArray choosePlatform(const PlatformEnv& env);

// Whether a clock started with `env` runs on Wayland alone (it cannot place
// its window, dock it or keep it on top): its platform, chosen or Qt's own,
// is Wayland.
bool clockOnWaylandAlone(const PlatformEnv& env);

// This process's environment.
PlatformEnv platformEnvironment();

// Applies choosePlatform() to this process's QT_QPA_PLATFORM (which the
// programs it starts inherit). Call before the application object exists.
void applyPlatformChoice();

} // namespace Dialmere::Desktop
