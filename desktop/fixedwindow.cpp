#include "desktop/fixedwindow.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace Dialmere::Desktop {

namespace {

bool onWayland() {
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

// Hands a maximized or full-screen state back as soon as the window has it.
class NormalStateKeeper : public QObject {
public:
    explicit NormalStateKeeper(QWidget* window) : QObject(window), m_window(window) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_window && event->type() == QEvent::WindowStateChange &&
            (m_window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))) {
            // After the state change has been delivered and acknowledged, not
            // inside it.
            QTimer::singleShot(0, this, [this] {
                if (m_window)
                    m_window->setWindowState(m_window->windowState() &
                                             ~(Qt::WindowMaximized | Qt::WindowFullScreen));
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QWidget> m_window;
};

} // namespace

void makeFixedSize(QWidget* window, const QSize& size) {
    window->setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    window->setWindowFlag(Qt::WindowFullscreenButtonHint, false);
    if (!onWayland()) {
        window->setFixedSize(size);
        return;
    }
    // No upper bound, so a maximized configure can be obeyed; the size the
    // window has in its normal state is still `size`.
    window->setMinimumSize(size);
    window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    window->resize(size);
    window->installEventFilter(new NormalStateKeeper(window));
}

} // namespace Dialmere::Desktop
