// Dragging arithmetic shared by the clock and the about window: the press
// point stays under the pointer.
#include "core/drag.h"

#include <QtTest>

using namespace Dialmere;

class TestDrag : public QObject {
    Q_OBJECT

private slots:
    void dragKeepsPressPointUnderPointer_data();
    void dragKeepsPressPointUnderPointer();
};

// A window at (1500, 1500) twips, its caption at (300, 150) inside it. The
// pointer is pressed at a screen point and moved by (dx, dy); every element
// reports positions relative to itself.
void TestDrag::dragKeepsPressPointUnderPointer_data() {
    QTest::addColumn<QPointF>("elementOffset"); // the pressed element in the window
    QTest::addColumn<QPointF>("dxy");
    QTest::newRow("background") << QPointF(0, 0) << QPointF(450, -300);
    QTest::newRow("caption") << QPointF(300, 150) << QPointF(450, -300);
    QTest::newRow("caption, left and up beyond the screen")
        << QPointF(300, 150) << QPointF(-3000, -4500);
    QTest::newRow("no move") << QPointF(300, 150) << QPointF(0, 0);
}

void TestDrag::dragKeepsPressPointUnderPointer() {
    QFETCH(QPointF, elementOffset);
    QFETCH(QPointF, dxy);
    QPointF window(1500, 1500);
    const QPointF pressScreen(1500 + 400, 1500 + 200);
    const QPointF inElement = pressScreen - window - elementOffset;
    const Core::Drag s = Core::Drag::pressAt(window.x(), window.y(), inElement.x(), inElement.y());
    QVERIFY(s.dragging);
    QCOMPARE(s.startLeft, 1500.f);

    // Move in three steps, each event relative to the window where it stands.
    for (int step = 1; step <= 3; ++step) {
        const QPointF pointer = pressScreen + dxy * step / 3;
        const QPointF local = pointer - window - elementOffset;
        window = s.to(window.x(), window.y(), local.x(), local.y());
        // The press point is still under the pointer.
        QCOMPARE(window + elementOffset + inElement, pointer);
    }
    QCOMPARE(window, QPointF(1500, 1500) + dxy);
}

QTEST_GUILESS_MAIN(TestDrag)
#include "tst_drag.moc"
