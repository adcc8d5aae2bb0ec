// A skin read from its files, apart from any window: the information texts,
// the pictures, the window's size and the caption's style that a load puts on
// the clock window. What a skin leaves out is "none" here, and the window
// keeps what it had. Positions and sizes are in twips, colours are Qt's QRgb.
#pragma once

#include "skin/picture.h"

#include <QImage>
#include <QRgb>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <optional>

namespace Dialmere::Skins {

// The five information texts, each as the reader gave it ("ERROR" included).
struct SkinInfo {
    QString name, author, email, web, about;
};

// A picture the skin names.
struct SkinPicture {
    QString path; // empty: the skin names none
    QImage image; // as the file has it; null unless it loaded
    PictureError error = PictureError::None;
    bool named() const { return !path.isEmpty(); }
    bool loaded() const { return named() && error == PictureError::None; }
};

struct CaptionStyle {
    enum class Size {
        Auto,   // the size of its text
        Fixed,  // width and height below
        Window, // the whole window (an aligned Olvo caption)
    };
    qint32 x = 0, y = 0; // top-left corner
    Size size = Size::Auto;
    qint32 width = 0, height = 0;
    // 0 left, 1 right, 2 centred; any other value counts as left.
    std::optional<int> alignment;
    std::optional<QRgb> background; // none: transparent
    std::optional<QString> fontFace;
    std::optional<double> fontSize; // points
    std::optional<bool> bold;
    std::optional<QRgb> textColour;
};

struct SkinData {
    QString type;                 // the key table the file was read with
    std::optional<SkinInfo> info; // given by "dm" and "ol" skins only
    SkinPicture shown, hidden;
    // None: the shown picture's size (an Olvo skin).
    std::optional<QSize> windowTwips;
    CaptionStyle caption;
    // The colour cut from both faces, as a colour value (red low).
    qint32 transColor = 0xFF00FF;
    // Sizes the skin gives in pixels that were refused for being above the
    // picture bounds (see withinPictureBounds): the window then takes its
    // shown picture's size, the caption the size of its text.
    std::optional<QSizeF> refusedWindow, refusedCaption;
};

// Whether a window or caption of `width` x `height` pixels stays within the
// bounds of a picture (PictureLimits): a skin's numbers never make a window
// or caption larger than any picture it may load.
bool withinPictureBounds(double width, double height);

// The message line for a refused size: "The window size 65535 x 40 of the
// skin was not used: it is larger than ...".
QString refusedWindowText(QSizeF pixels);
QString refusedCaptionText(QSizeF pixels);

namespace SkinReader {

// The window size of a skin that gives none, in twips.
inline constexpr int DefaultWidthTwips = 3015;
inline constexpr int DefaultHeightTwips = 465;

// Which of the skin's pictures a read loads. One not asked for is left empty,
// as if the skin named none.
enum class Pictures { Both, Shown, Hidden };

// Reads the skin file `dir` + `name` with the key table of `type` ("px" and
// "ol" their own, any other text "dm"), turning pixels into twips with the
// factors given. Loads every picture it names (or those asked for), a file
// named twice once, in its variant for a screen of `devicePixelRatio` (see
// loadPictureForScale). The skin file is read once for all of it.
SkinData read(const QString& dir, const QString& name, const QString& type, double twipsPerPixelX,
              double twipsPerPixelY, Pictures pictures = Pictures::Both,
              double devicePixelRatio = 1.0);

// The same for a skin whose format is not known yet (the skin browser's):
// read as the format its sections tell (SkinFormat::recogniseType), "dm" when
// they tell none. The type found is SkinData::type. Still one read of the file.
SkinData readAnyFormat(const QString& dir, const QString& name, double twipsPerPixelX,
                       double twipsPerPixelY, Pictures pictures = Pictures::Both,
                       double devicePixelRatio = 1.0);

// The picture `file` of the skin in `dir` as the reader loads it: refused
// when it lies outside the skin's folder, else through the safe loader in its
// variant for a screen of `devicePixelRatio`, edges as the file has them.
SkinPicture loadFacePicture(const QString& dir, const QString& file, double devicePixelRatio = 1.0);

} // namespace SkinReader

} // namespace Dialmere::Skins
