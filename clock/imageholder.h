// The clock window's two pictures, imgShow and imgHide: invisible holders
// that keep a face once, as the window draws it on its screen.
#pragma once

#include <QImage>
#include <QRgb>
#include <QSizeF>
#include <QString>
#include <QWidget>

namespace Dialmere::Clock {

// An invisible picture holder: it takes the logical size of the picture put
// into it. It keeps the picture once, as the window draws it: in the device
// pixels of the window's screen (its device pixel ratio set, so it is drawn
// at its logical size one device pixel to one), with hard edges for a window
// cut to a shape, or with the file's own alpha and the key colour made
// transparent for a translucent window.
class ImageHolder : public QWidget {
    Q_OBJECT
public:
    explicit ImageHolder(const QString& name, QWidget* parent);
    // As the window draws it.
    const QImage& picture() const { return m_picture; }
    // The picture's size in logical pixels (the file named's own size).
    QSizeF logicalSize() const { return m_picture.deviceIndependentSize(); }
    // The file the picture came from, for a screen of another scale.
    const QString& path() const { return m_path; }
    // Takes `picture`, which is drawn as it is (see drawnForm()), read from
    // `path`.
    void setPicture(const QImage& picture, bool translucent, QRgb key, const QString& path);
    // Brings a picture kept from an earlier load to the way the window now
    // draws: a compositor may have come or gone, a key colour or the
    // screen's scale changed.
    void redraw(bool translucent, QRgb key, double ratio);
    // For a screen of device pixel ratio `ratio`: the file's variant for it
    // read again, or the picture kept scaled when that fails. `same` is a
    // holder already done that may hold the same file (its pixels are then
    // shared, not decoded twice).
    void followScale(double ratio, const ImageHolder* same);
    // `picture` (as the file has it, its device pixel ratio the variant's
    // factor) in the form a window of device pixel ratio `ratio` draws.
    static QImage drawnForm(const QImage& picture, bool translucent, QRgb key, double ratio);

private:
    QImage m_picture;
    QString m_path;
    bool m_translucent = false;
    QRgb m_key = 0;
};

} // namespace Dialmere::Clock
