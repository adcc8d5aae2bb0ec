// The arithmetic of snapping the clock window to the screen edges, in twips and
// single precision, free of widgets so tables can test it. Dragging it is
// core/drag.h's, shared with the about window.
#pragma once

#include <QPointF>
#include <QRect>
#include <QRectF>

namespace Dialmere::Clock {

namespace Docking {

// The window's new top-left corner after snapping, in twips. `window` is the
// window's rectangle and `screen` the rectangle of the screen it stands on,
// both in twips; `distance` is the docking distance in pixels; tppX and tppY
// the twips per pixel. An edge closer than `distance` pixels to the screen's
// edge, or beyond it, goes flush against it; at exactly `distance` it stays.
// Top wins over bottom, left over right.
QPointF dockToEdges(const QRectF& window, const QRectF& screen, int distance, float tppX,
                    float tppY);

// The same in pixels: the window's and its screen's geometry, the result the
// window's new position. What the clock window calls.
QPoint dockToEdgesPixels(const QRect& window, const QRect& screen, int distance, double tppX,
                         double tppY);

} // namespace Docking

} // namespace Dialmere::Clock
