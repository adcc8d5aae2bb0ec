// The clock without a mouse, with real keys on a real X server: Shift+F10 and
// the menu key open its popup menu, the arrow keys move it (Ctrl: ten pixels
// a press) and the place is stored as after a drag, Enter switches the faces.
#include "core/store.h"
#include "tests/support/testenv.h"
#include "tests/support/xdriver.h"

#include <QtTest>

using namespace Dialmere;

static TestEnv testEnv;

namespace {

QString clockWindow() {
    return X::windowsNamed("Dialmere").value(0);
}

// The menus of the clock's program open now.
QStringList menus(const QString& clock) {
    return X::popups("Dialmere", {clock});
}

} // namespace

class SysKeyboard : public QObject {
    Q_OBJECT
private slots:
    void menuMoveAndFacesByKeys();
};

void SysKeyboard::menuMoveAndFacesByKeys() {
    const QString bin = X::binDir();
    Core::Store::save("Skin", "Dir", bin + "/skins/tidewater/");
    Core::Store::save("Skin", "Name", "tidewater.ini");
    Core::Store::save("Skin", "Type", "dm");
    Core::Store::save("Settings", "LeftStart", "3000"); // 200 pixels
    Core::Store::save("Settings", "TopStart", "1500");  // 100 pixels
    Core::Store::save("Settings", "Dock", "False");
    QProcess clock;
    clock.setProcessChannelMode(QProcess::ForwardedChannels);
    clock.start(bin + "/Dialmere", {});
    QVERIFY(clock.waitForStarted());
    QString id;
    QVERIFY(X::waitFor([&] { return !(id = clockWindow()).isEmpty(); }, 10000));
    QTRY_COMPARE_WITH_TIMEOUT(X::geometry(id).topLeft(), QPoint(200, 100), 5000);

    for (const char* opener : {"shift+F10", "Menu"}) {
        X::keys(id, {opener});
        QVERIFY2(X::waitFor([&] { return !menus(id).isEmpty(); }, 5000), opener);
        X::keys({"Escape"});
        QVERIFY2(X::waitFor([&] { return menus(id).isEmpty(); }, 5000), opener);
    }

    X::keys(id, {"Left"});
    QTRY_COMPARE_WITH_TIMEOUT(X::geometry(id).topLeft(), QPoint(199, 100), 5000);
    X::keys(id, {"ctrl+Left"});
    QTRY_COMPARE_WITH_TIMEOUT(X::geometry(id).topLeft(), QPoint(189, 100), 5000);
    X::keys(id, {"ctrl+Down"});
    QTRY_COMPARE_WITH_TIMEOUT(X::geometry(id).topLeft(), QPoint(189, 110), 5000);

    // Enter switches to the hidden face, whose outline is the porthole's.
    const QString shown = X::shapeSize(id);
    X::keys(id, {"Return"});
    QVERIFY(X::waitFor([&] { return X::shapeSize(id) != shown; }, 5000));
    X::keys(id, {"Return"});
    QVERIFY(X::waitFor([&] { return X::shapeSize(id) == shown; }, 5000));

    // Stored as a drag's place is: when the clock ends.
    X::keys(id, {"F10"});
    QVERIFY(clock.waitForFinished(10000));
    QCOMPARE(Core::Store::get("Settings", "LeftStart", ""), QString::number(189 * 15));
    QCOMPARE(Core::Store::get("Settings", "TopStart", ""), QString::number(110 * 15));
}

QTEST_MAIN(SysKeyboard)
#include "sys_keyboard.moc"
