// What each key does on the focused clock.
#include "clock/clockkeys.h"

#include <QtTest>

using namespace Dialmere::Clock;
using ClockKeys::Action;

// Registers Action with Qt's meta-type system so that QTest::addColumn<Action> and QFETCH can
// carry it in a data row.
Q_DECLARE_METATYPE(Action)

class TestClockKeys : public QObject {
    Q_OBJECT
private slots:
    // Each row gives a key, its modifiers as an int, and the Action that actionFor must return. A
    // default Action{} is what a key with no effect should return, as for Shift+Left and A.
    void actions_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<Action>("expected");
        // Modifiers are kept as plain ints so that every row fills an int column; actions() turns
        // them back into Qt::KeyboardModifiers.
        const int none = Qt::NoModifier, shift = Qt::ShiftModifier, ctrl = Qt::ControlModifier;
        QTest::newRow("F2 reloads") << int(Qt::Key_F2) << none << Action{Action::Signal, 113, {}};
        QTest::newRow("F5") << int(Qt::Key_F5) << none << Action{Action::Signal, 116, {}};
        QTest::newRow("F10 quits") << int(Qt::Key_F10) << none << Action{Action::Signal, 121, {}};
        // Plain F10 gives a Signal but Shift+F10 gives the Menu, so the modifiers alone decide
        // between these two rows.
        QTest::newRow("Shift+F10 menu") << int(Qt::Key_F10) << shift << Action{Action::Menu, 0, {}};
        QTest::newRow("Menu key") << int(Qt::Key_Menu) << none << Action{Action::Menu, 0, {}};
        QTest::newRow("Left") << int(Qt::Key_Left) << none << Action{Action::Move, 0, {-1, 0}};
        // With Ctrl the step is ten times the plain one: Left moves x by -1 and Ctrl+Left by -10.
        QTest::newRow("Ctrl+Left")
            << int(Qt::Key_Left) << ctrl << Action{Action::Move, 0, {-10, 0}};
        QTest::newRow("Down") << int(Qt::Key_Down) << none << Action{Action::Move, 0, {0, 1}};
        QTest::newRow("Ctrl+Up") << int(Qt::Key_Up) << ctrl << Action{Action::Move, 0, {0, -10}};
        // The keypad flag alone still counts as an unmodified arrow, unlike Shift, which turns
        // Left into no action.
        QTest::newRow("keypad Right")
            << int(Qt::Key_Right) << int(Qt::KeypadModifier) << Action{Action::Move, 0, {1, 0}};
        QTest::newRow("Shift+Left nothing") << int(Qt::Key_Left) << shift << Action{};
        QTest::newRow("Enter") << int(Qt::Key_Return) << none << Action{Action::ToggleFaces, 0, {}};
        QTest::newRow("Space") << int(Qt::Key_Space) << none << Action{Action::ToggleFaces, 0, {}};
        QTest::newRow("a letter") << int(Qt::Key_A) << none << Action{};
    }
    void actions() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(Action, expected);
        // The fields are compared one by one, with kind cast to int, so a failure names the field
        // that differs.
        const Action got = ClockKeys::actionFor(key, Qt::KeyboardModifiers(modifiers));
        QCOMPARE(int(got.kind), int(expected.kind));
        QCOMPARE(got.keyCode, expected.keyCode);
        QCOMPARE(got.by, expected.by);
    }
};

// A QCoreApplication is enough here, because these rows create no widget.
QTEST_GUILESS_MAIN(TestClockKeys)
#include "tst_clockkeys.moc"
