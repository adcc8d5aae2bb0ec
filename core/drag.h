// Moving a window by the pointer, in twips and single precision: the point
// pressed stays under the pointer. The clock and the about window both drag
// this way; the caller converts at the screen's factor.
#pragma once

#include <QPointF>

namespace Dialmere::Core {

struct Drag {
    bool dragging = false;
    float startLeft = 0; // the window's place when the button went down
    float startTop = 0;
    float grabX = 0; // the pointer's place on the screen then
    float grabY = 0;

    // A press at (x, y) in the pressed element's own twips, the window standing
    // at (left, top) twips. The same for the window and anything fixed in it:
    // the element's offset in the window is the same at the press and at every
    // move.
    static Drag pressAt(float left, float top, float x, float y);

    // Where the window goes for a move to (x, y) in the element's own twips
    // while the window stands at (left, top): its place at the press moved by
    // the distance the pointer has travelled since.
    QPointF to(float left, float top, float x, float y) const;
};

} // namespace Dialmere::Core
