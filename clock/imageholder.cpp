#include "clock/imageholder.h"

#include "skin/picture.h"
#include "skin/picturevariants.h"

#include <cmath>

namespace Dialmere::Clock {

ImageHolder::ImageHolder(const QString& name, QWidget* parent) : QWidget(parent) {
    setObjectName(name);
    setVisible(false);
}

QImage ImageHolder::drawnForm(const QImage& picture, bool translucent, QRgb key, double ratio) {
    if (picture.isNull())
        return picture;
    const qreal factor = picture.devicePixelRatio();
    QImage form = translucent ? Skins::translucentFace(picture, key) : Skins::hardEdges(picture);
    form.setDevicePixelRatio(factor);
    // A translucent form has no key colour left; a hard one keeps it until
    // a scaling that could blend it into the edge.
    return Skins::pictureForDevice(form, ratio, translucent ? std::nullopt : std::optional(key),
                                   !translucent);
}

void ImageHolder::setPicture(const QImage& picture, bool translucent, QRgb key,
                             const QString& path) {
    m_picture = picture;
    m_path = path;
    m_translucent = translucent;
    m_key = key;
    resize(logicalSize().toSize());
}

void ImageHolder::redraw(bool translucent, QRgb key, double ratio) {
    const bool sameScale = std::abs(m_picture.devicePixelRatio() - ratio) < 1e-9;
    if (sameScale && translucent == m_translucent && (key == m_key || !translucent))
        return;
    // The file's soft edges and the earlier key colour's pixels are gone by
    // now; what is left is drawn the new way.
    setPicture(drawnForm(m_picture, translucent, key, ratio), translucent, key, m_path);
}

void ImageHolder::followScale(double ratio, const ImageHolder* same) {
    if (m_picture.isNull() || std::abs(m_picture.devicePixelRatio() - ratio) < 1e-9)
        return;
    if (same && !m_path.isEmpty() && same->m_path == m_path &&
        same->m_translucent == m_translucent && same->m_key == m_key) {
        m_picture = same->m_picture;
        return;
    }
    if (!m_path.isEmpty()) {
        const Skins::PictureLoad loaded =
            Skins::loadPictureForScale(m_path, ratio, Skins::Edges::Soft);
        if (loaded.ok()) {
            setPicture(drawnForm(loaded.picture, m_translucent, m_key, ratio), m_translucent, m_key,
                       m_path);
            return;
        }
    }
    redraw(m_translucent, m_key, ratio); // the file is gone: the picture kept, scaled
}

} // namespace Dialmere::Clock
