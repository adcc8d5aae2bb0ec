/*
 * Records a pointer press and turns each later move into the window's new place.
 */
#include "core/drag.h"

namespace Dialmere::Core {

Drag Drag::pressAt(float left, float top, float x, float y) {
    Drag d;
    d.dragging = true;
    d.startLeft = left;
    d.startTop = top;
    d.grabX = x + left;
    d.grabY = y + top;
    return d;
}

QPointF Drag::to(float left, float top, float x, float y) const {
    // Window at 100, pressed at x 10: grabX is 110; a move to x 30 with the window still at 100
    // gives 100 + 130 - 110 = 120.
    const float newLeft = startLeft + (x + left) - grabX;
    const float newTop = startTop + (y + top) - grabY;
    return QPointF(newLeft, newTop);
}

} // namespace Dialmere::Core
