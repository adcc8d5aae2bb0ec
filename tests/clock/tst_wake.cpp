// What wakes the clock besides its second: the clock being set, the machine
// resuming, a new time zone. Each shows the new time in the caption and the
// date tooltip at once, tells an alarm missed meanwhile, and arms the timer
// from the new time; on the real clock the timer is the realtime one.
#include "clock/caption.h"
#include "clock/frmmain.h"
#include "clock/timewatch.h"
#include "core/keys.h"
#include "core/store.h"
#include "desktop/resumewatch.h"
#include "desktop/wallclock.h"
#include "desktop/zonewatch.h"
#include "tests/clock/skinfixture.h"
#include "tests/support/clockfakes.h"
#include "tests/support/testenv.h"

#include <QLabel>
#include <QSignalSpy>
#include <QtTest>

using namespace Dialmere;
using namespace Dialmere::Clock;

static TestEnv testEnv;

namespace {

// A made-up clock that notes when it is told of a new zone.
class ZoneClock : public FakeClock {
public:
    using FakeClock::FakeClock;
    void zoneChanged() override { ++zoneChanges; }
    int zoneChanges = 0;
};

} // namespace

class TestWake : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { quietOffscreenWarnings(); }
    void init() { testEnv.clearStore(); }

    void wakeUps_data();
    void wakeUps();
    void realClockTicksOnTheSecond();
};

void TestWake::wakeUps_data() {
    QTest::addColumn<QString>("source");
    QTest::newRow("clock set") << "clock set";
    QTest::newRow("resume") << "resume";
    QTest::newRow("zone change") << "zone change";
}

void TestWake::wakeUps() {
    QFETCH(QString, source);
    ZoneClock clock(QDateTime(QDate(2001, 12, 8), QTime(19, 5, 9)));
    FakeMessages messages;
    FakeProcesses processes;
    FakeTrayMaker trays;
    SkinFixture fixture;
    fixture.save("s", "face.png", SkinFixture::picture({60, 30}, Qt::darkBlue));
    SkinFixture::select(fixture.write("s", "s.ini", "[background]\nimage=face.png\n"), "s.ini",
                        "dm");
    Core::Store::saveKey(Core::Keys::Alarm::Time, "07:30:00");
    Core::Store::saveKey(Core::Keys::Alarm::Type, "1");
    frmMain frm;
    QVERIFY(frm.start());
    QCOMPARE(frm.lblClock->text(), QString("19:05:09"));
    auto* watch = frm.findChild<TimeWatch*>();
    QVERIFY(watch);
    QTRY_VERIFY(watch->zoneWatch()); // it starts watching once the event loop runs

    // Next morning, in the alarm's minute: the evening's timer means nothing.
    clock.time = QDateTime(QDate(2001, 12, 9), QTime(7, 30, 0, 400));
    if (source == "clock set")
        QVERIFY(QMetaObject::invokeMethod(frm.timTimer, "clockSet"));
    else if (source == "resume")
        emit watch->resumeWatch()->resumed();
    else
        emit watch->zoneWatch()->zoneChanged();
    QCOMPARE(frm.lblClock->text(), QString("07:30:00"));
    QCOMPARE(frm.lblClock->toolTip(), QString("Dec 9, 2001"));
    QCOMPARE(messages.lines(), QStringList{"Alarm: Alarm at 07:30 was missed"});
    QCOMPARE(messages.beeps, 0);
    QCOMPARE(clock.zoneChanges, source == "zone change" ? 1 : 0);
    QVERIFY(frm.timTimer->isActive());
    QCOMPARE(frm.timTimer->interval(), 600);
}

// The real clock: the tick is armed on the realtime clock for the next
// second and shows that second when it comes.
void TestWake::realClockTicksOnTheSecond() {
    FakeMessages messages;
    frmMain frm;
    frm.show();
    QVERIFY(frm.lblClock->isVisible());
    frm.wake();
#ifdef Q_OS_LINUX
    QVERIFY(frm.timTimer->watchesClockSets());
#endif
    QVERIFY(frm.timTimer->isActive());
    QVERIFY(frm.timTimer->interval() <= 1000);
    qint64 firedAt = 0;
    QString shown;
    // Connected after the window's own handler: sees what it showed.
    connect(frm.timTimer, &Desktop::RealtimeTimer::timeout, this, [&] {
        firedAt = Desktop::WallClock::nowMs();
        shown = frm.lblClock->text();
    });
    QSignalSpy fired(frm.timTimer, &Desktop::RealtimeTimer::timeout);
    QVERIFY(fired.wait(5000));
    // The second shown is the one that just began (or, on a busy machine,
    // the one before the reading here).
    const QStringList seconds{
        QDateTime::fromMSecsSinceEpoch(firedAt).time().toString("hh:mm:ss"),
        QDateTime::fromMSecsSinceEpoch(firedAt - 1000).time().toString("hh:mm:ss")};
    QVERIFY2(seconds.contains(shown), qPrintable(shown + " at " + seconds.first()));
    QVERIFY(frm.timTimer->isActive());
    QVERIFY(frm.timTimer->interval() <= 1000);
}

QTEST_MAIN(TestWake)
#include "tst_wake.moc"
