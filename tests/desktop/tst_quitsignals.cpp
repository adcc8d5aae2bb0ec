// SIGTERM, SIGINT and SIGHUP become a Qt signal in the event loop, where the
// program can end as its Quit does.
#include "desktop/quitsignals.h"

#include <QtTest>

#include <QSignalSpy>
#include <csignal>

using namespace Dialmere;

class TestQuitSignals : public QObject {
    Q_OBJECT

private slots:
    void signalsArriveInTheEventLoop_data();
    void signalsArriveInTheEventLoop();
    void oneCatcherAtATime();
};

void TestQuitSignals::signalsArriveInTheEventLoop_data() {
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
    QTest::newRow("SIGHUP") << int(SIGHUP);
}

void TestQuitSignals::signalsArriveInTheEventLoop() {
    QFETCH(int, signalNumber);
    Desktop::QuitSignals catcher;
    QVERIFY(catcher.isActive());
    QSignalSpy received(&catcher, &Desktop::QuitSignals::received);
    QCOMPARE(::raise(signalNumber), 0); // the test lives on: it was caught
    QCOMPARE(received.size(), 0);       // nothing ran inside the handler
    QTRY_COMPARE(received.size(), 1);
    QCOMPARE(received[0][0].toInt(), signalNumber);
}

void TestQuitSignals::oneCatcherAtATime() {
    Desktop::QuitSignals first;
    Desktop::QuitSignals second;
    QVERIFY(first.isActive());
    QVERIFY(!second.isActive());
    QSignalSpy received(&first, &Desktop::QuitSignals::received);
    ::raise(SIGTERM);
    QTRY_COMPARE(received.size(), 1);
}

QTEST_GUILESS_MAIN(TestQuitSignals)
#include "tst_quitsignals.moc"
