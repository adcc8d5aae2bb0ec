// The format of a picture file, told from its first bytes. Naming it to the
// image reader keeps Qt from loading every image plugin on the machine (and
// the libraries they link) to ask each whether it knows the file.
#pragma once

#include <QByteArray>

namespace Dialmere::Skins {

// The reader's name of the raster format whose signature `head` (the file's
// first 12 bytes or more) starts with: "png", "bmp", "gif", "jpeg", "ico",
// "pbm", "pgm", "ppm", "tiff" or "webp"; empty for anything else.
QByteArray pictureFormat(const QByteArray& head);

} // namespace Dialmere::Skins
