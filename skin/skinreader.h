// A skin read from its files, apart from any window: the information texts,
// the pictures, the window's size and the caption's style that a load puts on
// the clock window. What a skin leaves out is "none" here, and the window
// keeps what it had. Positions and sizes are in twips, colours are Qt's QRgb.
#pragma once

#include "skin/picture.h"

#include <QImage>
#include <QRgb>
#include <QSize>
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
};

namespace SkinReader {

// The window size of a skin that gives none, in twips.
inline constexpr int DefaultWidthTwips = 3015;
inline constexpr int DefaultHeightTwips = 465;

// Reads the skin file `dir` + `name` with the key table of `type` ("px" and
// "ol" their own, any other text "dm"), turning pixels into twips with the
// factors given. Loads every picture it names, a file named twice once, in
// its variant for a screen of `devicePixelRatio` (see loadPictureForScale).
SkinData read(const QString& dir, const QString& name, const QString& type, double twipsPerPixelX,
              double twipsPerPixelY, double devicePixelRatio = 1.0);

} // namespace SkinReader

} // namespace Dialmere::Skins
