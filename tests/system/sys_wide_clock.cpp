// The clock on a desktop 3000 pixels wide: it comes back where it was, also
// far beyond 2184 pixels (32767 twips), and a stored place off the screen
// puts it wholly on the screen in its skin's size.
#include "app/keysignal.h"
#include "core/store.h"
#include "tests/support/testenv.h"
#include "tests/support/xdriver.h"

#include <QtTest>

using namespace Dialmere;

static TestEnv testEnv;

class SysWideClock : public QObject {
    Q_OBJECT
private slots:
    void init() { testEnv.clearStore(); }
    void comesBackInItsPlace_data();
    void comesBackInItsPlace();
};

void SysWideClock::comesBackInItsPlace_data() {
    QTest::addColumn<QString>("left"); // LeftStart and TopStart as stored
    QTest::addColumn<QString>("top");
    QTest::addColumn<QPoint>("expected");
    // The sample skin "tidewater" is 236 x 72.
    QTest::newRow("2500 pixels from the left") << "37500"
                                               << "1500" << QPoint(2500, 100);
    QTest::newRow("beyond the right edge") << "60000"
                                           << "1500" << QPoint(3000 - 236, 100);
    QTest::newRow("a corner seen only") << "44850"
                                        << "11925" << QPoint(3000 - 236, 800 - 72);
    QTest::newRow("an edge seen only") << "15000"
                                       << "11925" << QPoint(1000, 800 - 72);
}

void SysWideClock::comesBackInItsPlace() {
    QFETCH(QString, left);
    QFETCH(QString, top);
    QFETCH(QPoint, expected);
    const QString bin = X::binDir();
    QVERIFY2(!bin.isEmpty(), "DIALMERE_BIN_DIR is not set");
    Core::Store::save("Skin", "Dir", bin + "/skins/tidewater/");
    Core::Store::save("Skin", "Name", "tidewater.ini");
    Core::Store::save("Skin", "Type", "dm");
    Core::Store::save("Settings", "LeftStart", left);
    Core::Store::save("Settings", "TopStart", top);

    QProcess clock;
    clock.setProcessChannelMode(QProcess::ForwardedChannels);
    clock.start(bin + "/Dialmere", {});
    QVERIFY(clock.waitForStarted());
    QString id;
    QVERIFY(!(id = X::waitForWindow("Dialmere")).isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(X::geometry(id), QRect(expected, QSize(236, 72)), 5000);

    // It stores the place it stands at, and finds it again.
    // Quit through the key signal: a key typed at a window in a corner of the
    // screen may be lost to the focus, and the place is what is tested here.
    QVERIFY(App::KeySignal::send(App::KeySignal::F10, true, 5000));
    // Reaped already when the send ran events: waitForFinished() says false then.
    QVERIFY(clock.state() == QProcess::NotRunning || clock.waitForFinished(10000));
    QCOMPARE(Core::Store::get("Settings", "LeftStart", ""), QString::number(expected.x() * 15));
    QCOMPARE(Core::Store::get("Settings", "TopStart", ""), QString::number(expected.y() * 15));
}

QTEST_MAIN(SysWideClock)
#include "sys_wide_clock.moc"
