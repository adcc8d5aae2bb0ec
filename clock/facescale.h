// The clock window on screens of different scales: a watch that tells when
// the window has come onto a screen of another device pixel ratio.
#pragma once

#include <QObject>
#include <functional>

class QWidget;

namespace Dialmere::Clock {

// Watches top-level `window` (it becomes the watch's parent) and calls
// `changed` whenever Qt moves the window to another screen or the ratio of
// its screen changes; the callee compares the ratio with the one it drew for.
class ScaleWatch : public QObject {
public:
    ScaleWatch(QWidget* window, std::function<void()> changed);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_window;
    std::function<void()> m_changed;
};

} // namespace Dialmere::Clock
