// What the window system does with a window's alpha and shape. With a
// compositing manager a window may be translucent: its pixels are blended
// with what lies behind it, so a skin's soft edges and shadows show as drawn.
// Without one a pixel is either in the window's shape or out of it.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>

namespace Dialmere::Desktop {

// Whether this program runs as a Wayland client (Qt's "wayland" platforms):
// the compositor places the windows, keeps none above others on request, and
// takes a window's mask for its input region only.
bool windowSystemIsWayland();

// Whether a compositing manager blends windows now: always on Wayland; on
// X11 when some client owns the selection _NET_WM_CM_S<screen>; never on
// other platforms (offscreen, minimal).
bool compositorRunning();

// Tells at once when a compositing manager starts or stops on X11: the X
// server reports every change of the selection's owner (XFixes). Elsewhere
// it never fires.
class CompositorWatch : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    explicit CompositorWatch(QObject* parent = nullptr);
    ~CompositorWatch() override;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

signals:
    void changed(bool running);

private:
    quint32 m_selection = 0;
    int m_firstEvent = -1; // the XFixes extension's first event, -1 without it
    bool m_running = false;
};

} // namespace Dialmere::Desktop
