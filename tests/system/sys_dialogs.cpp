// The companion dialogs as the user meets them: the built programs on an X
// server with a window manager, driven by real keys and pointer moves.
#include "core/keys.h"
#include "core/store.h"
#include "core/timeformat.h"
#include "tests/support/testenv.h"

#include "tests/support/xdriver.h"

#include <QtTest>

#include <QElapsedTimer>
#include <QWidget>

using namespace Dialmere;

static TestEnv testEnv;

namespace {

QString modulePath(const QString& name) {
    return X::binDir() + "/modules/" + name;
}

// Whether what the screen shows in `r` changes within about a second, as a
// caption showing seconds does. A caption without seconds may change once,
// at a minute's turn, so it gets a second chance.
bool changesEverySecond(const QRect& r) {
    int changes = 0;
    for (int attempt = 0; attempt < 2; ++attempt) {
        const QImage before = X::grab(r);
        QTest::qWait(1300);
        if (X::grab(r) != before)
            ++changes;
    }
    return changes == 2;
}

// A program started as the clock starts a module; ended by the test if still
// running.
struct Module {
    QProcess process;
    explicit Module(const QString& name, const QString& path = QString()) {
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(path.isEmpty() ? modulePath(name) : path, {});
    }
    ~Module() {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
    bool endsWithin(int ms) {
        if (process.state() != QProcess::NotRunning && !process.waitForFinished(ms))
            return false;
        return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    }
};

QString settings(const char* key) {
    return Core::Store::get(Core::Keys::Section::Settings, key, "<absent>");
}

} // namespace

class TestDialogs : public QObject {
    Q_OBJECT

private slots:
    void init() { testEnv.clearStore(); }

    void settingsOkWithoutClock();
    void settingsOkReloadsTheClock();
    void settingsEscapeStoresNothing();
    void alarmTypedTime();
    void alarmUnreadableTimeIsTold();
    void aboutDragAndClose();
    void aboutTakesEscapeAtOnce();
};

// Enter presses OK; with no clock running the values are stored and the
// dialog ends at once, without a message.
void TestDialogs::settingsOkWithoutClock() {
    Module m("DMSettings");
    const QString id = X::waitForWindow("Settings");
    QVERIFY(!id.isEmpty());
    X::keys(id, {"ctrl+a"}); // the time format box has the focus
    X::type("h:mm:ss ampm");
    QElapsedTimer timer;
    timer.start();
    X::keys(id, {"Return"});
    QVERIFY(m.endsWithin(3000));
    QVERIFY2(timer.elapsed() < 2000, qPrintable(QString::number(timer.elapsed())));
    QCOMPARE(settings("TimeFormat"), QStringLiteral("h:mm:ss ampm"));
    QCOMPARE(settings("DateFormat"), QStringLiteral("mmm d, yyyy"));
    QCOMPARE(settings("DateToolTip"), QStringLiteral("1"));
    QCOMPARE(settings("Dock"), QStringLiteral("0"));
    QCOMPARE(settings("DockDistance"), QStringLiteral("20"));
    QCOMPARE(settings("OnTop"), QStringLiteral("0"));
    QCOMPARE(settings("QuickShow"), QStringLiteral("1"));
    QCOMPARE(settings("ShowTime"), QStringLiteral("3"));
}

// The clock runs with a sample skin, showing seconds. In DMSettings the user
// types a format without seconds and presses Enter: every key is stored, the
// clock takes F5 before DMSettings ends (its reload writes Version again),
// stays on top as it was, and its caption stops changing every second.
void TestDialogs::settingsOkReloadsTheClock() {
    const QString skins = X::binDir() + "/skins/tidewater/";
    QVERIFY(QFile::exists(skins + "tidewater.ini"));
    QVERIFY(Core::Store::save("Skin", "Type", "dm"));
    QVERIFY(Core::Store::save("Skin", "Dir", skins));
    QVERIFY(Core::Store::save("Skin", "Name", "tidewater.ini"));
    QVERIFY(Core::Store::save("Settings", "OnTop", "True")); // as the clock leaves it
    QVERIFY(Core::Store::save("Settings", "DateToolTip", "0"));

    Module clock("Dialmere", X::binDir() + "/Dialmere");
    const QString clockId = X::waitForWindow("Dialmere");
    QVERIFY(!clockId.isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(settings("Version"), QStringLiteral("1.1.0"), 5000);
    QVERIFY(X::hasState(clockId, "ABOVE"));
    const QRect face = X::geometry(clockId);
    QVERIFY(face.isValid());
    QVERIFY(changesEverySecond(face));

    // Only the clock's F5 reload writes this back.
    QVERIFY(Core::Store::save("Settings", "Version", "reloaded?"));
    Module dialog("DMSettings");
    const QString id = X::waitForWindow("Settings");
    QVERIFY(!id.isEmpty());
    X::keys(id, {"ctrl+a"});
    X::type("hh:mm");
    X::keys(id, {"Return"});
    QVERIFY(dialog.endsWithin(5000));
    // DMSettings waited for the clock: the reload ran before it ended.
    QCOMPARE(settings("Version"), QStringLiteral("1.1.0"));
    QCOMPARE(settings("TimeFormat"), QStringLiteral("hh:mm"));
    QCOMPARE(settings("OnTop"), QStringLiteral("1"));
    QCOMPARE(settings("DateToolTip"), QStringLiteral("0"));
    for (const char* key : {"DateFormat", "Dock", "DockDistance", "QuickShow", "ShowTime"})
        QVERIFY2(settings(key) != "<absent>", key);

    QVERIFY(clock.process.state() == QProcess::Running);
    QVERIFY(X::hasState(clockId, "ABOVE"));
    // Once the caption has taken the new format (and past a minute's turn).
    QTRY_VERIFY_WITH_TIMEOUT(!changesEverySecond(face), 10000);
}

void TestDialogs::settingsEscapeStoresNothing() {
    Module m("DMSettings");
    const QString id = X::waitForWindow("Settings");
    QVERIFY(!id.isEmpty());
    X::keys(id, {"ctrl+a"});
    X::type("hh");
    X::keys(id, {"Escape"});
    QVERIFY(m.endsWithin(3000));
    QVERIFY(!QFile::exists(testEnv.storeFile()));
}

// The typed time is read as a person means it and stored as the clock
// compares it; the window keeps out of the taskbar.
void TestDialogs::alarmTypedTime() {
    Module m("DMAlarm");
    const QString id = X::waitForWindow("Alarm");
    QVERIFY(!id.isEmpty());
    QVERIFY(X::hasState(id, "SKIP_TASKBAR"));
    X::keys(id, {"ctrl+a"}); // the time box has the focus
    X::type("7:30 pm");
    X::keys(id, {"Return"});
    QVERIFY(m.endsWithin(3000));
    QCOMPARE(Core::Store::get("Alarm", "Time", ""), Core::formatTime(QTime(19, 30), "hh:mm:00"));
    QCOMPARE(Core::Store::get("Alarm", "Type", ""), QStringLiteral("0"));
}

// A time that cannot be meant is stored as "alarm off", and the user is told
// so in a box that comes while the dialog is still up; the dialog closes once
// the box is confirmed. The fixed dialog offers no maximize.
void TestDialogs::alarmUnreadableTimeIsTold() {
    Module m("DMAlarm");
    const QString id = X::waitForWindow("Alarm");
    QVERIFY(!id.isEmpty());
    const QString actions = X::property(id, "_NET_WM_ALLOWED_ACTIONS");
    QVERIFY2(!actions.contains("_NET_WM_ACTION_MAXIMIZE"), qPrintable(actions));
    X::keys(id, {"ctrl+a"}); // the time box has the focus
    X::type("25:99");
    X::keys(id, {"Return"});
    QString box;
    X::waitFor([&] {
        for (const QString& w : X::windowsNamed("Alarm"))
            if (w != id)
                box = w;
        return !box.isEmpty();
    });
    QVERIFY2(!box.isEmpty(), "no warning came");
    QVERIFY(X::isViewable(id));
    QCOMPARE(m.process.state(), QProcess::Running);
    QCOMPARE(Core::Store::get("Alarm", "Time", ""), QStringLiteral("99:99:99"));
    X::keys(box, {"Return"});
    QVERIFY(m.endsWithin(3000));
}

void TestDialogs::aboutDragAndClose() {
    QVERIFY(Core::Store::save("Settings", "Version", "1.1.0"));
    Module m("DMAbout");
    const QString id = X::waitForWindow("About Dialmere");
    QVERIFY(!id.isEmpty());
    QVERIFY(X::hasState(id, "SKIP_TASKBAR"));
    // Placed by the window manager once it is active.
    QTRY_COMPARE_WITH_TIMEOUT(X::activeWindow(), id, 3000);
    const QPoint start = X::geometry(id).topLeft();

    // The right button moves nothing; the left one drags by the background.
    // Each drag starts where the window should be, so a move that should not
    // have been shows in the place the next drag leaves.
    X::drag(start + QPoint(20, 160), QPoint(60, 40), 3);
    X::drag(start + QPoint(20, 160), QPoint(60, 40), 1);
    QTRY_COMPARE(X::geometry(id).topLeft(), start + QPoint(60, 40));
    // A press on the description starts no drag.
    X::drag(start + QPoint(60 + 100, 40 + 100), QPoint(-50, 30), 1);
    X::drag(start + QPoint(60 + 20, 40 + 160), QPoint(-60, -40), 1);
    QTRY_COMPARE(X::geometry(id).topLeft(), start);

    // The "X" ends the program.
    X::clickAt(start + QPoint(260, 16));
    QVERIFY(m.endsWithin(3000));
}

// Started from another program's window, as from the clock's menu, DMAbout
// has the keyboard as soon as it is there: Escape, pressed without a click,
// closes it.
void TestDialogs::aboutTakesEscapeAtOnce() {
    QWidget other;
    other.setWindowTitle("Other");
    other.setGeometry(40, 40, 200, 120);
    other.show();
    QVERIFY(QTest::qWaitForWindowExposed(&other));
    const QString otherId = QString::number(other.winId());
    X::activate(otherId);
    QTRY_COMPARE_WITH_TIMEOUT(X::activeWindow(), otherId, 3000);

    Module m("DMAbout");
    const QString id = X::waitForWindow("About Dialmere");
    QVERIFY(!id.isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(X::activeWindow(), id, 3000);
    X::keys({"Escape"});
    QVERIFY(m.endsWithin(3000));
}

QTEST_MAIN(TestDialogs)
#include "sys_dialogs.moc"
