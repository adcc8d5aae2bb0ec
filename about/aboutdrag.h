// Moving the about window by its background: only the left button drags, and
// a move says nothing while no drag is under way. The arithmetic is the
// clock's (core/drag.h). Positions are in twips, as the window keeps them; the
// caller converts at the screen's factor.
#pragma once

#include "core/drag.h"

#include <QPointF>
#include <Qt>
#include <optional>

namespace Dialmere::About {

struct AboutDrag : Core::Drag {
    // A button went down at (x, y) inside the window whose top-left corner is
    // at (left, top). Only the left button starts a drag.
    void press(Qt::MouseButton button, float left, float top, float x, float y);
    // The pointer moved to (x, y) inside the window now at (left, top). Where
    // the window goes; nothing while no drag is under way.
    std::optional<QPointF> move(float left, float top, float x, float y) const;
    // Any button went up.
    void release() { dragging = false; }
};

} // namespace Dialmere::About
