// Key signals: a module that stored new values tells the running clock to pick
// them up by sending it one function key (F2 skin, F5 settings, F10 quit).
//
// Transport: a Unix-domain stream socket "Dialmere" in the user's runtime
// folder, which must be private to the user (a directory of the user's own,
// mode 0700), so only the same user can reach the clock (the clock also
// refuses a peer of another user). A sender connects and writes the key code
// as one line ("113\n"); the clock brings its window to the front, runs its
// key-down handler and answers "ok\n" (any other line gets "no\n"). One key per
// connection. A clock started while another runs sends "front\n" instead: the
// running clock comes to the front and the new one ends.
#pragma once

#include <QString>

namespace Dialmere::App {

namespace KeySignal {

enum Key { F2 = 113, F5 = 116, F10 = 121 };

// Whether `keyCode` is one of the three keys above.
bool isSignalKey(int keyCode);

// The key code a key-down handler gets for a Qt key: F1..F24 become 112..135,
// every other key 0. The one place where Qt's key names meet our codes.
int keyCodeFromQt(int qtKey);

// Full name (path) of the clock's socket for this user: <runtime folder>/Dialmere.
// The runtime folder is QStandardPaths::RuntimeLocation when it is private;
// otherwise a private folder "dialmere-<uid>" in the temporary folder, created
// with mode 0700. Empty when no private folder can be had (then nothing is
// sent and nothing listens).
QString serverName();

// The request line of a clock that was started while this one runs.
inline constexpr char FrontRequest[] = "front";

// Sends one key to the running clock. With `wait`, returns only once the clock
// has answered that it took the key, or after `timeoutMs`. Returns whether the
// clock took the key (without `wait`: whether it was handed over). No clock
// listening is not an error the user sees: the values are already stored, so
// this returns false at once and says nothing. While it waits, paint and timer
// events of the caller keep running; user input waits until it returns.
bool send(int keyCode, bool wait, int timeoutMs = 3000);

// Asks the running clock to come to the front (shown again if the menu's
// Minimize hid it). Waits for its answer at most `timeoutMs`; returns whether
// it came.
bool bringToFront(int timeoutMs = 3000);

} // namespace KeySignal

} // namespace Dialmere::App
