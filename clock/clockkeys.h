// What a key pressed on the focused clock does, apart from the window: the
// keys of the key signals keep their meaning, the menu key and Shift+F10 open
// the popup menu, the arrow keys move the clock (Ctrl: ten times as far), and
// Enter or Space switch the faces as a double-click does.
#pragma once

#include <QPoint>
#include <Qt>

namespace Dialmere::Clock {

namespace ClockKeys {

struct Action {
    enum Kind { None, Signal, Menu, Move, ToggleFaces };
    Kind kind = None;
    int keyCode = 0; // Signal: 113, 116 or 121
    QPoint by;       // Move: pixels
    bool operator==(const Action& o) const {
        return kind == o.kind && keyCode == o.keyCode && by == o.by;
    }
};

// Pixels an arrow key moves the clock, without and with Ctrl.
inline constexpr int Step = 1;
inline constexpr int CtrlStep = 10;

Action actionFor(int key, Qt::KeyboardModifiers modifiers);

} // namespace ClockKeys

} // namespace Dialmere::Clock
