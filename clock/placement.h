// Where the clock window goes at start-up: its stored place, unless that is
// off every screen (a removed monitor, a smaller desktop), in which case it is
// moved onto the nearest screen. A clock the user cannot see is lost.
#pragma once

#include <QList>
#include <QMargins>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QString>
#include <optional>

class QWidget;

namespace Dialmere::Clock {

// The top-left corner for `window` among `screens` (their geometries, in
// logical pixels). The window stays where it is when a part of it at least
// `MinVisible` pixels wide and high (or all of it, when smaller) lies on one
// screen; otherwise it is moved to lie wholly on the screen nearest to it (its
// top-left corner on that screen when it is larger than the screen).
// Without screens the window stays.
QPoint placeOnScreens(const QRect& window, const QList<QRect>& screens);

inline constexpr int MinVisible = 32;

// A stored LeftStart or TopStart, in twips: the clock writes its place as a
// number text, which on a wide or multi-monitor desktop lies well beyond the
// 16-bit range (37500 twips is 2500 pixels). Rounded half to even and kept
// within 32 bits; `fallback` for a text that is not a number.
qint32 placeTwips(const QString& text, qint32 fallback);

// The top-left corner that puts `frame` wholly inside `area`, moving it as
// little as possible; a frame larger than the area gets the area's corner.
QPoint keepWithin(const QRect& frame, const QRect& area);

// Where a window of the clock program opens: the top-left corner of a window
// of `size`, in a frame of `margins`, centred on the shown `clock` when its
// centre lies in `area` (the clock's screen without panels), else on the
// area. Window managers read a window's place either as its own corner (the
// static gravity Qt asks for) or as its frame's: the frame lies wholly inside
// the area either way.
QPoint dialogPlace(const QSize& size, const QMargins& margins, const std::optional<QRect>& clock,
                   const QRect& area);

// Keeps every window the clock program opens (dialogs, message boxes, the
// Modules window, the file dialog) wholly on the screen that holds the clock,
// frame and title bar included. Qt centres a dialog on where it believes its
// parent stands, which lags behind the window manager just after the clock
// was shown, and clamps to the screen without the frame it does not know yet.
// Installed on the application; watches the windows' native showing.
class DialogPlacer : public QObject {
public:
    explicit DialogPlacer(QWidget* clock);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place(QWidget* window);

    QWidget* m_clock;
    // The window manager's frame, learnt from the first framed window; until
    // then a guess on the large side, so a title bar is never cut off.
    QMargins m_frame{10, 40, 10, 10};
};

} // namespace Dialmere::Clock
