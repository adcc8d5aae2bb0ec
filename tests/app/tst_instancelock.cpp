// The lock two starting clocks share: one holder at a time, a bounded wait
// for the other, free again once the holder lets go, and a file left by a
// program that died (in the old lock file's form) is no hindrance.
#include "app/instancelock.h"
#include "tests/support/testenv.h"

#include <QElapsedTimer>
#include <QFile>
#include <QtTest>

using namespace Dialmere;

static TestEnv testEnv;

class TestInstanceLock : public QObject {
    Q_OBJECT
private slots:
    void oneHolderAtATime();
    void leftoverFileIsNoHindrance();
};

void TestInstanceLock::oneHolderAtATime() {
    const QString path = testEnv.runtimeDir() + "/one.lock";
    auto first = std::make_unique<App::InstanceLock>(path, 0);
    QVERIFY(first->locked());
    QElapsedTimer timer;
    timer.start();
    {
        const App::InstanceLock second(path, 150);
        QVERIFY(!second.locked());
        QVERIFY(timer.elapsed() >= 150); // waited its time
        QVERIFY(timer.elapsed() < 1500); // and no longer
    }
    first.reset();
    const App::InstanceLock third(path, 0);
    QVERIFY(third.locked());
    QCOMPARE(QFile(path).size(), 0); // nothing written, so nothing to flush
}

void TestInstanceLock::leftoverFileIsNoHindrance() {
    const QString path = testEnv.runtimeDir() + "/left.lock";
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("999999999\nDialmere\nhost\n");
    f.close();
    const App::InstanceLock lock(path, 0);
    QVERIFY(lock.locked());
}

QTEST_MAIN(TestInstanceLock)
#include "tst_instancelock.moc"
