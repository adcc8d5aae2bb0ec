/*
 * Finds a skin picture's scale variants by file name, picks one for a screen's device pixel ratio,
 * and loads it with that factor as its own ratio, so each variant keeps the base picture's logical
 * size. pictureForDevice and logicalCover then fit a loaded picture and its shape to a window of
 * another ratio. A ratio that is not finite or not positive counts as 1 throughout.
 */
#include "skin/picturevariants.h"

#include "skin/region.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace Dialmere::Skins {

namespace {

// Above this a factor is no screen's: 8 device pixels per logical pixel.
constexpr double MaxFactor = 8.0;
// A skin folder is a stranger's: at most this many names are looked at.
constexpr int MaxFolderEntries = 4096;
// Ratios that differ by less than this are the same (1.9999 is a 2x screen).
constexpr double Tolerance = 1e-3;

double sane(double ratio) {
    return std::isfinite(ratio) && ratio > 0 ? ratio : 1.0;
}

} // namespace

std::optional<double> variantFactor(const QString& fileName, const QString& baseName) {
    const int dot = baseName.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot > 0 ? baseName.left(dot) : baseName;
    const QString suffix = dot > 0 ? baseName.mid(dot) : QString();
    if (stem.isEmpty() || !fileName.startsWith(stem + QLatin1Char('@'), Qt::CaseInsensitive) ||
        !fileName.endsWith(QLatin1Char('x') + suffix, Qt::CaseInsensitive))
        return std::nullopt;
    const qsizetype from = stem.size() + 1;
    const qsizetype length = fileName.size() - from - suffix.size() - 1;
    if (length <= 0)
        return std::nullopt;
    // One or two digits and at most three decimals, with no sign, exponent, blank or trailing dot,
    // so "2.", "+2" and "1e1" are refused.
    static const QRegularExpression plain(QStringLiteral("^[0-9]{1,2}(\\.[0-9]{1,3})?$"));
    const QString number = fileName.mid(from, length);
    if (!plain.match(number).hasMatch())
        return std::nullopt;
    const double factor = number.toDouble();
    // A factor of 1, or one within the tolerance of 1 ("1.0005"), is the base picture itself, not
    // a variant.
    if (!(factor > 1.0 + Tolerance) || factor > MaxFactor)
        return std::nullopt;
    return factor;
}

QList<PictureVariant> pictureVariants(const QString& basePath) {
    // The base comes first with factor 1 whether or not its file exists; an empty path gives just
    // that entry.
    QList<PictureVariant> variants{{basePath, 1.0}};
    if (basePath.isEmpty())
        return variants;
    const QFileInfo base(basePath);
    const QString baseName = base.fileName();
    QDirIterator it(base.absolutePath(), QDir::Files | QDir::Hidden | QDir::System);
    // Every file counts towards the cap, matching or not, so a variant beyond the first
    // MaxFolderEntries names is not found.
    for (int seen = 0; it.hasNext() && seen < MaxFolderEntries; ++seen) {
        const QString path = it.next();
        if (const auto factor = variantFactor(it.fileName(), baseName)) {
            // Two names for one factor (face@2x.png, FACE@2X.PNG): the first
            // in name order, so the choice does not depend on the folder's.
            auto same = std::find_if(variants.begin(), variants.end(), [&](const auto& v) {
                return std::abs(v.factor - *factor) < Tolerance;
            });
            if (same == variants.end())
                variants.append({path, *factor});
            else if (same != variants.begin() && path < same->path)
                same->path = path;
        }
    }
    std::sort(variants.begin() + 1, variants.end(),
              [](const auto& a, const auto& b) { return a.factor < b.factor; });
    return variants;
}

// Takes the smallest factor not below the ratio minus the tolerance. For {1, 2, 3}, ratios 1.5 and
// 1.9995 both give index 1, while 4 finds none at or above and gets the largest, index 2.
int chooseVariant(const QList<double>& factors, double devicePixelRatio) {
    const double ratio = sane(devicePixelRatio);
    int above = -1, largest = -1;
    for (int i = 0; i < factors.size(); ++i) {
        const double f = factors[i];
        if (f >= ratio - Tolerance && (above < 0 || f < factors[above]))
            above = i;
        if (largest < 0 || f > factors[largest])
            largest = i;
    }
    return above >= 0 ? above : largest;
}

PictureLoad loadPictureForScale(const QString& basePath, double devicePixelRatio, Edges edges) {
    const QList<PictureVariant> variants = pictureVariants(basePath);
    QList<double> factors;
    for (const PictureVariant& v : variants)
        factors.append(v.factor);
    // Goes from the chosen variant down through the smaller ones but never reaches index 0. The
    // base is loaded after the loop, so its error is what a total failure reports.
    for (int i = chooseVariant(factors, devicePixelRatio); i > 0; --i) {
        PictureLoad loaded = loadPicture(variants[i].path, edges);
        if (loaded.ok()) {
            loaded.picture.setDevicePixelRatio(variants[i].factor);
            return loaded;
        }
    }
    return loadPicture(basePath, edges);
}

QImage withKeyCut(const QImage& picture, QRgb key) {
    QImage out = hardEdges(translucentFace(picture, key));
    out.setDevicePixelRatio(picture.devicePixelRatio());
    return out;
}

QRegion logicalCover(const QRegion& device, double ratio) {
    const double r = sane(ratio);
    if (r == 1.0 || device.isEmpty())
        return device;
    const QRect bounds = device.boundingRect();
    // The mask covers logical pixels from the origin to the bounding box's far edges, rounded up,
    // so every mapped rectangle fits inside it.
    QImage mask(int(std::ceil((bounds.right() + 1) / r)), int(std::ceil((bounds.bottom() + 1) / r)),
                QImage::Format_RGB32);
    mask.fill(0xFF000000u);
    for (const QRect& d : device) {
        // A device rectangle covers logical pixels from floor(left / r) to ceil(right / r): at r =
        // 2, device pixels 3 and 4 give logical pixels 1 and 2.
        const int left = int(std::floor(d.x() / r)), top = int(std::floor(d.y() / r));
        const int right = qMin(mask.width(), int(std::ceil((d.x() + d.width()) / r)));
        const int bottom = qMin(mask.height(), int(std::ceil((d.y() + d.height()) / r)));
        for (int y = top; y < bottom; ++y) {
            auto* line = reinterpret_cast<QRgb*>(mask.scanLine(y));
            std::fill(line + left, line + right, 0xFFFFFFFFu);
        }
    }
    return bitmapToRegion(mask, 0xFF000000u);
}

QSize deviceSize(const QSizeF& logical, double ratio) {
    const double r = sane(ratio);
    // Rounds to the nearest pixel and keeps at least 1: 33 logical pixels at ratio 1.5 are 49.5,
    // so 50.
    return QSize(qMax(1, int(std::lround(logical.width() * r))),
                 qMax(1, int(std::lround(logical.height() * r))));
}

QImage pictureForDevice(const QImage& picture, double devicePixelRatio, std::optional<QRgb> cutKey,
                        bool hard) {
    if (picture.isNull())
        return picture;
    const double ratio = sane(devicePixelRatio);
    // The logical size is the pixel size over the picture's own ratio: 200 pixels at ratio 2 are
    // 100 logical, so a screen at 1.5 wants 150.
    const QSize target = deviceSize(picture.deviceIndependentSize(), ratio);
    QImage out;
    // A target larger on either side takes the block path below, even when the other side shrinks.
    if (target == picture.size()) {
        out = picture; // shares the pixels
    } else if (target.width() > picture.width() || target.height() > picture.height()) {
        // Larger: each picture pixel becomes a block, as Qt draws a picture
        // of too few pixels; the key colour stays exactly the key colour.
        out = picture.scaled(target, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    } else {
        // Smaller: averaged, on premultiplied pixels with the key colour
        // already cut, so no key colour bleeds into the edge.
        QImage source = cutKey ? translucentFace(picture, *cutKey)
                               : picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        source.setDevicePixelRatio(1.0);
        out = source.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        // Averaging leaves partly transparent edge pixels; hardEdges turns each of them back into
        // fully in or fully out.
        if (hard)
            out = hardEdges(std::move(out));
    }
    out.setDevicePixelRatio(ratio);
    return out;
}

} // namespace Dialmere::Skins
