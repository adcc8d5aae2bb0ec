// What assistive technology (a screen reader) finds of the clock: a window
// named "Dialmere" whose description is the time and, where the tooltip is
// on, the date; in it the caption as static text named the time shown. The
// caption's name is read when asked for, but its change is announced only
// at the minute check: a reader that followed every second would speak all
// the time.
#pragma once

class QString;
class QWidget;

namespace Dialmere::Clock {

namespace ClockAccessible {

// Makes the clock's window a window named "Dialmere" to assistive
// technology (before it is first asked for). The caption reports the text it
// shows itself, and announces nothing on its own.
void installFor(QWidget* window);

// The minute check: puts `description` on the window and announces the
// caption's name once.
void announce(QWidget* window, QWidget* caption, const QString& description);

} // namespace ClockAccessible

} // namespace Dialmere::Clock
