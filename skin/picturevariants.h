// Pictures for each screen scale. Beside face.png a skin may carry
// face@2x.png, face@1.5x.png, face@3x.png, ...: the same picture drawn for a
// screen of that many device pixels per logical pixel. The lookup is by file
// name alone, so it serves every skin format.
#pragma once

#include "skin/picture.h"

#include <QImage>
#include <QList>
#include <QRegion>
#include <QSize>
#include <QString>
#include <optional>

namespace Dialmere::Skins {

struct PictureVariant {
    QString path;
    double factor = 1.0; // device pixels per logical pixel; 1 for the file named
};

// The factor `fileName` carries as a variant of `baseName` (both bare file
// names): "face@2x.png" of "face.png" is 2, "face@1.5x.png" 1.5. Letter case
// is ignored, as skin picture names are looked up. None for any other name,
// and for factors that are not a plain decimal number above 1 and at most 8.
std::optional<double> variantFactor(const QString& fileName, const QString& baseName);

// The variants of the picture at `basePath` found in its folder, the picture
// itself first (factor 1), then by rising factor. Only what a name says: the
// files are neither opened nor checked here.
QList<PictureVariant> pictureVariants(const QString& basePath);

// Which of `factors` a screen of `devicePixelRatio` gets: the nearest at or
// above it, else the largest. -1 for an empty list.
int chooseVariant(const QList<double>& factors, double devicePixelRatio);

// Loads the picture at `basePath` for a screen of `devicePixelRatio`: the
// chosen variant through loadPicture (the same bounds, which count the file's
// own, device, pixels), with its device pixel ratio set to the variant's
// factor, so it keeps the logical size of the picture named. A variant that
// cannot be loaded gives way to the next smaller one, down to the picture
// named, whose error is the one reported. Without variants this is
// loadPicture().
PictureLoad loadPictureForScale(const QString& basePath, double devicePixelRatio,
                                Edges edges = Edges::Hard);

// The picture as a window of `devicePixelRatio` draws it: scaled to
// round(logical size x ratio) device pixels unless it already has them, its
// device pixel ratio set to `devicePixelRatio`. `cutKey` (0xRRGGBB, or
// none) is the colour cut from the window: it is made transparent before a
// smooth scaling so it never blends into the edge. A hard-edged picture
// (hardEdges) stays hard-edged. Larger pictures are scaled down smoothly,
// smaller ones up pixel by pixel, as Qt would draw them.
QImage pictureForDevice(const QImage& picture, double devicePixelRatio, std::optional<QRgb> cutKey,
                        bool hard);

// `picture` with the pixels of `key` (0xRRGGBB) made fully clear, in hard
// edges, its device pixel ratio kept: a picture that shows its cut itself,
// where a shape in logical pixels cannot follow it exactly.
QImage withKeyCut(const QImage& picture, QRgb key);

// The logical pixels, at `ratio` device pixels each, that any pixel of the
// region `device` touches.
QRegion logicalCover(const QRegion& device, double ratio);

// The device size a picture of logical size `logical` takes at `ratio`.
QSize deviceSize(const QSizeF& logical, double ratio);

} // namespace Dialmere::Skins
