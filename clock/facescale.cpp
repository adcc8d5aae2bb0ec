/*
 * ScaleWatch reports when the window moves to another screen or its screen's ratio changes.
 * frmMain::followScale rescales both face images to the window's device pixel ratio and redraws
 * the face that is shown.
 */
#include "clock/facescale.h"

#include "clock/frmmain.h"

#include <QEvent>
#include <QWidget>

namespace Dialmere::Clock {

ScaleWatch::ScaleWatch(QWidget* window, std::function<void()> changed)
    : QObject(window), m_window(window), m_changed(std::move(changed)) {
    window->installEventFilter(this);
}

bool ScaleWatch::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_window) {
        switch (event->type()) {
        case QEvent::ScreenChangeInternal:
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
        case QEvent::DevicePixelRatioChange:
#endif
            m_changed();
            break;
        default:
            break;
        }
    }
    // The event always goes on to the window; the watch only observes it.
    return QObject::eventFilter(watched, event);
}

double frmMain::pictureScale() const {
    return devicePixelRatioF();
}

void frmMain::followScale() {
    // A load in progress reads the pictures for the screen it finds.
    if (m_quitting || skin()->isLoading() || m_face.isNull())
        return;
    const double ratio = pictureScale();
    // Equal ratios return early, so a move between screens of the same scale redraws nothing.
    if (qFuzzyCompare(m_face.devicePixelRatio(), ratio))
        return;
    imgShow->followScale(ratio, nullptr);
    // imgShow is rescaled first and then passed to imgHide's call.
    imgHide->followScale(ratio, imgShow);
    showFace(m_faceHidden, m_faceKey);
}

} // namespace Dialmere::Clock
