// What the clock could not store when it ended. The end never waits for a
// person (a logout must not hang on a box): the user is told on the error
// output at once, in a box that does not hold the end up when Quit was chosen
// from the menu, and in a box at the next start, since at a logout nobody
// sees either of the others.
#pragma once

#include <QString>

class QWidget;

namespace Dialmere::Clock {

namespace EndReport {

// What was left unstored at the end.
struct Unstored {
    bool modules = false; // the module list
    bool place = false;   // the window's place and Always on top
    bool any() const { return modules || place; }
};

// The message for `what`, naming the store's file; empty when nothing is
// missing.
QString text(Unstored what);

// Tells of `what` on the error output and keeps the text for the next start
// (a small file in the user's cache folder). With `personThere` (Quit from
// the menu) it also opens a box that is not modal and returns it; the caller
// ends once the box is closed or after LingerMs, whichever comes first.
// Returns null when no box was opened.
QWidget* report(Unstored what, bool personThere);
inline constexpr int LingerMs = 60000;

// The text kept by report() at an earlier end, once: the note is removed.
// Empty when there is none.
QString takeEarlierNote();

// Where the note is kept.
QString notePath();

} // namespace EndReport

} // namespace Dialmere::Clock
