// A top-level window's outline, set in the window's device pixels.
//
// Qt's QWidget::setMask takes logical pixels and scales the region one
// rectangle at a time, rounding the place and the size of each on its own: at
// a fractional scale (1.25, 1.5, 1.75) neighbouring bands can end up a device
// pixel apart, leaving a see-through, click-through line across the face. Qt
// also sends the whole region in one request, and a picture of millions of
// rectangles (a fine checkerboard) is more than the X server accepts: the
// connection breaks and the program with it. This setter does neither.
#pragma once

#include <QRegion>

class QWidget;

namespace Dialmere::Desktop {

// The most rectangles a window's shape is given. An X server takes a shape
// of two million rectangles (a fine checkerboard) in pieces, but then spends
// minutes sorting it each time it maps the window, and nothing on the
// screen answers meanwhile; thirty thousand cost it well under a second.
// This is what one request without BIG-REQUESTS carries.
inline constexpr int MaxShapeRectangles = 32765;

// `shape` itself when it has at most MaxShapeRectangles rectangles; else the
// shape in squares of 2, 4, 8, ... pixels (a square is in where any of its
// pixels is), the smallest squares that bring it within the bound, cut to
// the shape's bounding rectangle.
QRegion boundedShape(const QRegion& shape);

// Cuts top-level `window` to `deviceShape`, given in the device pixels of
// the window's native surface (origin at its top-left corner). An empty
// region takes the cut away (the whole window shows). A shape of more than
// MaxShapeRectangles rectangles is made coarser first (see boundedShape), and
// says so on the error output. On X11 the shape goes to the X Shape
// extension in requests of a size every server takes; it is set again
// whenever Qt makes the native window anew. Elsewhere the region is scaled to logical
// pixels and set as Qt's mask.
void setWindowShape(QWidget* window, const QRegion& deviceShape);

// The shape last set on `window` (device pixels); empty when none.
QRegion windowShape(const QWidget* window);

// How many rectangles one shape request carries at most, for a server whose
// largest request is `maxRequestWords` four-byte words: never more than a
// request without BIG-REQUESTS carries. At least one.
int shapeBatchRectangles(quint32 maxRequestWords);

} // namespace Dialmere::Desktop
