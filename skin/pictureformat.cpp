/*
 * Tells a raster format from a file's first bytes by testing fixed signatures in turn; the first
 * match gives the image reader's format name, and no match gives an empty array.
 */
#include "skin/pictureformat.h"

namespace Dialmere::Skins {

QByteArray pictureFormat(const QByteArray& head) {
    if (head.startsWith("\x89PNG\r\n\x1a\n"))
        return "png";
    if (head.startsWith("BM"))
        return "bmp";
    if (head.startsWith("GIF87a") || head.startsWith("GIF89a"))
        return "gif";
    if (head.startsWith("\xff\xd8\xff"))
        return "jpeg";
    // Zero bytes inside this signature need the explicit length, since a plain C string would end
    // at the first of them.
    if (head.startsWith(QByteArray("\0\0\1\0", 4)))
        return "ico";
    if (head.size() >= 2 && head[0] == 'P') {
        switch (head[1]) {
        case '1':
        case '4':
            return "pbm";
        case '2':
        case '5':
            return "pgm";
        case '3':
        case '6':
            return "ppm";
        default:
            break;
        }
    }
    if (head.startsWith(QByteArray("II*\0", 4)) || head.startsWith(QByteArray("MM\0*", 4)))
        return "tiff";
    if (head.size() >= 12 && head.startsWith("RIFF") && head.mid(8, 4) == "WEBP")
        return "webp";
    return {};
}

} // namespace Dialmere::Skins
