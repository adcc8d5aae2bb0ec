// Loading a skin's pictures. A skin is a stranger's folder: a picture value may
// name a FIFO, a device, a huge file or a small file that declares a huge
// picture. The clock and the skin browser load every skin picture here, so
// both refuse the same files and show the same pixels.
#pragma once

#include <QImage>
#include <QString>

class QIODevice;

namespace Dialmere::Skins {

namespace PictureLimits {
// A file above this is refused unread (40 MiB: an uncompressed 32-bit BMP of
// the largest picture taken, with room to spare).
inline constexpr qint64 MaxFileBytes = 40 * 1024 * 1024;
// A picture whose header declares more pixels than this is refused before it
// is decoded: 8 Mi pixels are four full-HD screens or one 4K screen, far more
// than any clock face, and decode to at most 32 MiB.
inline constexpr qint64 MaxPixels = 8 * 1024 * 1024;
// Nor may either side exceed this (an X11 window cannot be larger).
inline constexpr int MaxSide = 16384;
// A JPEG is decoded once per scan, and a progressive file may repeat scans
// without end: 30,000 scans in half a megabyte take many seconds. Encoders
// write one scan, or about ten for a progressive picture; 100 leaves room.
inline constexpr int MaxJpegScans = 100;
} // namespace PictureLimits

enum class PictureError {
    None,
    Missing,        // no such file, or it cannot be opened
    NotRegularFile, // a folder, FIFO, device or socket (after following links)
    FileTooLarge,   // above PictureLimits::MaxFileBytes
    TooManyPixels,  // declares more than the pixel or side bound
    NotAPicture,    // no picture format we read, no declared size, or broken data
    TooManyScans,   // a JPEG of more than PictureLimits::MaxJpegScans scans
    OutsideFolder,  // a skin's picture value leads out of the skin's folder
};

struct PictureLoad {
    QImage picture; // null unless error is None
    PictureError error = PictureError::None;
    bool ok() const { return error == PictureError::None; }
};

// Loads the picture file at `path`: follows links, opens only a regular file
// of at most MaxFileBytes, reads its header and refuses a picture above the
// pixel bounds (or a JPEG above the scan bound) before decoding it, and
// decodes the rest. Formats: BMP, PNG,
// GIF, JPEG, ICO, PBM/PGM/PPM (and TIFF, WebP where Qt has them); never a
// vector format, which may name further files. Never blocks on a special file.
//
// The picture comes back with hard edges (see hardEdges): in Format_RGB32
// when it has no alpha channel, else in Format_ARGB32_Premultiplied with only
// fully opaque and fully transparent pixels.
// With `Edges::Soft` the picture comes back with its alpha as the file has it
// (any format), for a window that a compositor blends.
enum class Edges { Hard, Soft };
PictureLoad loadPicture(const QString& path, Edges edges = Edges::Hard);

// The decoding part of loadPicture for an open device (tests and fuzzing give
// bytes in memory): format, bounds, decoding and hard edges.
PictureLoad decodePicture(QIODevice* device, Edges edges = Edges::Hard);

// The number of scans (start-of-scan markers) in the JPEG `bytes`, counted
// from its markers without decoding; stops counting above `limit`.
int countJpegScans(const QByteArray& bytes, int limit);

// Without a compositor a pixel of a shaped window is either in or out. Pixels
// below half alpha become fully transparent; the rest become fully opaque in
// their own (unpremultiplied) colour, never blended with anything. A picture
// without an alpha channel comes back as Format_RGB32, others as
// Format_ARGB32_Premultiplied (which paints without conversion).
QImage hardEdges(QImage picture);

// With a compositor every pixel keeps its own alpha; only the pixels whose
// (unpremultiplied) RGB is `transparent` (0xRRGGBB; alpha ignored) become
// fully transparent, so no key colour is ever drawn. Comes back as
// Format_ARGB32_Premultiplied; a null picture stays null.
QImage translucentFace(QImage picture, QRgb transparent);

// Why a picture was refused, as the end of a sentence about the file: "it
// does not exist or cannot be opened", "it is not a regular file", ...
QString pictureErrorText(PictureError error);

} // namespace Dialmere::Skins
