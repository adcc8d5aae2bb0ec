// Snapping arithmetic: dockToEdges snaps an edge closer than the docking
// distance. (Dragging is tests/core/tst_drag.cpp's.)
#include "clock/docking.h"
#include "tests/support/testenv.h"

#include <QtTest>

using namespace Dialmere::Clock;

// This is shared by every test in the run.
static TestEnv testEnv;

class TestDocking : public QObject {
    Q_OBJECT

private slots:
    void dock_data();
    void dock();
    void dockOnSecondScreen();
    void dockInPixels();
};

// Screen 1280 x 800 pixels, 15 twips per pixel, window 200 x 100 pixels.
void TestDocking::dock_data() {
    QTest::addColumn<int>("distance");
    QTest::addColumn<QPointF>("pixels"); // window's top-left corner before
    QTest::addColumn<QSizeF>("size");
    QTest::addColumn<QPointF>("expected");
    const QSizeF win(200, 100);
    // 19 pixels is closer than the distance of 20 and snaps; at exactly 20 the window stays, so
    // only a strictly smaller gap snaps.
    QTest::newRow("19 from left snaps") << 20 << QPointF(19, 300) << win << QPointF(0, 300);
    QTest::newRow("20 from left stays") << 20 << QPointF(20, 300) << win << QPointF(20, 300);
    QTest::newRow("19 from top snaps") << 20 << QPointF(500, 19) << win << QPointF(500, 0);
    QTest::newRow("20 from top stays") << 20 << QPointF(500, 20) << win << QPointF(500, 20);
    // The right edge is at 1061 + 200 = 1261, 19 pixels from 1280, so x snaps to 1080.
    QTest::newRow("19 from right snaps") << 20 << QPointF(1061, 300) << win << QPointF(1080, 300);
    QTest::newRow("20 from right stays") << 20 << QPointF(1060, 300) << win << QPointF(1060, 300);
    // The bottom edge sits 19 pixels above 800, so y snaps to 800 - 100 = 700.
    QTest::newRow("19 from bottom snaps") << 20 << QPointF(500, 681) << win << QPointF(500, 700);
    QTest::newRow("20 from bottom stays") << 20 << QPointF(500, 680) << win << QPointF(500, 680);
    // A window beyond an edge is pulled back onto it, whatever the distance.
    QTest::newRow("above the top") << 20 << QPointF(500, -40) << win << QPointF(500, 0);
    QTest::newRow("beyond left and bottom") << 20 << QPointF(-70, 790) << win << QPointF(0, 700);
    QTest::newRow("corner") << 20 << QPointF(1070, 5) << win << QPointF(1080, 0);
    // A window taller than the screen keeps its top on the screen's top, even when it is a full
    // distance away, as in the next row.
    QTest::newRow("taller than the screen")
        << 20 << QPointF(500, 100) << QSizeF(200, 900) << QPointF(500, 0);
    QTest::newRow("taller than the screen, 20 from top")
        << 20 << QPointF(500, 20) << QSizeF(200, 900) << QPointF(500, 0);
    QTest::newRow("wider than the screen")
        << 20 << QPointF(40, 300) << QSizeF(1400, 100) << QPointF(0, 300);
    QTest::newRow("middle stays (plain click)")
        << 20 << QPointF(600, 400) << win << QPointF(600, 400);
    // With a distance of 0 nothing is close enough, so only a window beyond an edge is moved.
    QTest::newRow("distance 0: only beyond") << 0 << QPointF(0, 1) << win << QPointF(0, 1);
    QTest::newRow("distance 0, beyond") << 0 << QPointF(-1, -1) << win << QPointF(0, 0);
    // A negative distance moves nothing, not even a window beyond the left edge.
    QTest::newRow("negative distance") << -10 << QPointF(-5, 300) << win << QPointF(-5, 300);
}

void TestDocking::dock() {
    QFETCH(int, distance);
    QFETCH(QPointF, pixels);
    QFETCH(QSizeF, size);
    QFETCH(QPointF, expected);
    // Every value is scaled by 15 into twips; the last two arguments are twips per pixel across
    // and down, and the distance is counted in pixels.
    const QRectF screen(0, 0, 1280 * 15, 800 * 15);
    const QRectF window(pixels * 15, size * 15);
    QCOMPARE(Docking::dockToEdges(window, screen, distance, 15, 15), expected * 15);
}

// A second monitor right of the first: its own edges count.
void TestDocking::dockOnSecondScreen() {
    const QRectF screen(1280 * 15, 0, 1024 * 15, 768 * 15);
    const QRectF window((1280 + 10) * 15, 700 * 15, 200 * 15, 100 * 15);
    // The second screen spans x 1280 to 2304: the window 10 pixels from its left edge snaps to
    // 1280, and y becomes 768 - 100 = 668.
    QCOMPARE(Docking::dockToEdges(window, screen, 20, 15, 15), QPointF(1280 * 15, 668 * 15));
}

void TestDocking::dockInPixels() {
    // This variant takes and returns pixels: x 5 snaps to 0, and the bottom at 890 lies beyond
    // 800, so y becomes 700.
    QCOMPARE(
        Docking::dockToEdgesPixels(QRect(5, 790, 200, 100), QRect(0, 0, 1280, 800), 20, 15, 15),
        QPoint(0, 700));
    // Another density: 12 twips per pixel (120 dpi).
    QCOMPARE(
        Docking::dockToEdgesPixels(QRect(1061, 300, 200, 100), QRect(0, 0, 1280, 800), 20, 12, 12),
        QPoint(1080, 300));
}

QTEST_MAIN(TestDocking)
#include "tst_docking.moc"
