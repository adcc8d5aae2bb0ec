#include "skin/skinreader.h"

#include "core/keys.h"
#include "skin/inireader.h"
#include "skin/modskin.h"
#include "skin/picturevariants.h"
#include "skin/skinfiles.h"
#include "skin/skinformat.h"

#include <QColor>
#include <QCoreApplication>

namespace Dialmere::Skins {

namespace {

const QString kAbsent = QLatin1String(kIniAbsent);
const QString kTransparent = QStringLiteral("-1");

// Font sizes the caption takes, in points; others keep the earlier size.
constexpr double kMinFontSize = 0.5;
constexpr double kMaxFontSize = 1000.0;

qint32 round32(double v) {
    return qint32(roundToRange(v, INT32_MIN, INT32_MAX));
}
qint16 round16(double v) {
    return qint16(roundToRange(v, INT16_MIN, INT16_MAX));
}
QRgb rgb(qint32 colourValue) {
    return colourValueToRgb(colourValue);
}

// The skin file and the key table of its type.
class SkinFile {
public:
    // `text`: the file's text, read once for all its slots.
    SkinFile(const QString& dir, const QString& name, const QString& type, QString text, double tx,
             double ty)
        : dir(dir), path(dir + name), type(type), tx(tx), ty(ty),
          own(type == QLatin1String(Core::Keys::Skin::TypeOwn)),
          olvo(type == QLatin1String(Core::Keys::Skin::TypeOlvo)),
          pendrix(type == QLatin1String(Core::Keys::Skin::TypePendrix)),
          m_table(SkinFormat::keyTable(type)), m_text(std::move(text)) {}

    // The value of key slot `n` (1..22); "ERROR" for a slot the table leaves out.
    QString slot(int n) const {
        const char* section = m_table.sections[SkinFormat::KeyTable::sectionOf(n)];
        const char* key = m_table.keys[n - 1];
        if (!*section || !*key)
            return kAbsent;
        return readIniValueFromText(m_text, QLatin1String(section), QLatin1String(key));
    }
    bool has(int n) const { return slot(n) != kAbsent; }
    // The transparent colour of the skin's pictures, a colour value.
    qint32 transColour() const { return SkinFormat::transColourFromText(m_text, type); }
    // A slot's number in pixels, in twips.
    qint32 twipsX(const QString& value) const { return round32(leadingNumber(value) * tx); }
    qint32 twipsY(const QString& value) const { return round32(leadingNumber(value) * ty); }

    const QString dir, path, type;
    const double tx, ty;
    const bool own, olvo, pendrix;

private:
    const SkinFormat::KeyTable& m_table;
    const QString m_text;
};

std::optional<SkinInfo> readInfo(const SkinFile& f) {
    if (!f.own && !f.olvo)
        return std::nullopt;
    return SkinInfo{f.slot(1), f.slot(2), f.slot(3), f.slot(4), f.slot(5)};
}

// The shown and the hidden picture (those asked for), each in its variant
// for a screen of `ratio`; a file named for both is decoded once and the two
// share its pixels.
void readPictures(const SkinFile& f, SkinReader::Pictures which, SkinData& data, double ratio) {
    QString shown, hidden;
    if (f.olvo) {
        shown = picturePath(f.dir, QLatin1String(SkinFormat::OlvoShownPicture));
        hidden = picturePath(f.dir, QLatin1String(SkinFormat::OlvoHiddenPicture));
    } else {
        const QString s = f.slot(6), h = f.slot(7);
        if (s != kAbsent)
            shown = picturePath(f.dir, s);
        if (h != kAbsent)
            hidden = picturePath(f.dir, h);
    }
    if (which == SkinReader::Pictures::Hidden)
        shown.clear();
    else if (which == SkinReader::Pictures::Shown)
        hidden.clear();
    auto load = [&f, ratio](const QString& file) {
        return SkinReader::loadFacePicture(f.dir, file, ratio);
    };
    data.shown = load(shown);
    data.hidden = !hidden.isEmpty() && hidden == shown ? data.shown : load(hidden);
}

void readWindowSize(const SkinFile& f, SkinData& data) {
    if (f.olvo)
        return;
    const QString w = f.slot(8), h = f.slot(9);
    // Checked in the skin's own pixels: a window of 65535 (or 1e30) pixels
    // would cost a gigabyte before anything could be shown.
    const double pixelsW = w != kAbsent ? leadingNumber(w) : SkinReader::DefaultWidthTwips / 15.0;
    const double pixelsH = h != kAbsent ? leadingNumber(h) : SkinReader::DefaultHeightTwips / 15.0;
    if (!withinPictureBounds(pixelsW, pixelsH)) {
        data.refusedWindow = QSizeF(pixelsW, pixelsH);
        return;
    }
    data.windowTwips = QSize(w != kAbsent ? f.twipsX(w) : SkinReader::DefaultWidthTwips,
                             h != kAbsent ? f.twipsY(h) : SkinReader::DefaultHeightTwips);
}

void readPlaceAndSize(const SkinFile& f, SkinData& data) {
    CaptionStyle& c = data.caption;
    if (f.own) {
        const QString offset = f.slot(10);
        c.x = parseOffsetX(offset, f.tx);
        c.y = parseOffsetY(offset, f.ty);
        // A width switches the automatic size off, a height then keeps it off.
        const QString w = f.slot(12), h = f.slot(13);
        const bool hasWidth = w != kAbsent && w != kTransparent;
        const bool hasHeight = h != kAbsent && h != kTransparent;
        if (hasWidth && hasHeight && !withinPictureBounds(leadingNumber(w), leadingNumber(h))) {
            data.refusedCaption = QSizeF(leadingNumber(w), leadingNumber(h));
        } else if (hasWidth && hasHeight) {
            c.size = CaptionStyle::Size::Fixed;
            c.width = f.twipsX(w);
            c.height = f.twipsY(h);
        }
        const QString a = f.slot(22);
        c.alignment = a == kAbsent ? 0 : round16(leadingNumber(a));
    } else if (f.pendrix || f.olvo) {
        c.x = f.twipsX(f.slot(10));
        c.y = f.twipsY(f.slot(11));
    }
    if (f.olvo) {
        const QString a = f.slot(22);
        const QString lower = a.toLower();
        c.alignment = (a == kAbsent || lower == QLatin1String("left")) ? 0
                      : lower == QLatin1String("right")                ? 1
                                                                       : 2;
        if (*c.alignment != 0) {
            c.size = CaptionStyle::Size::Window;
            c.x = 0;
        }
    }
}

void readLook(const SkinFile& f, CaptionStyle& c) {
    // Opaque only where an own-format skin gives a colour.
    const QString back = f.own ? f.slot(14) : kAbsent;
    if (back != kAbsent && back != kTransparent)
        c.background = rgb(parseRgbTriple(back));

    const QString face = f.slot(15);
    if (face != kAbsent)
        c.fontFace = face;
    const QString size = f.slot(20);
    if (size != kAbsent) {
        const double points = leadingNumber(size);
        if (points >= kMinFontSize && points <= kMaxFontSize)
            c.fontSize = points;
    }
    const QString bold = f.slot(21);
    if (bold != kAbsent) {
        if (f.own)
            c.bold = leadingNumber(bold) != 0;
        else if (f.olvo)
            c.bold = bold.toLower() == QLatin1String("true");
    }

    if (f.own) {
        const QString colour = f.slot(16);
        c.textColour = rgb(colour == kAbsent ? 0 : parseRgbTriple(colour));
    } else if (f.olvo) {
        const QString colour = f.slot(16);
        if (colour != kAbsent)
            c.textColour = rgb(parseHexColour(colour));
    } else {
        // A part below 0 counts as 0, above 255 as 255.
        auto part = [&](int n) {
            return qBound<qint32>(0, round16(leadingNumber(f.slot(n))), 255);
        };
        c.textColour = rgb(part(17) + 256 * part(18) + 65536 * part(19));
    }
}

} // namespace

namespace SkinReader {

namespace {

SkinData readText(const QString& dir, const QString& name, const QString& type, QString text,
                  double twipsPerPixelX, double twipsPerPixelY, Pictures pictures,
                  double devicePixelRatio) {
    const SkinFile file(dir, name, type, std::move(text), twipsPerPixelX, twipsPerPixelY);
    SkinData data;
    data.type = type;
    data.info = readInfo(file);
    readPictures(file, pictures, data, devicePixelRatio);
    readWindowSize(file, data);
    readPlaceAndSize(file, data);
    readLook(file, data.caption);
    data.transColor = file.transColour();
    return data;
}

} // namespace

SkinData read(const QString& dir, const QString& name, const QString& type, double twipsPerPixelX,
              double twipsPerPixelY, Pictures pictures, double devicePixelRatio) {
    return readText(dir, name, type, decodeIniText(readIniFileBytes(dir + name)), twipsPerPixelX,
                    twipsPerPixelY, pictures, devicePixelRatio);
}

SkinPicture loadFacePicture(const QString& dir, const QString& file, double devicePixelRatio) {
    SkinPicture picture;
    picture.path = file;
    if (file.isEmpty())
        return picture;
    // A skin shows its own pictures, never any other the user can read.
    if (!isInsideFolder(dir, file)) {
        picture.error = PictureError::OutsideFolder;
        return picture;
    }
    // As the file has it: the window decides on its edges.
    PictureLoad loaded = loadPictureForScale(file, devicePixelRatio, Edges::Soft);
    picture.image = std::move(loaded.picture);
    picture.error = loaded.error;
    return picture;
}

SkinData readAnyFormat(const QString& dir, const QString& name, double twipsPerPixelX,
                       double twipsPerPixelY, Pictures pictures, double devicePixelRatio) {
    const QByteArray bytes = readIniFileBytes(dir + name);
    QString type = bytes.isEmpty() ? QString() : SkinFormat::recogniseTypeFromBytes(bytes);
    if (type.isEmpty())
        type = QLatin1String(Core::Keys::Skin::TypeOwn);
    return readText(dir, name, type, decodeIniText(bytes), twipsPerPixelX, twipsPerPixelY, pictures,
                    devicePixelRatio);
}

} // namespace SkinReader

bool withinPictureBounds(double width, double height) {
    // Negative and zero sizes are no bound's concern: the window takes at
    // least one pixel, a caption none.
    const double w = qMax(0.0, width), h = qMax(0.0, height);
    return w <= PictureLimits::MaxSide && h <= PictureLimits::MaxSide &&
           w * h <= double(PictureLimits::MaxPixels);
}

namespace {
QString sizeText(QSizeF pixels) {
    return QStringLiteral("%1 x %2").arg(pixels.width()).arg(pixels.height());
}
QString boundText() {
    return QCoreApplication::translate("Skin",
                                       "it is larger than %1 pixels, or %2 pixels on a side")
        .arg(PictureLimits::MaxPixels)
        .arg(PictureLimits::MaxSide);
}
} // namespace

QString refusedWindowText(QSizeF pixels) {
    return QCoreApplication::translate("Skin", "The window size %1 was not used: %2.")
        .arg(sizeText(pixels), boundText());
}

QString refusedCaptionText(QSizeF pixels) {
    return QCoreApplication::translate("Skin", "The caption size %1 was not used: %2.")
        .arg(sizeText(pixels), boundText());
}

} // namespace Dialmere::Skins
