// The wall clock as the platform gives it: the timer on the realtime clock
// (fires on its moment, cancelled when the clock is set), the local offset
// kept for a minute, the watch on /etc/localtime and logind's resume signal.
#include "desktop/realtimetimer.h"
#include "desktop/resumewatch.h"
#include "desktop/wallclock.h"
#include "desktop/zonewatch.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#ifdef Q_OS_LINUX
#include <cerrno>
#include <ctime>
#include <sys/wait.h>
#include <unistd.h>
#endif

using namespace Dialmere::Desktop;

Q_DECLARE_METATYPE(RealtimeTimer::Kind)

namespace {

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

bool relink(const QString& target, const QString& link) {
    return QFile::link(target, link);
}

} // namespace

class TestWallClock : public QObject {
    Q_OBJECT
private slots:
    void cleanupTestCase();

    void firesOnItsMoment_data();
    void firesOnItsMoment();
    void pastMomentFiresAtOnce();
    void stoppedOrReplacedFiresNoMore();
    void settingTheClockCancels();

    void offsetKeptForTheMinute();

    void zoneChanges_data();
    void zoneChanges();
    void otherFilesAreNoChange();

    void resumeIsTold();
    void withoutBusNothingChanges();

private:
    QProcess* m_bus = nullptr;
};

void TestWallClock::cleanupTestCase() {
    if (m_bus) {
        m_bus->terminate();
        m_bus->waitForFinished(5000);
        delete m_bus;
    }
}

void TestWallClock::firesOnItsMoment_data() {
    QTest::addColumn<RealtimeTimer::Kind>("kind");
    QTest::newRow("timerfd") << RealtimeTimer::Kind::Best;
    QTest::newRow("plain timer, as without timerfd") << RealtimeTimer::Kind::Plain;
}

void TestWallClock::firesOnItsMoment() {
    QFETCH(RealtimeTimer::Kind, kind);
    RealtimeTimer timer(nullptr, kind);
#ifdef Q_OS_LINUX
    QCOMPARE(timer.watchesClockSets(), kind == RealtimeTimer::Kind::Best);
#endif
    qint64 firedAt = 0;
    connect(&timer, &RealtimeTimer::timeout, this, [&] { firedAt = WallClock::nowMs(); });
    QSignalSpy fired(&timer, &RealtimeTimer::timeout);
    const qint64 due = WallClock::nowMs() + 200;
    timer.startAt(due);
    QVERIFY(timer.isActive());
    QVERIFY(timer.interval() > 100 && timer.interval() <= 200);
    QVERIFY(fired.wait(5000));
    QCOMPARE(fired.size(), 1);
    QVERIFY(!timer.isActive());
    // Never before its moment on the wall clock (the plain timer counts
    // whole milliseconds of another clock: one of slack).
    const int slack = kind == RealtimeTimer::Kind::Best ? 0 : 1;
    QVERIFY2(firedAt >= due - slack, qPrintable(QString::number(firedAt - due)));
}

void TestWallClock::pastMomentFiresAtOnce() {
    RealtimeTimer timer;
    QSignalSpy fired(&timer, &RealtimeTimer::timeout);
    timer.startAt(WallClock::nowMs() - 5000);
    QCOMPARE(timer.interval(), 0);
    QVERIFY(fired.wait(5000));
}

void TestWallClock::stoppedOrReplacedFiresNoMore() {
    RealtimeTimer timer;
    QSignalSpy fired(&timer, &RealtimeTimer::timeout);
    timer.startAt(WallClock::nowMs() + 100);
    timer.stop();
    QVERIFY(!timer.isActive());
    // Nothing within 400 ms, four times the wait it had.
    QVERIFY(!fired.wait(400));
    // Armed again for later, then for sooner: the sooner moment replaces it.
    timer.startAt(WallClock::nowMs() + 60000);
    timer.startAt(WallClock::nowMs() + 50);
    QVERIFY(fired.wait(5000));
    QCOMPARE(fired.size(), 1);
    // A span on another clock (a made-up time) uses the plain timer.
    timer.start(30);
    QCOMPARE(timer.interval(), 30);
    QVERIFY(fired.wait(5000));
    QCOMPARE(fired.size(), 2);
}

// Setting the realtime clock needs CAP_SYS_TIME and touches the whole
// machine, so this runs only when asked for with DIALMERE_TEST_SET_CLOCK=1.
// A child sets the clock to the time it already has (its distance to the
// monotonic clock kept, so nothing is left wrong); the kernel cancels the
// timer all the same. A time namespace (unshare --time) would not do: it
// offsets only the monotonic and boot-time clocks. Without the permission,
// the tick's answer to a set clock is shown through the timer's clockSet()
// signal in the clock's tests.
void TestWallClock::settingTheClockCancels() {
#ifdef Q_OS_LINUX
    if (qEnvironmentVariableIsEmpty("DIALMERE_TEST_SET_CLOCK"))
        QSKIP("sets the system clock to its own time: run with DIALMERE_TEST_SET_CLOCK=1");
    RealtimeTimer timer;
    QVERIFY(timer.watchesClockSets());
    QSignalSpy set(&timer, &RealtimeTimer::clockSet);
    QSignalSpy fired(&timer, &RealtimeTimer::timeout);
    timer.startAt(WallClock::nowMs() + 60000);

    timespec real{}, mono{};
    ::clock_gettime(CLOCK_REALTIME, &real);
    ::clock_gettime(CLOCK_MONOTONIC, &mono);
    const qint64 aheadNs = (qint64(real.tv_sec) - mono.tv_sec) * 1000000000LL +
                           (real.tv_nsec - mono.tv_nsec); // realtime minus monotonic
    const pid_t child = ::fork();
    if (child == 0) {
        timespec now{};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        const qint64 ns = qint64(now.tv_sec) * 1000000000LL + now.tv_nsec + aheadNs;
        const timespec to{time_t(ns / 1000000000LL), long(ns % 1000000000LL)};
        ::_exit(::clock_settime(CLOCK_REALTIME, &to) == 0 ? 0 : errno == EPERM ? 77 : 1);
    }
    QVERIFY(child > 0);
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77)
        QSKIP("this machine does not let us set its clock");
    QCOMPARE(WEXITSTATUS(status), 0);

    ::clock_gettime(CLOCK_REALTIME, &real);
    ::clock_gettime(CLOCK_MONOTONIC, &mono);
    const qint64 afterNs =
        (qint64(real.tv_sec) - mono.tv_sec) * 1000000000LL + (real.tv_nsec - mono.tv_nsec);
    QVERIFY2(qAbs(afterNs - aheadNs) < 1000000, "the clock moved by a millisecond or more");
    QVERIFY(set.wait(5000));
    QCOMPARE(set.size(), 1);
    QCOMPARE(fired.size(), 0);
    QVERIFY(!timer.isActive());
#else
    QSKIP("timerfd is Linux only");
#endif
}

// The offset is asked of the zone once a minute; a new zone shows at once
// when it is made known, and at the next minute anyway. Zones are given as
// TZ rules, so no zone files are needed.
void TestWallClock::offsetKeptForTheMinute() {
#ifdef Q_OS_UNIX
    const QByteArray oldTz = qgetenv("TZ");
    const bool hadTz = qEnvironmentVariableIsSet("TZ");
    auto restore = qScopeGuard([&] {
        if (hadTz)
            qputenv("TZ", oldTz);
        else
            qunsetenv("TZ");
        ::tzset();
    });
    // Central European time; summer time from the last Sunday in March.
    qputenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");
    WallClock wall;
    const qint64 before =
        QDateTime(QDate(2001, 3, 25), QTime(0, 59, 59), Qt::UTC).toMSecsSinceEpoch();
    QCOMPARE(wall.offsetAt(before), 3600);
    QCOMPARE(wall.offsetAt(before + 1000), 7200); // 01:00 UTC: summer time
    qputenv("TZ", "<+0545>-5:45");
    QCOMPARE(wall.offsetAt(before + 2000), 7200); // the same minute: kept
    wall.forgetZone();
    QCOMPARE(wall.offsetAt(before + 2000), 5 * 3600 + 45 * 60);
    qputenv("TZ", "UTC0");
    QCOMPARE(wall.offsetAt(before + 61000), 0); // the next minute looks again

    const QDateTime now = wall.now();
    QCOMPARE(now.offsetFromUtc(), 0);
    QVERIFY(qAbs(now.toMSecsSinceEpoch() - QDateTime::currentMSecsSinceEpoch()) < 1000);
#else
    QSKIP("TZ rules are read by the C library of Unix systems");
#endif
}

void TestWallClock::zoneChanges_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("relinked at once (rename of a new link)") << "rename link";
    QTest::newRow("relinked in two steps (ln -sf)") << "unlink, link";
    QTest::newRow("replaced by a copy") << "rename file";
    QTest::newRow("written in place") << "write";
    QTest::newRow("the zone file it links to replaced") << "replace target";
}

void TestWallClock::zoneChanges() {
#ifndef Q_OS_LINUX
    QSKIP("inotify is Linux only");
#endif
    QFETCH(QString, how);
    QTemporaryDir dir;
    const QString zoneA = dir.filePath("zoneA"), zoneB = dir.filePath("zoneB");
    const QString localtime = dir.filePath("localtime");
    QVERIFY(writeFile(zoneA, "TZif A"));
    QVERIFY(writeFile(zoneB, "TZif B"));
    QVERIFY(relink(zoneA, localtime));
    ZoneWatch watch(nullptr, localtime);
    QVERIFY(watch.watching());
    QSignalSpy changed(&watch, &ZoneWatch::zoneChanged);

    if (how == "rename link") {
        QVERIFY(relink(zoneB, dir.filePath(".localtime.new")));
        QVERIFY(::rename(QFile::encodeName(dir.filePath(".localtime.new")).constData(),
                         QFile::encodeName(localtime).constData()) == 0);
    } else if (how == "unlink, link") {
        QVERIFY(QFile::remove(localtime));
        QVERIFY(relink(zoneB, localtime));
    } else if (how == "rename file") {
        QVERIFY(writeFile(dir.filePath(".localtime.new"), "TZif C"));
        QVERIFY(::rename(QFile::encodeName(dir.filePath(".localtime.new")).constData(),
                         QFile::encodeName(localtime).constData()) == 0);
    } else if (how == "write") {
        QVERIFY(writeFile(localtime, "TZif A, new rules"));
    } else {
        QVERIFY(writeFile(dir.filePath("zoneA.new"), "TZif A, new rules"));
        QVERIFY(::rename(QFile::encodeName(dir.filePath("zoneA.new")).constData(),
                         QFile::encodeName(zoneA).constData()) == 0);
    }
    QVERIFY(changed.wait(5000));
    // Told once: nothing more within three times the settling time.
    QVERIFY(!changed.wait(3 * ZoneWatch::SettleMs));
    QCOMPARE(changed.size(), 1);

    // Whatever the file is now, a write to it is seen too.
    QVERIFY(writeFile(localtime, "TZif, written again"));
    QVERIFY(changed.wait(5000));
    QCOMPARE(changed.size(), 2);
}

void TestWallClock::otherFilesAreNoChange() {
    QTemporaryDir dir;
    QVERIFY(writeFile(dir.filePath("zoneA"), "TZif A"));
    QVERIFY(relink(dir.filePath("zoneA"), dir.filePath("localtime")));
    ZoneWatch watch(nullptr, dir.filePath("localtime"));
    QSignalSpy changed(&watch, &ZoneWatch::zoneChanged);
    QVERIFY(writeFile(dir.filePath("hostname"), "clockbox"));
    QVERIFY(writeFile(dir.filePath("localtime.bak"), "TZif"));
    QVERIFY(QFile::remove(dir.filePath("hostname")));
    // Nothing within half a second, five times the settling time.
    QVERIFY(!changed.wait(5 * ZoneWatch::SettleMs));
}

// A bus of our own plays the system bus, and a second connection on it
// plays logind.
void TestWallClock::resumeIsTold() {
    const QString daemon = QStandardPaths::findExecutable("dbus-daemon");
    if (daemon.isEmpty())
        QSKIP("no dbus-daemon to play the system bus");
    m_bus = new QProcess;
    m_bus->start(daemon, {"--session", "--nofork", "--nopidfile", "--print-address"});
    QVERIFY(m_bus->waitForStarted(5000));
    QElapsedTimer waited;
    waited.start();
    while (!m_bus->canReadLine() && waited.elapsed() < 10000)
        m_bus->waitForReadyRead(1000);
    const QString address = QString::fromUtf8(m_bus->readLine()).trimmed();
    QVERIFY2(!address.isEmpty(), "dbus-daemon gave no address");

    ResumeWatch watch(nullptr, address);
    QVERIFY(watch.watching());
    QSignalSpy resumed(&watch, &ResumeWatch::resumed);
    QDBusConnection logind = QDBusConnection::connectToBus(address, "logind");
    QVERIFY(logind.isConnected());
    QVERIFY(logind.registerService("org.freedesktop.login1"));
    auto prepareForSleep = [&](bool sleeping) {
        QDBusMessage signal = QDBusMessage::createSignal(
            "/org/freedesktop/login1", "org.freedesktop.login1.Manager", "PrepareForSleep");
        signal << sleeping;
        QVERIFY(logind.send(signal));
    };
    // Going to sleep says nothing; the signals arrive in order, so when the
    // wake-up has been told, the one before it was not.
    prepareForSleep(true);
    prepareForSleep(false);
    QVERIFY(resumed.wait(5000));
    QCOMPARE(resumed.size(), 1);
    prepareForSleep(true);
    prepareForSleep(false);
    QVERIFY(resumed.wait(5000));
    QCOMPARE(resumed.size(), 2);
    QDBusConnection::disconnectFromBus("logind");
    QDBusConnection::disconnectFromBus(address);
}

void TestWallClock::withoutBusNothingChanges() {
    const QString nowhere = "unix:path=" + QDir::tempPath() + "/no-such-bus-socket";
    ResumeWatch watch(nullptr, nowhere);
    QVERIFY(!watch.watching());
    QDBusConnection::disconnectFromBus(nowhere);
}

QTEST_GUILESS_MAIN(TestWallClock)
#include "tst_wallclock.moc"
