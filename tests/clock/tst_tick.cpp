// The once-a-second work: caption, minute check with alarm and tooltip, and
// the quick-show timing, driven with made-up times and a fake window.
#include "clock/ticklogic.h"
#include "core/keys.h"
#include "core/store.h"
#include "tests/support/fakes.h"
#include "tests/support/testenv.h"

#include <QtTest>
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
#include <QTimeZone>
#endif

using namespace Dialmere;

using namespace Dialmere::Clock;

// init() clears its store before every test row, so alarm and show-time keys never carry over from
// one row to the next.
static TestEnv testEnv;

namespace {

// Records what TickLogic asks of the window, so tests can check captions, tooltips, hides and
// focus without a real window.
class FakeHost : public TickHost {
public:
    void setCaption(const QString& text) override { caption = text; }
    // Returns the last text that was set, which lets TickLogic skip a set when the text would not
    // change (tooltipRules counts this).
    QString captionToolTip() const override { return tooltip; }
    void setCaptionToolTip(const QString& text) override {
        tooltip = text;
        // Counts every set, so a repeated set of the same text can be told apart from no set at
        // all.
        ++tooltipSets;
    }
    // Keeps every setHide call in order; quickShow checks for exactly one true.
    void setHide(bool hide) override { hides.append(hide); }
    void focusIfVisible() override { ++focused; }
    // There is no window to parent message boxes on.
    QWidget* messageParent() override { return nullptr; }

    QString caption;
    QString tooltip;
    int tooltipSets = 0;
    QList<bool> hides;
    int focused = 0;
};

// 07:29:55 is five seconds before the 07:30:00 alarm that most rows use, so kBase.addSecs(5) is
// the alarm second.
const QDateTime kBase(QDate(2001, 12, 8), QTime(7, 29, 55));

// The local time as the real clock gives it: an instant with its offset.
QDateTime atOffset(qint64 utcMs, int offset) {
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    // Both branches build the same fixed-offset time; from Qt 6.5 QTimeZone is used because the
    // Qt::OffsetFromUTC overload is deprecated there.
    return QDateTime::fromMSecsSinceEpoch(utcMs, QTimeZone::fromSecondsAheadOfUtc(offset));
#else
    return QDateTime::fromMSecsSinceEpoch(utcMs, Qt::OffsetFromUTC, offset);
#endif
}

qint64 utcOf(const QDate& date, const QTime& time, int offset) {
    // Reads the date and time as if they were UTC and then subtracts the offset: 07:28:30 at +3600
    // is the UTC instant 06:28:30.
    return QDateTime(date, time, Qt::UTC).toMSecsSinceEpoch() - qint64(offset) * 1000;
}

// A null type leaves the type key unwritten, so the row that passes QString() tests an absent
// type; an empty string would still be saved.
void saveAlarm(const QString& time, const QString& type = QString()) {
    Core::Store::saveKey(Core::Keys::Alarm::Time, time);
    if (!type.isNull())
        Core::Store::saveKey(Core::Keys::Alarm::Type, type);
}

} // namespace

class TestTick : public QObject {
    Q_OBJECT
private slots:
    void init();

    void caption_data();
    void caption();
    void alarmFiresOncePerOccurrence_data();
    void alarmFiresOncePerOccurrence();
    void alarmActions_data();
    void alarmActions();
    void alarmProgramThatCannotStartIsNamed();
    void firstMinuteCheck_data();
    void firstMinuteCheck();
    void tooltipRules();
    void quickShow_data();
    void quickShow();
    void nextTick_data();
    void nextTick();
    void everySecondShownOnce_data();
    void everySecondShownOnce();
    void alarmWhileCaptionHidden_data();
    void alarmWhileCaptionHidden();
    void timeJumps_data();
    void timeJumps();
    void alarmText_data();
    void alarmText();

private:
    // Record the message boxes, beeps and program starts an alarm causes; init() empties both
    // before every row.
    FakeMessages messages;
    FakeProcesses processes;
};

void TestTick::init() {
    testEnv.clearStore();
    messages.clear();
    processes.clear();
}

void TestTick::caption_data() {
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("expected");
    // For hour 19, h and hh both give two digits, so both formats show 19:05:09.
    QTest::newRow("hh:mm:ss") << "hh:mm:ss"
                              << "19:05:09";
    QTest::newRow("h:mm:ss") << "h:mm:ss"
                             << "19:05:09";
    // The caption is built from the time of day alone: the year comes out as 1899, not the 2001 of
    // the tick.
    QTest::newRow("date tokens show the zero date") << "yyyy hh"
                                                    << "1899 19";
}

void TestTick::caption() {
    QFETCH(QString, format);
    QFETCH(QString, expected);
    TickLogic logic;
    ClockState state;
    state.timeFormat = format;
    FakeHost host;
    // A single tick is enough to set the caption; no earlier tick is needed.
    logic.tick(QDateTime(QDate(2001, 12, 8), QTime(19, 5, 9)), state, host);
    QCOMPARE(host.caption, expected);
}

void TestTick::alarmFiresOncePerOccurrence_data() {
    QTest::addColumn<QString>("alarm");
    QTest::addColumn<QList<int>>("ticks"); // seconds after 07:29:55 on 8 Dec 2001
    QTest::addColumn<int>("fired");
    const QList<int> everySecond = {0, 1, 2, 3, 4, 5, 6, 7};
    QTest::newRow("on its second") << "07:30:00" << everySecond << 1;
    // 99:99:99 never matches a time of day (alarmText gives -1), so nothing fires.
    QTest::newRow("no alarm") << "99:99:99" << everySecond << 0;
    QTest::newRow("not this minute") << "07:31:00" << everySecond << 0;
    // No tick lands on 07:30:00 (offsets 3, 4, 6, 7), yet the alarm fires once, so firing does not
    // need a tick on the exact second.
    QTest::newRow("skipped second") << "07:30:00" << QList<int>{3, 4, 6, 7} << 1;
    // The second tick is 07:30:04, four seconds late, and it still fires.
    QTest::newRow("late tick a few seconds on") << "07:30:00" << QList<int>{4, 9} << 1;
    QTest::newRow("two ticks in the same second") << "07:30:00" << QList<int>{4, 5, 5, 6} << 1;
    // The very first tick landing on 07:30:00 fires.
    QTest::newRow("start-up in the alarm second") << "07:30:00" << QList<int>{5, 6} << 1;
    // From 07:29:55 the next tick is 07:32:00, a 125 s gap over the alarm, and nothing rings.
    QTest::newRow("after a long gap (suspend)") << "07:30:00" << QList<int>{0, 125} << 0;
    // 07:29:56 to 07:31:54 is a 118 s gap, under two minutes, so the alarm passed inside it rings.
    QTest::newRow("gap just under two minutes") << "07:30:00" << QList<int>{1, 119} << 1;
    // The first tick at 07:30:25 is already past the alarm second, and setting the clock back to
    // 07:29:57 brings no ring either.
    QTest::newRow("clock set back") << "07:30:00" << QList<int>{30, 2} << 0;
    // Adding 86400 s repeats the same ticks a day later; the alarm rings once on each day, two in
    // all.
    QTest::newRow("again the next day")
        << "07:30:00" << QList<int>{4, 5, 86400 + 4, 86400 + 5, 86400 + 6} << 2;
}

void TestTick::alarmFiresOncePerOccurrence() {
    QFETCH(QString, alarm);
    QFETCH(QList<int>, ticks);
    QFETCH(int, fired);
    saveAlarm(alarm, "1");
    TickLogic logic;
    ClockState state;
    FakeHost host;
    for (int t : ticks)
        logic.tick(kBase.addSecs(t), state, host);
    // With type 1 each firing beeps once and focuses the window once, so both counts equal the
    // number of firings.
    QCOMPARE(messages.beeps, fired);
    QCOMPARE(host.focused, fired);
}

// An absent type or 0 shows a message box and 1 beeps; any type from 2 upward starts the program,
// including values above 255.
void TestTick::alarmActions_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("boxes");
    QTest::addColumn<int>("beeps");
    QTest::addColumn<int>("starts");
    QTest::newRow("absent: message") << QString() << 1 << 0 << 0;
    QTest::newRow("0 message") << "0" << 1 << 0 << 0;
    QTest::newRow("1 beep") << "1" << 0 << 1 << 0;
    QTest::newRow("2 program") << "2" << 0 << 0 << 1;
    QTest::newRow("3 program") << "3" << 0 << 0 << 1;
    QTest::newRow("255 program") << "255" << 0 << 0 << 1;
    QTest::newRow("999 clamps to 255: program") << "999" << 0 << 0 << 1;
}

void TestTick::alarmActions() {
    QFETCH(QString, type);
    QFETCH(int, boxes);
    QFETCH(int, beeps);
    QFETCH(int, starts);
    saveAlarm("07:30:00", type);
    // The stored command line is split into program and arguments: "xclock -digital" is started as
    // {"xclock", "-digital"}.
    Core::Store::saveKey(Core::Keys::Alarm::Program, "xclock -digital");
    TickLogic logic;
    ClockState state;
    FakeHost host;
    // Ticks at 07:29:59 and then 07:30:00, the alarm second.
    logic.tick(kBase.addSecs(4), state, host);
    logic.tick(kBase.addSecs(5), state, host);
    QCOMPARE(messages.shown.size(), boxes);
    if (boxes) {
        // Not modal: the clock keeps ticking while it is open.
        QCOMPARE(messages.shown.first().modal, false);
        QCOMPARE(messages.shown.first().title, QString("Alarm"));
        QCOMPARE(messages.shown.first().text, QString("Alarm!"));
        QCOMPARE(messages.shown.first().icon, QMessageBox::Information);
    }
    QCOMPARE(messages.beeps, beeps);
    QCOMPARE(processes.started.size(), starts);
    if (starts)
        QCOMPARE(processes.started.first(), (QStringList{"xclock", "-digital"}));
}

// When the program cannot start, a non-modal message is shown that contains the whole stored
// command line.
void TestTick::alarmProgramThatCannotStartIsNamed() {
    saveAlarm("07:30:00", "2");
    Core::Store::saveKey(Core::Keys::Alarm::Program, "/no/such/program --now");
    processes.refuse = true;
    TickLogic logic;
    ClockState state;
    FakeHost host;
    logic.tick(kBase.addSecs(5), state, host);
    QCOMPARE(messages.shown.size(), 1);
    QCOMPARE(messages.shown.first().modal, false);
    QVERIFY(messages.shown.first().text.contains("/no/such/program --now"));
}

void TestTick::firstMinuteCheck_data() {
    QTest::addColumn<QDateTime>("start");
    QTest::addColumn<int>("secondsPerTick");
    // Counts the ticks until the tooltip first appears.
    QTest::addColumn<int>("checkOnTick"); // 1-based
    QTest::newRow("first tick in second 0")
        << QDateTime(QDate(2001, 12, 8), QTime(10, 0, 45)) << 1 << 16;
    QTest::newRow("start-up in second 0")
        << QDateTime(QDate(2001, 12, 8), QTime(10, 0, 0)) << 1 << 1;
    QTest::newRow("time stands still: the 60th tick")
        << QDateTime(QDate(2001, 12, 8), QTime(10, 0, 30)) << 0 << 60;
}

void TestTick::firstMinuteCheck() {
    QFETCH(QDateTime, start);
    QFETCH(int, secondsPerTick);
    QFETCH(int, checkOnTick);
    TickLogic logic;
    ClockState state;
    FakeHost host;
    for (int i = 1; i <= checkOnTick; ++i) {
        QCOMPARE(host.tooltip, QString()); // the tooltip waits for the minute check
        logic.tick(start.addSecs(qint64(i - 1) * secondsPerTick), state, host);
    }
    QCOMPARE(host.tooltip, QString("Dec 8, 2001"));
    // tickCount is back to 0 right after the minute check in every row.
    QCOMPARE(logic.tickCount, quint8(0));
}

void TestTick::tooltipRules() {
    TickLogic logic;
    ClockState state;
    FakeHost host;
    // 23:58:00 is second 0, so the first tick does the minute check; +60 s is 23:59:00 with the
    // same date, and +120 s is 00:00:00 on the 9th.
    const QDateTime before(QDate(2001, 12, 8), QTime(23, 58, 0));
    logic.tick(before, state, host);
    QCOMPARE(host.tooltip, QString("Dec 8, 2001"));
    QCOMPARE(host.tooltipSets, 1);
    // The same text is not set again.
    logic.tick(before.addSecs(60), state, host);
    QCOMPARE(host.tooltipSets, 1);
    // Midnight: the next minute check has the new date.
    logic.tick(before.addSecs(120), state, host);
    QCOMPARE(host.tooltip, QString("Dec 9, 2001"));
    // Switched off: whatever the tooltip holds stays.
    state.dateToolTip = false;
    host.tooltip = "kept";
    logic.tick(before.addSecs(180), state, host);
    QCOMPARE(host.tooltip, QString("kept"));
}

void TestTick::quickShow_data() {
    QTest::addColumn<QString>("showTime");
    QTest::addColumn<bool>("hideMode");
    QTest::addColumn<int>("endsOnTick"); // the tick that ends the quick-show
    QTest::addColumn<bool>("hiddenFaceBack");
    // The quick-show ends on the first tick whose count, that tick included, reaches ShowTime: 2.5
    // ends on tick 3, 0 on tick 1, and the 3-second fallback on tick 3.
    QTest::newRow("ShowTime 2.5: third tick") << "2.5" << true << 3 << true;
    QTest::newRow("ShowTime 0: first tick") << "0" << true << 1 << true;
    QTest::newRow("absent: 3 seconds") << QString() << true << 3 << true;
    QTest::newRow("not a number: 3 seconds") << "soon" << true << 3 << true;
    // With hide mode off, even a ShowTime of 10 ends the quick-show on the first tick, and no face
    // is hidden again.
    QTest::newRow("hide mode left meanwhile") << "10" << false << 1 << false;
}

void TestTick::quickShow() {
    QFETCH(QString, showTime);
    QFETCH(bool, hideMode);
    QFETCH(int, endsOnTick);
    QFETCH(bool, hiddenFaceBack);
    if (!showTime.isNull())
        Core::Store::saveKey(Core::Keys::Settings::ShowTime, showTime);
    TickLogic logic;
    ClockState state;
    state.hideMode = hideMode;
    // The test starts with quickShow at 2 and expects 1 once the quick-show has ended.
    state.quickShow = 2;
    FakeHost host;
    const QDateTime t(QDate(2001, 12, 8), QTime(10, 0, 10));
    for (int i = 1; i < endsOnTick; ++i) {
        logic.tick(t.addSecs(i), state, host);
        QCOMPARE(state.quickShow, qint16(2));
        // showSeconds counts the ticks of the quick-show so far.
        QCOMPARE(logic.showSeconds, qint16(i));
    }
    logic.tick(t.addSecs(endsOnTick), state, host);
    QCOMPARE(state.quickShow, qint16(1));
    QCOMPARE(logic.showSeconds, qint16(0));
    // Ending in hide mode makes exactly one setHide(true) call; outside hide mode none is made.
    QCOMPARE(host.hides, hiddenFaceBack ? QList<bool>{true} : QList<bool>{});
    // Armed or off: the tick leaves the faces alone.
    logic.tick(t.addSecs(endsOnTick + 1), state, host);
    QCOMPARE(host.hides.size(), hiddenFaceBack ? 1 : 0);
}

void TestTick::nextTick_data() {
    QTest::addColumn<QTime>("now");
    QTest::addColumn<bool>("captionOnScreen");
    QTest::addColumn<int>("wait");
    // With the caption shown the wait runs to the next whole second: 10:00:10.005 gives 995 ms and
    // 10:00:10.999 gives 1 ms.
    QTest::newRow("on the second") << QTime(10, 0, 10) << true << 1000;
    QTest::newRow("just after") << QTime(10, 0, 10, 5) << true << 995;
    QTest::newRow("late in the second") << QTime(10, 0, 10, 999) << true << 1;
    // With the caption off screen the wait runs to the next whole minute: 10:00:10 gives 50000 ms,
    // 10:01:00 a full 60000 ms, and 10:00:59.999 gives 1 ms.
    QTest::newRow("hidden: the next minute") << QTime(10, 0, 10) << false << 50000;
    QTest::newRow("hidden, on the minute") << QTime(10, 1, 0) << false << 60000;
    QTest::newRow("hidden, late in the minute") << QTime(10, 0, 59, 999) << false << 1;
}

void TestTick::nextTick() {
    QFETCH(QTime, now);
    QFETCH(bool, captionOnScreen);
    QFETCH(int, wait);
    TickLogic logic;
    ClockState state;
    FakeHost host;
    const QDateTime t(QDate(2001, 12, 8), now);
    logic.tick(t, state, host);
    QCOMPARE(logic.msUntilNextTick(t, captionOnScreen), wait);
    // msUntilNextTick records its choice: sleeping() is true after a wait armed with the caption
    // off screen.
    QCOMPARE(logic.sleeping(), !captionOnScreen);
}

void TestTick::everySecondShownOnce_data() {
    // Added to the wait that msUntilNextTick returned; a negative value is an early wake-up.
    QTest::addColumn<QList<int>>("wakeOffsets"); // ms after the second each wake-up was armed for
    QTest::newRow("on time") << QList<int>{0, 0, 0, 0};
    QTest::newRow("a hair early") << QList<int>{-1, -1, -1, -1};
    QTest::newRow("early within the allowance")
        << QList<int>{-TickLogic::EarlyWakeMs, 0, -TickLogic::EarlyWakeMs, -2};
    // Even 999 ms late the wake-up still falls inside the second it was armed for, so none is
    // skipped.
    QTest::newRow("late") << QList<int>{3, 40, 400, 999};
    QTest::newRow("early and late mixed") << QList<int>{-1, 7, -3, 0, 500, -1};
}

// Each wake-up comes about when it was armed for; the captions must count up
// one second at a time, with none shown twice and none left out.
void TestTick::everySecondShownOnce() {
    QFETCH(QList<int>, wakeOffsets);
    TickLogic logic;
    ClockState state;
    FakeHost host;
    // Starts half a second into 10:00:10, so the first wait is 500 ms.
    QDateTime now(QDate(2001, 12, 8), QTime(10, 0, 10, 500));
    logic.tick(now, state, host);
    QStringList captions{host.caption};
    for (int offset : wakeOffsets) {
        now = now.addMSecs(logic.msUntilNextTick(now, true) + offset);
        logic.tick(now, state, host);
        captions << host.caption;
    }
    QStringList expected;
    // 10:00:10 first, then one second more for each wake-up.
    for (int i = 0; i <= wakeOffsets.size(); ++i)
        expected << QTime(10, 0, 10).addSecs(i).toString("hh:mm:ss");
    QCOMPARE(captions, expected);
}

void TestTick::alarmWhileCaptionHidden_data() {
    QTest::addColumn<QString>("alarm");
    QTest::addColumn<bool>("captionOnScreen");
    QTest::addColumn<QTime>("firesAt");
    // Fired by the minute check: on the alarm's second when that starts a
    // minute, else at the start of the next minute, asleep or not.
    QTest::newRow("on the minute, shown") << "07:30:00" << true << QTime(7, 30, 0);
    QTest::newRow("on the minute, hidden") << "07:30:00" << false << QTime(7, 30, 0);
    QTest::newRow("within the minute, shown") << "07:30:20" << true << QTime(7, 31, 0);
    QTest::newRow("within the minute, hidden") << "07:30:20" << false << QTime(7, 31, 0);
}

void TestTick::alarmWhileCaptionHidden() {
    QFETCH(QString, alarm);
    QFETCH(bool, captionOnScreen);
    QFETCH(QTime, firesAt);
    saveAlarm(alarm, "1");
    TickLogic logic;
    ClockState state;
    state.hideMode = !captionOnScreen;
    FakeHost host;
    // Starts at 07:29:55.300, so every armed wake-up lands on a whole second or a whole minute.
    QDateTime now = kBase.addMSecs(300);
    QDateTime firedAt;
    int wakeUps = 0;
    // Runs for 180 s from kBase, to just before 07:32:55.
    while (now < kBase.addSecs(180)) {
        logic.tick(now, state, host);
        if (messages.beeps && firedAt.isNull())
            firedAt = now;
        now = now.addMSecs(logic.msUntilNextTick(now, captionOnScreen));
        ++wakeUps;
    }
    QCOMPARE(messages.beeps, 1);
    QCOMPARE(firedAt.time(), firesAt);
    // Hidden, the wake-ups are 07:29:55.300, 07:30:00, 07:31:00 and 07:32:00, which makes 4;
    // shown, there is one each second, 07:29:55.300 and then 07:29:56 through 07:32:54, which
    // makes 180.
    QCOMPARE(wakeUps, captionOnScreen ? 180 : 4); // asleep: the start, then once a minute
}

void TestTick::timeJumps_data() {
    QTest::addColumn<QDate>("day");
    QTest::addColumn<QTime>("start");   // the first tick, .300 into a second
    QTest::addColumn<int>("offset");    // the zone, seconds ahead of UTC
    QTest::addColumn<QTime>("jumpAt");  // on the clock, before the jump
    QTest::addColumn<qint64>("jump");   // seconds the clock is set by (or a sleep)
    QTest::addColumn<int>("newOffset"); // the zone after the jump
    QTest::addColumn<QString>("alarm");
    QTest::addColumn<int>("runFor");      // seconds ticked after the jump
    QTest::addColumn<QString>("caption"); // at the wake-up the jump brings
    QTest::addColumn<QString>("tooltip"); // right after that wake-up
    QTest::addColumn<int>("rings");
    QTest::addColumn<QStringList>("notices");

    const QDate d8(2001, 12, 8), d9(2001, 12, 9);
    const QTime s(7, 28, 30, 300); // minute checks at 07:29:00, 07:30:00, ...
    // CET is one hour ahead of UTC.
    const int cet = 3600;
    const qint64 hour = 3600, day = 86400;
    const QString dec7 = "Dec 7, 2001", dec8 = "Dec 8, 2001", dec9 = "Dec 9, 2001";
    const QStringList none;
    const QStringList missed0730{"Alarm at 07:30 was missed"};
    // Forward: the alarm minute inside the gap rings while the gap since the
    // last minute check is under two minutes, and is told as missed beyond.
    QTest::newRow("+1 s over the alarm") << d8 << s << cet << QTime(7, 29, 59, 700) << 1ll << cet
                                         << "07:30:00" << 5 << "07:30:00" << dec8 << 1 << none;
    QTest::newRow("+1 s, alarm after it") << d8 << s << cet << QTime(7, 29, 50, 700) << 1ll << cet
                                          << "07:30:00" << 20 << "07:29:51" << dec8 << 1 << none;
    // 07:29:30.700 + 59 s is 07:30:29.700, 89 s after the 07:29:00 minute check, so the passed
    // alarm still rings.
    QTest::newRow("+59 s over the alarm") << d8 << s << cet << QTime(7, 29, 30, 700) << 59ll << cet
                                          << "07:30:00" << 5 << "07:30:29" << dec8 << 1 << none;
    QTest::newRow("+59 s, alarm after it") << d8 << s << cet << QTime(7, 28, 40, 700) << 59ll << cet
                                           << "07:30:00" << 30 << "07:29:39" << dec8 << 1 << none;
    QTest::newRow("+61 s over the alarm") << d8 << s << cet << QTime(7, 29, 30, 700) << 61ll << cet
                                          << "07:30:00" << 5 << "07:30:31" << dec8 << 1 << none;
    // 07:29:59.700 + 61 s is 07:31:00.700: the 07:31:00 check comes two minutes after the 07:29:00
    // one, so the 07:30 alarm is told as missed instead of ringing.
    QTest::newRow("+61 s over the alarm, two minutes since the last check")
        << d8 << s << cet << QTime(7, 29, 59, 700) << 61ll << cet << "07:30:00" << 5 << "07:31:00"
        << dec8 << 0 << missed0730;
    QTest::newRow("+61 s, alarm after it") << d8 << s << cet << QTime(7, 28, 40, 700) << 61ll << cet
                                           << "07:30:00" << 30 << "07:29:41" << dec8 << 1 << none;
    QTest::newRow("+1 h over the alarm")
        << d8 << s << cet << QTime(7, 29, 30, 700) << hour << cet << "07:30:00" << 5 << "08:29:30"
        << dec8 << 0 << missed0730;
    // The 09:00 alarm is not in the skipped hour, so nothing is told and, within 5 s, nothing
    // rings.
    QTest::newRow("+1 h, alarm outside") << d8 << s << cet << QTime(7, 29, 30, 700) << hour << cet
                                         << "09:00:00" << 5 << "08:29:30" << dec8 << 0 << none;
    // A day holds every time of day: the one passed is told, the next rings.
    QTest::newRow("+1 day over the alarm")
        << d8 << s << cet << QTime(7, 29, 30, 700) << day << cet << "07:30:00" << 60 << "07:29:30"
        << dec9 << 1 << missed0730;
    // A resume from sleep is handled like setting the clock forward by the same time.
    QTest::newRow("resume after 8 h, alarm inside")
        << d8 << s << cet << QTime(7, 29, 30, 700) << 8 * hour << cet << "07:30:00" << 5
        << "15:29:30" << dec8 << 0 << missed0730;
    QTest::newRow("resume after 8 h, alarm outside")
        << d8 << s << cet << QTime(7, 29, 30, 700) << 8 * hour << cet << "16:00:00" << 5
        << "15:29:30" << dec8 << 0 << none;
    // Back: the alarm minute passed again never rings twice.
    QTest::newRow("-1 s") << d8 << s << cet << QTime(7, 30, 20, 700) << -1ll << cet << "07:30:00"
                          << 5 << "07:30:19" << dec8 << 1 << none;
    // The alarm rang at 07:30:00 before the jump; going back to 07:29:59.700 shows 07:30:00 again
    // without a second ring.
    QTest::newRow("-1 s over the alarm") << d8 << s << cet << QTime(7, 30, 0, 700) << -1ll << cet
                                         << "07:30:00" << 5 << "07:29:59" << dec8 << 1 << none;
    QTest::newRow("-59 s over the alarm") << d8 << s << cet << QTime(7, 30, 20, 700) << -59ll << cet
                                          << "07:30:00" << 60 << "07:29:21" << dec8 << 1 << none;
    QTest::newRow("-61 s over the alarm") << d8 << s << cet << QTime(7, 30, 20, 700) << -61ll << cet
                                          << "07:30:00" << 60 << "07:29:19" << dec8 << 1 << none;
    // runFor 3660 s is an hour and a minute, long enough to pass 07:30 again after the jump; it
    // still rings only once.
    QTest::newRow("-1 h over the alarm") << d8 << s << cet << QTime(7, 30, 20, 700) << -hour << cet
                                         << "07:30:00" << 3660 << "06:30:20" << dec8 << 1 << none;
    // The clock goes back from 07:29:20 to 06:29:20 before ringing, so the one ring comes at 07:30
    // an hour later, inside the 3660 s run.
    QTest::newRow("-1 h, alarm not rung yet")
        << d8 << s << cet << QTime(7, 29, 20, 700) << -hour << cet << "07:30:00" << 3660
        << "06:29:20" << dec8 << 1 << none;
    // Back a day to 07:30:20 on the 7th, past the alarm: the tooltip shows Dec 7, and no second
    // ring comes.
    QTest::newRow("-1 day, after the alarm")
        << d8 << s << cet << QTime(7, 30, 20, 700) << -day << cet << "07:30:00" << 60 << "07:30:20"
        << dec7 << 1 << none;
    // Back a day to 07:29:20 on the 7th: the alarm rings at 07:30 that day, its only ring.
    QTest::newRow("-1 day, before the alarm: that day's alarm rings")
        << d8 << s << cet << QTime(7, 29, 20, 700) << -day << cet << "07:30:00" << 60 << "07:29:20"
        << dec7 << 1 << none;
    // A new zone: the same instant, another local time.
    QTest::newRow("zone east across midnight, alarm inside")
        << d8 << QTime(23, 59, 30, 300) << cet << QTime(23, 59, 50, 700) << 0ll << 3 * 3600
        << "01:00:00" << 30 << "01:59:50" << dec9 << 0 << QStringList{"Alarm at 01:00 was missed"};
    // After the same leap, a 02:00 alarm is ten seconds ahead and rings.
    QTest::newRow("zone east across midnight, alarm after")
        << d8 << QTime(23, 59, 30, 300) << cet << QTime(23, 59, 50, 700) << 0ll << 3 * 3600
        << "02:00:00" << 30 << "01:59:50" << dec9 << 1 << none;
    // Moving west, 00:00:20 on the 9th at +3 h becomes 22:00:20 on the 8th at +1 h; the tooltip
    // goes back to Dec 8, and the 22:01 alarm rings within the 60 s run.
    QTest::newRow("zone west across midnight")
        << d9 << QTime(0, 0, 5, 300) << 3 * 3600 << QTime(0, 0, 20, 700) << 0ll << cet << "22:01:00"
        << 60 << "22:00:20" << dec8 << 1 << none;
    // The alarm rang at 02:30 before the jump from 02:59:59 at +2 h to 01:59:59 at +1 h; the 1900
    // s run reaches 02:31:39 again without a second ring.
    QTest::newRow("summer time ends: the alarm's hour again")
        << d8 << QTime(2, 29, 30, 300) << 2 * 3600 << QTime(2, 59, 59, 700) << 0ll << cet
        << "02:30:00" << 1900 << "01:59:59" << dec8 << 1 << none;
}

// The clock as the realtime timer drives it: a wake-up on each second it was
// armed for, and one at once when the clock is set, the machine wakes or the
// zone changes. Every second shows once, the new time shows at once, and the
// alarm rings or is told once.
void TestTick::timeJumps() {
    QFETCH(QDate, day);
    QFETCH(QTime, start);
    QFETCH(int, offset);
    QFETCH(QTime, jumpAt);
    QFETCH(qint64, jump);
    QFETCH(int, newOffset);
    QFETCH(QString, alarm);
    QFETCH(int, runFor);
    QFETCH(QString, caption);
    QFETCH(QString, tooltip);
    QFETCH(int, rings);
    QFETCH(QStringList, notices);
    saveAlarm(alarm, "1");
    TickLogic logic;
    ClockState state;
    FakeHost host;

    // `real` runs on; the clock reads real + shift in the zone of the moment.
    qint64 real = utcOf(day, start, offset);
    // The real instant of the jump, reckoned in the starting zone.
    const qint64 jumpReal = utcOf(day, jumpAt, offset);
    qint64 shift = 0;
    int zone = offset;
    // No end is set until the jump has happened.
    qint64 endReal = std::numeric_limits<qint64>::max();
    QStringList before, after;
    QString lastBefore; // caption and tooltip
    for (;;) {
        const QDateTime now = atOffset(real + shift, zone);
        logic.tick(now, state, host);
        (real < jumpReal ? before : after) << host.caption;
        if (real < jumpReal)
            lastBefore = host.caption + " " + host.tooltip;
        // The first tick after the jump is the wake-up the jump brings.
        if (after.size() == 1) {
            QCOMPARE(host.caption, caption);
            QCOMPARE(host.tooltip, tooltip);
        }
        // nextTickAt gives the clock's own next instant; subtracting shift turns it back into real
        // time.
        const qint64 due = logic.nextTickAt(now, true) - shift;
        // The first wake-up due after the jump is replaced by one at the jump instant itself,
        // where the shift and the new zone take effect.
        if (real < jumpReal && due > jumpReal) {
            real = jumpReal; // set, resumed or moved: woken at once
            shift += jump * 1000;
            zone = newOffset;
            // runFor counts from the jump.
            endReal = real + runFor * 1000;
        } else if (due > endReal) {
            break;
        } else {
            real = due;
        }
    }
    // Each second once, both sides of the jump.
    for (const QStringList& run : {before, after}) {
        // The captions must count up one second per entry from the first one parsed.
        const QTime first = QTime::fromString(run.first(), "hh:mm:ss");
        for (int i = 0; i < run.size(); ++i)
            QCOMPARE(run.at(i), first.addSecs(i).toString("hh:mm:ss"));
    }
    // Forward: the last second before is not shown again (with its date).
    if (jump > 0 || newOffset > offset)
        QVERIFY(lastBefore != caption + " " + tooltip);
    QCOMPARE(messages.beeps, rings);
    QStringList told;
    // Every message box is a non-modal box titled "Alarm"; their texts, in order, must match the
    // expected notices.
    for (const ShownMessage& box : std::as_const(messages.shown)) {
        QCOMPARE(box.title, QString("Alarm"));
        QCOMPARE(box.modal, false);
        told << box.text;
    }
    QCOMPARE(told, notices);
}

void TestTick::alarmText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("second");
    // The second of the day is h * 3600 + m * 60 + s: 07:30:00 gives 27000; -1 means the alarm
    // never matches.
    QTest::newRow("as stored") << "07:30:00" << 7 * 3600 + 30 * 60;
    QTest::newRow("seconds set by hand") << "23:59:59" << 86399;
    QTest::newRow("midnight") << "00:00:00" << 0;
    QTest::newRow("the default: never") << "99:99:99" << -1;
    // 24 is not an hour of the day, so 24:00:00 never matches.
    QTest::newRow("hour out of range") << "24:00:00" << -1;
    // Only the exact two-digit hh:mm:ss form matches; one digit, another separator, a sign or a
    // trailing space all give -1.
    QTest::newRow("one digit") << "7:30:00" << -1;
    QTest::newRow("other separator") << "07.30.00" << -1;
    QTest::newRow("signs") << "+7:30:00" << -1;
    QTest::newRow("empty") << "" << -1;
    QTest::newRow("longer") << "07:30:00 " << -1;
}

// The stored text is matched exactly as the time of day formats, as it was
// compared second by second before.
void TestTick::alarmText() {
    QFETCH(QString, text);
    QFETCH(int, second);
    // A static function: it needs neither a TickLogic instance nor any state.
    QCOMPARE(TickLogic::alarmSecondOfDay(text), second);
}

// The GUI-less main is enough because no widget is created: FakeHost hands out no window and
// returns no message parent.
QTEST_GUILESS_MAIN(TestTick)
#include "tst_tick.moc"
