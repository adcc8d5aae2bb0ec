#include "clock/placement.h"

#include "core/conversions.h"
#include "desktop/windowhints.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <QtGlobal>
#include <limits>

namespace Dialmere::Clock {

namespace {
// Squared distance from point p to the rectangle r (0 inside).
qint64 distance2(const QPoint& p, const QRect& r) {
    const qint64 dx = p.x() < r.left()    ? r.left() - p.x()
                      : p.x() > r.right() ? p.x() - r.right()
                                          : 0;
    const qint64 dy = p.y() < r.top()      ? r.top() - p.y()
                      : p.y() > r.bottom() ? p.y() - r.bottom()
                                           : 0;
    return dx * dx + dy * dy;
}
} // namespace

QPoint placeOnScreens(const QRect& window, const QList<QRect>& screens) {
    if (screens.isEmpty())
        return window.topLeft();
    const int needW = qMin(MinVisible, qMax(1, window.width()));
    const int needH = qMin(MinVisible, qMax(1, window.height()));
    for (const QRect& s : screens) {
        const QRect seen = s.intersected(window);
        if (seen.width() >= needW && seen.height() >= needH)
            return window.topLeft();
    }
    const QPoint centre = window.center();
    const QRect* nearest = &screens.first();
    qint64 best = std::numeric_limits<qint64>::max();
    for (const QRect& s : screens) {
        const qint64 d = distance2(centre, s);
        if (d < best) {
            best = d;
            nearest = &s;
        }
    }
    return keepWithin(window, *nearest);
}

QPoint keepWithin(const QRect& frame, const QRect& area) {
    const int x = qMax(area.left(), qMin(frame.left(), area.right() + 1 - frame.width()));
    const int y = qMax(area.top(), qMin(frame.top(), area.bottom() + 1 - frame.height()));
    return {x, y};
}

QPoint dialogPlace(const QSize& size, const QMargins& margins, const std::optional<QRect>& clock,
                   const QRect& area) {
    QRect frame(QPoint(), size.grownBy(margins));
    frame.moveCenter(clock && area.contains(clock->center()) ? clock->center() : area.center());
    const QRect room = area.adjusted(0, 0, -margins.left(), -margins.top());
    frame.moveTopLeft(keepWithin(frame, room));
    return frame.topLeft() + QPoint(margins.left(), margins.top());
}

namespace {
// The frame the window manager gave `window`, once it is known.
std::optional<QMargins> knownFrame(const QWidget* window) {
    const QRect frame = window->frameGeometry(), client = window->geometry();
    if (frame == client)
        return std::nullopt;
    return QMargins(client.left() - frame.left(), client.top() - frame.top(),
                    frame.right() - client.right(), frame.bottom() - client.bottom());
}
} // namespace

DialogPlacer::DialogPlacer(QWidget* clock) : QObject(clock), m_clock(clock) {
    qApp->installEventFilter(this);
}

bool DialogPlacer::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::Show:
        // Qt centres a dialog in the dialog's own show event, which comes
        // after this filter, by the frame of whatever framed window of ours it
        // finds shown; were both to place it, the last move would win by
        // chance. Marked as placed, the dialog is placed here alone.
        if (auto* dialog = qobject_cast<QDialog*>(watched); dialog && !event->spontaneous())
            dialog->setAttribute(Qt::WA_Moved);
        // The native window's show comes after the widget's own show event,
        // where a dialog takes its size and Qt's idea of its place, and just
        // before the window is mapped.
        if (auto* window = qobject_cast<QWindow*>(watched)) {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (w->windowHandle() == window) {
                    place(w);
                    break;
                }
            }
        }
        break;
    case QEvent::WindowActivate:
        // Active, so mapped and framed: the frame is known now.
        if (auto* w = qobject_cast<QWidget*>(watched); w && w->isWindow() && w != m_clock) {
            if (const auto frame = knownFrame(w))
                m_frame = *frame;
        }
        break;
    default:
        break;
    }
    return false;
}

void DialogPlacer::place(QWidget* window) {
    // A window the window manager leaves alone places itself: the tray icon,
    // which the tray's panel takes in, would be moved out of the panel's
    // sight by a place meant for the screen.
    if (window == m_clock || (window->windowFlags() & Qt::BypassWindowManagerHint))
        return;
    switch (window->windowType()) {
    case Qt::Window:
    case Qt::Dialog:
    case Qt::Sheet:
    case Qt::Tool:
        break;
    default: // menus and tooltips are kept on screen by Qt
        return;
    }
    const bool shown = m_clock->isVisible();
    QPoint clockPlace = m_clock->pos();
    if (shown) {
        if (const auto place = Desktop::windowSystemPlace(m_clock))
            clockPlace = *place;
    }
    const QRect clock(clockPlace, m_clock->size());
    QScreen* screen = QGuiApplication::screenAt(clock.center());
    if (!screen)
        screen = m_clock->screen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // A window shown before knows its own frame.
    QMargins margins = knownFrame(window).value_or(m_frame);
    if (window->windowFlags() & Qt::FramelessWindowHint)
        margins = QMargins();
    // Hidden (a skin load asking for a file), the clock is no landmark.
    const QPoint to = dialogPlace(window->size(), margins,
                                  shown ? std::optional<QRect>(clock) : std::nullopt, area);
    if (to != window->geometry().topLeft())
        window->setGeometry(QRect(to, window->size()));
}

qint32 placeTwips(const QString& text, qint32 fallback) {
    const std::optional<double> v = Core::Conv::parseDecimal(text);
    if (!v)
        return fallback;
    const double r = Core::Conv::roundHalfEven(*v);
    return qint32(qBound(double(std::numeric_limits<qint32>::min()), r,
                         double(std::numeric_limits<qint32>::max())));
}

} // namespace Dialmere::Clock
