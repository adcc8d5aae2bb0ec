#include "desktop/platformchoice.h"

#include <QtGlobal>

namespace Dialmere::Desktop {

QByteArray choosePlatform(const PlatformEnv& env) {
    if (!env.qtQpaPlatform.isEmpty())
        return {};
    if (env.waylandDisplay.isEmpty() || env.display.isEmpty())
        return {}; // one window system only: Qt finds it itself
    // Qt tries the names in turn: a DISPLAY left over from an old session
    // must not stop the clock where Wayland would do.
    return QByteArrayLiteral("xcb;wayland");
}

bool clockOnWaylandAlone(const PlatformEnv& env) {
    QByteArray platform = choosePlatform(env);
    if (platform.isEmpty())
        platform = env.qtQpaPlatform;
    if (!platform.isEmpty())
        return platform.startsWith("wayland");
    return env.display.isEmpty() && !env.waylandDisplay.isEmpty();
}

PlatformEnv platformEnvironment() {
    return {qgetenv("QT_QPA_PLATFORM"), qgetenv("WAYLAND_DISPLAY"), qgetenv("DISPLAY")};
}

void applyPlatformChoice() {
    const QByteArray choice = choosePlatform(platformEnvironment());
    if (!choice.isEmpty())
        qputenv("QT_QPA_PLATFORM", choice);
}

} // namespace Dialmere::Desktop
