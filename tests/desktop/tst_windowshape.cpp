// The window shape setter: how many rectangles one request carries, and
// what a window without X11 is cut to. (Shapes on a real X server, of any
// size and at every scale, are tried in tests/system/sys_hidpi.cpp.)
#include "desktop/windowshape.h"

#include <QWidget>
#include <QtTest>

using namespace Dialmere;

namespace {
// A window whose native window a test may drop.
struct Window : QWidget {
    using QWidget::destroy;
};
} // namespace

class TstWindowShape : public QObject {
    Q_OBJECT
private slots:
    void batchFitsTheServersRequests_data() {
        QTest::addColumn<quint32>("maxWords");
        QTest::addColumn<int>("rects");
        QTest::newRow("no big requests") << quint32(65535) << 32765;
        QTest::newRow("big requests: never more") << quint32(4194303) << 32765;
        QTest::newRow("tiny") << quint32(7) << 1;
        QTest::newRow("nothing") << quint32(0) << 1;
    }
    void batchFitsTheServersRequests() {
        QFETCH(quint32, maxWords);
        QFETCH(int, rects);
        const int batch = Desktop::shapeBatchRectangles(maxWords);
        QCOMPARE(batch, rects);
        // Header and rectangles fit.
        if (maxWords >= 6)
            QVERIFY(4 + 2 * qint64(batch) <= qint64(maxWords));
    }

    // A shape beyond what a server copes with becomes coarser, never
    // smaller: every pixel of the face stays in, nothing beyond its bounds
    // comes in. A shape within the bound stays as it is.
    void boundedShape_data() {
        QTest::addColumn<int>("side");
        QTest::addColumn<int>("step"); // 1: a checkerboard of single pixels
        QTest::addColumn<bool>("kept");
        QTest::newRow("small checkerboard") << 100 << 1 << true;
        QTest::newRow("2048 checkerboard") << 2048 << 1 << false;
        QTest::newRow("odd-sized board of 3-pixel squares") << 1501 << 3 << false;
    }
    void boundedShape() {
        QFETCH(int, side);
        QFETCH(int, step);
        QFETCH(bool, kept);
        QList<QRect> rects;
        for (int y = 0; y < side; y += step)
            for (int x = (y / step) % 2 * step; x < side; x += 2 * step)
                rects.append(QRect(x, y, qMin(step, side - x), qMin(step, side - y)));
        QRegion shape;
        shape.setRects(rects.constData(), int(rects.size()));
        const QRegion bounded = Desktop::boundedShape(shape);
        QVERIFY(bounded.rectCount() <= Desktop::MaxShapeRectangles);
        QCOMPARE(bounded == shape, kept);
        QVERIFY((shape - bounded).isEmpty());
        QCOMPARE(bounded.boundingRect(), shape.boundingRect());
    }

    // Without X11 (here: offscreen) the shape becomes Qt's mask, kept for
    // a native window made anew; an empty shape takes the cut away.
    void fallsBackToQtsMask() {
        Window window;
        window.resize(40, 20);
        const QRegion shape = QRegion(0, 0, 10, 20) + QRegion(20, 5, 20, 10);
        Desktop::setWindowShape(&window, shape);
        QCOMPARE(Desktop::windowShape(&window), shape);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.mask(), shape);
        window.hide();
        window.destroy(); // a new native window gets it again
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.mask(), shape);
        Desktop::setWindowShape(&window, QRegion());
        QVERIFY(window.mask().isEmpty());
    }
};

QTEST_MAIN(TstWindowShape)
#include "tst_windowshape.moc"
