/*
 * Wraps the clock's drag arithmetic so that only a left press starts a drag, and a move yields
 * nothing otherwise.
 */
#include "about/aboutdrag.h"

namespace Dialmere::About {

void AboutDrag::press(Qt::MouseButton button, float left, float top, float x, float y) {
    // Assigning the whole base object restarts the drag from this press.
    if (button == Qt::LeftButton)
        static_cast<Core::Drag&>(*this) = Core::Drag::pressAt(left, top, x, y);
}

std::optional<QPointF> AboutDrag::move(float left, float top, float x, float y) const {
    if (!dragging)
        return std::nullopt;
    return to(left, top, x, y);
}

} // namespace Dialmere::About
