/*
 * Maps a key and its modifiers to one clock action, tested in a fixed order: Shift+F10, then
 * key-signal keys, then the plain menu key, Enter and Space, then arrows alone or with Ctrl.
 * Anything else gives None.
 */
#include "clock/clockkeys.h"

#include "app/keysignal.h"

namespace Dialmere::Clock {

namespace ClockKeys {

Action actionFor(int key, Qt::KeyboardModifiers modifiers) {
    // The keypad's flag says where a key is, not what it means.
    const Qt::KeyboardModifiers mods = modifiers & ~Qt::KeypadModifier;
    if (key == Qt::Key_F10 && mods == Qt::ShiftModifier)
        return {Action::Menu, 0, {}};
    // Tested before the remaining keys and whatever the modifiers. Shift+F10 is checked first, so
    // it opens the menu even if F10 is a signal key.
    if (const int code = App::KeySignal::keyCodeFromQt(key))
        return {Action::Signal, code, {}};
    if (key == Qt::Key_Menu && mods == Qt::NoModifier)
        return {Action::Menu, 0, {}};
    if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) &&
        mods == Qt::NoModifier)
        return {Action::ToggleFaces, 0, {}};
    if (mods == Qt::NoModifier || mods == Qt::ControlModifier) {
        // Example: Ctrl+Left gives a move of (-10, 0), and plain Left gives (-1, 0).
        const int step = mods == Qt::ControlModifier ? CtrlStep : Step;
        switch (key) {
        case Qt::Key_Left:
            return {Action::Move, 0, {-step, 0}};
        case Qt::Key_Right:
            return {Action::Move, 0, {step, 0}};
        case Qt::Key_Up:
            return {Action::Move, 0, {0, -step}};
        case Qt::Key_Down:
            return {Action::Move, 0, {0, step}};
        default:
            break;
        }
    }
    return {};
}

} // namespace ClockKeys

} // namespace Dialmere::Clock
