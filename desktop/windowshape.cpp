#include "desktop/windowshape.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QTransform>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <vector>

#ifdef DIALMERE_HAVE_XCB_SHAPE
#include <xcb/shape.h>
#include <xcb/xcb.h>
#endif

namespace Dialmere::Desktop {

namespace {

// One request's rectangles at most: as many as a request without
// BIG-REQUESTS carries (4 words of header and 2 a rectangle in 65535 words).
constexpr int MaxBatch = 32765;
// X coordinates are 16-bit.
const QRect XLimit(0, 0, 32767, 32767);

const char* const KeeperName = "dialmereWindowShape";

// `shape` with each of its pixels standing for the whole square of `block`
// pixels it lies in, within its bounding rectangle.
QRegion inBlocks(const QRegion& shape, int block) {
    const QRect bounds = shape.boundingRect();
    const int columns = (bounds.right() + block) / block, rows = (bounds.bottom() + block) / block;
    std::vector<uint8_t> grid(std::size_t(columns) * std::size_t(rows), 0);
    for (const QRect& r : shape)
        for (int by = r.top() / block; by <= r.bottom() / block; ++by)
            for (int bx = r.left() / block; bx <= r.right() / block; ++bx)
                grid[std::size_t(by) * std::size_t(columns) + std::size_t(bx)] = 1;
    QList<QRect> rects;
    for (int by = 0; by < rows; ++by) {
        const uint8_t* row = grid.data() + std::size_t(by) * std::size_t(columns);
        for (int bx = 0; bx < columns;) {
            if (!row[bx]) {
                ++bx;
                continue;
            }
            const int from = bx;
            while (bx < columns && row[bx])
                ++bx;
            rects.append(QRect(from * block, by * block, (bx - from) * block, block));
        }
    }
    QRegion coarse;
    coarse.setRects(rects.constData(), int(rects.size()));
    return coarse & bounds;
}

#ifdef DIALMERE_HAVE_XCB_SHAPE
xcb_connection_t* x11Connection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

bool hasShapeExtension(xcb_connection_t* c) {
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xcb_shape_id);
    return ext && ext->present;
}

// Sends `shape` as the window's bounding shape (which also bounds where it
// takes the pointer) in batches of what one request carries, the first
// replacing the shape and the others added to it. Each batch is a run of
// QRegion's own y-x banded rectangles, banded itself.
void sendShape(xcb_connection_t* c, xcb_window_t window, const QRegion& shape) {
    if (shape.isEmpty()) {
        xcb_shape_mask(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, window, 0, 0, XCB_PIXMAP_NONE);
        xcb_flush(c);
        return;
    }
    const QRegion inRange = shape & XLimit;
    const std::size_t batch = std::size_t(shapeBatchRectangles(xcb_get_maximum_request_length(c)));
    std::vector<xcb_rectangle_t> rects;
    rects.reserve(std::min<std::size_t>(batch, std::size_t(inRange.rectCount())));
    xcb_shape_op_t op = XCB_SHAPE_SO_SET;
    auto send = [&] {
        xcb_shape_rectangles(c, op, XCB_SHAPE_SK_BOUNDING, XCB_CLIP_ORDERING_YX_BANDED, window, 0,
                             0, uint32_t(rects.size()), rects.data());
        op = XCB_SHAPE_SO_UNION;
        rects.clear();
    };
    for (const QRect& r : inRange) {
        rects.push_back(
            {int16_t(r.x()), int16_t(r.y()), uint16_t(r.width()), uint16_t(r.height())});
        if (rects.size() == batch)
            send();
    }
    if (!rects.empty() || op == XCB_SHAPE_SO_SET)
        send();
    xcb_flush(c);
}
#endif

// Keeps a window's shape and sets it again on every new native window.
class ShapeKeeper : public QObject {
public:
    explicit ShapeKeeper(QWidget* window) : QObject(window), m_window(window) {
        setObjectName(QLatin1String(KeeperName));
        window->installEventFilter(this);
    }

    QRegion shape() const { return m_shape; }

    void set(const QRegion& shape) {
        m_shape = shape;
        apply();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_window && event->type() == QEvent::WinIdChange)
            apply();
        return QObject::eventFilter(watched, event);
    }

private:
    void apply() {
        if (!m_window || !m_window->testAttribute(Qt::WA_WState_Created) ||
            !m_window->internalWinId())
            return; // set when Qt makes the native window (WinIdChange)
#ifdef DIALMERE_HAVE_XCB_SHAPE
        if (xcb_connection_t* c = x11Connection(); c && hasShapeExtension(c)) {
            sendShape(c, xcb_window_t(m_window->internalWinId()), m_shape);
            return;
        }
#endif
        // Another window system: Qt's own mask, in logical pixels.
        if (m_shape.isEmpty()) {
            m_window->clearMask();
            return;
        }
        const qreal ratio = m_window->devicePixelRatioF();
        m_window->setMask(ratio == 1.0 ? m_shape
                                       : QTransform::fromScale(1 / ratio, 1 / ratio).map(m_shape));
    }

    QPointer<QWidget> m_window;
    QRegion m_shape;
};

ShapeKeeper* keeperOf(const QWidget* window) {
    return window ? window->findChild<ShapeKeeper*>(QLatin1String(KeeperName),
                                                    Qt::FindDirectChildrenOnly)
                  : nullptr;
}

} // namespace

QRegion boundedShape(const QRegion& shape) {
    if (shape.rectCount() <= MaxShapeRectangles)
        return shape;
    QRegion coarse = shape;
    for (int block = 2; coarse.rectCount() > MaxShapeRectangles; block *= 2)
        coarse = inBlocks(shape, block);
    return coarse;
}

int shapeBatchRectangles(quint32 maxRequestWords) {
    // A request of rectangles: 4 words of header and 2 words a rectangle.
    const qint64 fit = (qint64(maxRequestWords) - 4) / 2;
    return int(qBound(qint64(1), fit, qint64(MaxBatch)));
}

void setWindowShape(QWidget* window, const QRegion& deviceShape) {
    if (!window)
        return;
    ShapeKeeper* keeper = keeperOf(window);
    if (!keeper)
        keeper = new ShapeKeeper(window);
    const QRegion bounded = boundedShape(deviceShape);
    // Said once for a shape, not at each switch between the faces.
    static int said = -1;
    if (bounded.rectCount() != deviceShape.rectCount() && deviceShape.rectCount() != said &&
        (said = deviceShape.rectCount()) > 0)
        std::fprintf(stderr,
                     "%s: the window's outline has %d pieces, more than %d; it is drawn "
                     "in coarser steps.\n",
                     qPrintable(QCoreApplication::applicationName()), deviceShape.rectCount(),
                     MaxShapeRectangles);
    keeper->set(bounded);
}

QRegion windowShape(const QWidget* window) {
    const ShapeKeeper* keeper = keeperOf(window);
    return keeper ? keeper->shape() : QRegion();
}

} // namespace Dialmere::Desktop
