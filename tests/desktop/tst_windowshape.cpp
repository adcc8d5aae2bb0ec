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
        QTest::newRow("big requests: our own cap") << quint32(4194303) << 128 * 1024;
        QTest::newRow("tiny") << quint32(7) << 1;
        QTest::newRow("nothing") << quint32(0) << 1;
    }
    void batchFitsTheServersRequests() {
        QFETCH(quint32, maxWords);
        QFETCH(int, rects);
        const int batch = Desktop::shapeBatchRectangles(maxWords);
        QCOMPARE(batch, rects);
        // Header, a big request's length word and the rectangles fit.
        if (maxWords >= 7)
            QVERIFY(5 + 2 * qint64(batch) <= qint64(maxWords));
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
