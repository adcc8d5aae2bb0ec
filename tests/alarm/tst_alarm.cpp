// DMAlarm: reading typed times, its controls, what it shows for stored
// values, the enabling rule, and what OK, Apply, Cancel and the close box store.
#include "alarm/alarmtime.h"
#include "alarm/frmmain.h"
#include "app/seams.h"
#include "core/keys.h"
#include "core/store.h"
#include "core/timeformat.h"
#include "tests/support/fakes.h"
#include "tests/support/layoutcheck.h"
#include "tests/support/testenv.h"

#include <QtTest>

#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <memory>
#include <optional>

using namespace Dialmere;

using namespace Dialmere::Alarm;

// One environment for the whole run; init() empties its store before each test, and storeFile()
// and configDir() give the file and folder the store writes to.
static TestEnv testEnv;

namespace {

// The section every alarm key is written to and read back from.
const QString Section = QStringLiteral("Alarm");

// What the dialog stores for a time of day, in this machine's locale.
QString stored(int h, int m) {
    // The expected text goes through the same formatter the dialog uses, with the seconds as a
    // literal 00, so the comparisons hold whatever separator this machine's locale gives. For
    // example, stored(6, 5) is "06:05:00" where the separator is a colon.
    return Core::formatTime(QTime(h, m), QStringLiteral("hh:mm:00"));
}

} // namespace

class TestAlarm : public QObject {
    Q_OBJECT

    FakeMessages messages;
    std::unique_ptr<frmMain> win;
    // Emplaced anew by each open(), so its writes list holds only what the latest window sent.
    std::optional<FakePublisher> publisher; // while a window from open() is up

    void open() {
        publisher.emplace();
        // The fake also passes each write on to the real store, so tests can check both the
        // recorded order and Core::Store::get.
        publisher->toStore = true;
        win = std::make_unique<frmMain>();
        win->show();
    }
    // (message enabled, program enabled)
    QPair<bool, bool> enabled() const {
        // Compared with qMakePair in the tests, so the order inside the pair matters: message box
        // first, program box second.
        return {win->txtMessage->isEnabled(), win->txtProgram->isEnabled()};
    }

private slots:
    void init() {
        testEnv.clearStore();
        messages.clear();
    }
    // The window goes before the publisher it writes through.
    void cleanup() {
        win.reset();
        publisher.reset();
    }

    void timeText_data();
    void timeText();
    void controls_data();
    void controls();
    void windowAndTabOrder();
    void emptyStoreShowsDefaults();
    void storedValuesShow_data();
    void storedValuesShow();
    void typeChoiceEnables();
    void okAndApplyStoreInOrder_data();
    void okAndApplyStoreInOrder();
    void emptyTimeSwitchesOff();
    void unreadableTimeSwitchesOffVisibly_data();
    void unreadableTimeSwitchesOffVisibly();
    void cancelAndCloseStoreNothing();
    void refusedSaveIsReportedAndKeepsTheDialog();
};

void TestAlarm::timeText_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");
    // The row is named by the typed text itself, so each typed text may appear only once in this
    // table.
    auto en = [](const char* typed, const char* expected) {
        QTest::newRow(typed) << "en_US" << typed << expected;
    };
    // The examples people type, and what they mean.
    en("7:30", "07:30:00");
    // A suffix with or without a space or dots, in either case, or just "a", is read as am/pm; "12
    // am" is midnight, and "19:30 pm" keeps an hour that is already past 12.
    en("7:30 pm", "19:30:00");
    // Typed seconds are accepted but dropped: the stored seconds are always 00.
    en("19:30:45", "19:30:00");
    en("07:30:45", "07:30:00");
    en("19:30", "19:30:00");
    en("6:05", "06:05:00");
    en("7pm", "19:00:00");
    en("7 PM", "19:00:00");
    en("7:30PM", "19:30:00");
    en("7:30 p.m.", "19:30:00");
    en("7:30 a", "07:30:00");
    en("12 am", "00:00:00");
    en("12:15 pm", "12:15:00");
    en("19:30 pm", "19:30:00");
    // Digits alone are read as hour and minutes, then seconds, from the right: "730" is 7:30 and
    // "193045" is 19:30:45. Seven digits are refused below.
    en("0730", "07:30:00");
    en("730", "07:30:00");
    en("7", "07:00:00");
    en("193045", "19:30:00");
    en("7.30", "07:30:00");
    en("7h30", "07:30:00");
    en("19h", "19:00:00");
    en(" 7 : 30 ", "07:30:00");
    en("0:00", "00:00:00");
    en("23:59:59", "23:59:00");
    // Not a time of day: the alarm is off, visibly.
    en("99:99:99", "99:99:99");
    en("24:00", "99:99:99");
    en("7:60", "99:99:99");
    en("7:30:60", "99:99:99");
    en("13 am", "99:99:99");
    en("1:2:3:4", "99:99:99");
    en("7::30", "99:99:99");
    en("1234567", "99:99:99");
    en("noon", "99:99:99");
    en("pm", "99:99:99");
    en("-7:30", "99:99:99");
    // Minutes of three digits are refused even when their value is in range.
    en("7:030", "99:99:99");
    // The locale's own separator is read and written.
    QTest::newRow("fi 7.30") << "fi_FI"
                             << "7.30"
                             << "07.30.00";
    QTest::newRow("fi 19:30") << "fi_FI"
                              << "19:30"
                              << "19.30.00";
}

void TestAlarm::timeText() {
    QFETCH(QString, locale);
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    // The locale is passed in, so these rows do not depend on the machine running the test.
    QCOMPARE(alarmTimeText(typed, QLocale(locale)), expected);
}

void TestAlarm::controls_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("parentName");
    QTest::addColumn<QString>("caption");
    auto row = [](const char* name, const char* cls, const char* parent, const char* caption) {
        QTest::newRow(name) << name << cls << parent << caption;
    };
    row("lblAlarmTime", "QLabel", "frmMain", "Alarm Time:");
    row("txtAlarmTime", "QLineEdit", "frmMain", "");
    row("lblAlarmType", "QLabel", "frmMain", "Alarm Type:");
    row("cboAlarmType", "QComboBox", "frmMain", "");
    row("fraMessage", "QGroupBox", "frmMain", "Message");
    row("txtMessage", "QPlainTextEdit", "fraMessage", "");
    row("fraProgram", "QGroupBox", "frmMain", "Program");
    row("txtProgram", "QLineEdit", "fraProgram", "");
    row("cmdOK", "QPushButton", "frmMain", "&OK");
    row("cmdCancel", "QPushButton", "frmMain", "&Cancel");
    row("cmdApply", "QPushButton", "frmMain", "&Apply");
}

void TestAlarm::controls() {
    QFETCH(QString, name);
    QFETCH(QString, className);
    QFETCH(QString, parentName);
    QFETCH(QString, caption);
    open();
    auto* w = win->findChild<QWidget*>(name);
    QVERIFY(w);
    // The exact class name, so a subclass of the expected class fails the row.
    QCOMPARE(w->metaObject()->className(), className);
    // The parent check puts the message and program boxes inside their frames and everything else
    // directly on the window.
    QCOMPARE(w->parentWidget()->objectName(), parentName);
    // An empty caption means the control has no caption to check; group boxes carry theirs in
    // "title", the rest in "text".
    if (!caption.isEmpty())
        QCOMPARE(w->property(w->inherits("QGroupBox") ? "title" : "text").toString(), caption);
}

void TestAlarm::windowAndTabOrder() {
    open();
    QCOMPARE(win->windowTitle(), QStringLiteral("Alarm"));
    // Equal minimum and maximum sizes mean the window cannot be resized.
    QCOMPARE(win->minimumSize(), win->maximumSize()); // a fixed frame
    // Laid out so a person sees it all: inside the window, nothing covering
    // anything else, every caption whole.
    const QStringList faults = LayoutCheck::faults(win.get());
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join("; ")));
    const Qt::WindowFlags flags = win->windowFlags();
    QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QVERIFY(!win->windowIcon().isNull());
    QVERIFY(win->cmdOK->isDefault());
    QVERIFY(!win->cboAlarmType->isEditable());
    QCOMPARE(win->txtMessage->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QStringList items;
    for (int i = 0; i < win->cboAlarmType->count(); ++i)
        items << win->cboAlarmType->itemText(i);
    QCOMPARE(items, (QStringList{"Message Box", "Default Sound", "Start Program"}));

    // The focus order that Tab must follow.
    const QList<QWidget*> expected = {win->txtAlarmTime, win->cboAlarmType, win->txtMessage,
                                      win->txtProgram,   win->cmdOK,        win->cmdCancel,
                                      win->cmdApply};
    QList<QWidget*> order;
    // Walks the focus chain from the time box until it returns there. Only listed widgets are
    // kept, each at its first visit, so labels and frames in the chain are ignored.
    QWidget* w = win->txtAlarmTime;
    do {
        if (expected.contains(w) && !order.contains(w))
            order << w;
        w = w->nextInFocusChain();
    } while (w != win->txtAlarmTime);
    QCOMPARE(order, expected);
}

// With nothing stored, the first type, Message Box, is chosen, so only the message box is enabled.
void TestAlarm::emptyStoreShowsDefaults() {
    open();
    QCOMPARE(win->txtAlarmTime->text(), QString());
    QCOMPARE(win->cboAlarmType->currentIndex(), 0);
    QCOMPARE(win->txtMessage->toPlainText(), QStringLiteral("Your message goes here!"));
    QCOMPARE(win->txtProgram->text(), QStringLiteral("calc.exe"));
    QCOMPARE(enabled(), qMakePair(true, false));
}

void TestAlarm::storedValuesShow_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("messageEnabled");
    QTest::addColumn<bool>("programEnabled");
    QTest::newRow("0") << "0" << 0 << true << false;
    QTest::newRow("1") << "1" << 1 << false << false;
    QTest::newRow("2") << "2" << 2 << false << true;
    // A fractional stored type is rounded to the nearest index. Out-of-range values, negative
    // values, words and empty text all fall back to index 0.
    QTest::newRow("1.6 rounds") << "1.6" << 2 << false << true;
    QTest::newRow("3") << "3" << 0 << true << false;
    QTest::newRow("255") << "255" << 0 << true << false;
    QTest::newRow("-1") << "-1" << 0 << true << false;
    QTest::newRow("letters") << "sound" << 0 << true << false;
    QTest::newRow("empty") << "" << 0 << true << false;
}

void TestAlarm::storedValuesShow() {
    QFETCH(QString, type);
    QFETCH(int, index);
    QFETCH(bool, messageEnabled);
    QFETCH(bool, programEnabled);
    // The stored off value is shown as it is, not rewritten. The message keeps its line break and
    // the program its quotes.
    QVERIFY(Core::Store::save(Section, "Time", "99:99:99"));
    QVERIFY(Core::Store::save(Section, "Message", "Line one\nline two"));
    QVERIFY(Core::Store::save(Section, "Program", "xterm -e 'echo hi'"));
    QVERIFY(Core::Store::save(Section, "Type", type));
    open();
    QCOMPARE(win->txtAlarmTime->text(), QStringLiteral("99:99:99"));
    QCOMPARE(win->txtMessage->toPlainText(), QStringLiteral("Line one\nline two"));
    QCOMPARE(win->txtProgram->text(), QStringLiteral("xterm -e 'echo hi'"));
    QCOMPARE(win->cboAlarmType->currentIndex(), index);
    QCOMPARE(enabled(), qMakePair(messageEnabled, programEnabled));
}

void TestAlarm::typeChoiceEnables() {
    open();
    // Setting the index from code enables and disables the boxes too, not only a choice made with
    // the mouse.
    win->cboAlarmType->setCurrentIndex(1);
    QCOMPARE(enabled(), qMakePair(false, false));
    win->cboAlarmType->setCurrentIndex(2);
    QCOMPARE(enabled(), qMakePair(false, true));
    win->cboAlarmType->setCurrentIndex(0);
    QCOMPARE(enabled(), qMakePair(true, false));
}

void TestAlarm::okAndApplyStoreInOrder_data() {
    QTest::addColumn<bool>("ok");
    QTest::newRow("OK") << true;
    QTest::newRow("Apply") << false;
}

// Both store the four keys in order, the disabled boxes' texts included; the
// typed time is shown back as stored.
void TestAlarm::okAndApplyStoreInOrder() {
    QFETCH(bool, ok);
    open();
    win->txtAlarmTime->setText("6:05");
    win->txtMessage->setPlainText("Tea");
    win->txtProgram->setText("xclock");
    // Index 1 disables both boxes; the expected writes below still include their texts.
    win->cboAlarmType->setCurrentIndex(1); // both boxes disabled
    QTest::mouseClick(ok ? win->cmdOK : win->cmdApply, Qt::LeftButton);

    // The order in which the fake must have seen the four writes: Time, Message, Program, then
    // Type as the index.
    const QList<FakePublisher::Write> expected = {{Section, "Time", stored(6, 5)},
                                                  {Section, "Message", "Tea"},
                                                  {Section, "Program", "xclock"},
                                                  {Section, "Type", "1"}};
    QCOMPARE(publisher->writes, expected);
    // The "<absent>" default tells a key that was never written from one that was written empty.
    for (const FakePublisher::Write& w : expected)
        QCOMPARE(Core::Store::get(Section, w.key, "<absent>"), w.text);
    // After the write, the time box shows the stored form of what was typed.
    QCOMPARE(win->txtAlarmTime->text(), stored(6, 5));
    // OK closes the dialog; Apply leaves it open.
    QCOMPARE(win->isVisible(), !ok);
    QVERIFY(messages.shown.isEmpty());
}

void TestAlarm::emptyTimeSwitchesOff() {
    QVERIFY(Core::Store::save(Section, "Time", stored(7, 30)));
    open();
    win->txtAlarmTime->clear();
    QTest::mouseClick(win->cmdOK, Qt::LeftButton);
    // An empty time box stores the off value, but the box itself stays empty until the dialog is
    // opened again.
    QCOMPARE(Core::Store::get(Section, "Time", ""), QStringLiteral("99:99:99"));
    QCOMPARE(win->txtAlarmTime->text(), QString());
    // Opened again, the box shows the alarm-off value.
    open();
    QCOMPARE(win->txtAlarmTime->text(), QStringLiteral("99:99:99"));
}

void TestAlarm::unreadableTimeSwitchesOffVisibly_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<bool>("warned");
    QTest::newRow("out of range, OK") << "25:99" << true << true;
    QTest::newRow("a word, Apply") << "soon" << false << true;
    // The stored off value shown back is understood: no warning at every OK.
    QTest::newRow("the off value itself") << "99:99:99" << true << false;
}

// What cannot be read is stored as off, and the user is told so in the window
// before it closes.
void TestAlarm::unreadableTimeSwitchesOffVisibly() {
    QFETCH(QString, typed);
    QFETCH(bool, ok);
    QFETCH(bool, warned);
    open();
    win->txtAlarmTime->setText(typed);
    bool openWhileWarned = false;
    // Runs when the fake message box is asked to show, recording whether the dialog was still open
    // at that moment.
    messages.onAsk = [&] { openWhileWarned = win->isVisible(); };
    QTest::mouseClick(ok ? win->cmdOK : win->cmdApply, Qt::LeftButton);
    QCOMPARE(Core::Store::get(Section, "Time", ""), QStringLiteral("99:99:99"));
    QCOMPARE(win->isVisible(), !ok);
    if (warned) {
        QCOMPARE(messages.shown.size(), 1);
        QCOMPARE(messages.shown.first().icon, QMessageBox::Warning);
        QCOMPARE(messages.titles(), QStringList{"Alarm"});
        // The warning quotes the typed text and says the alarm is off.
        QVERIFY2(messages.lines().first().contains("\"" + typed + "\" was not understood"),
                 qPrintable(messages.lines().first()));
        QVERIFY(messages.lines().first().contains("the alarm is off"));
        QVERIFY(openWhileWarned);
    } else {
        QVERIFY(messages.shown.isEmpty());
    }
    // OK has closed the window, so the Apply steps below need an open dialog.
    if (ok)
        return;
    // Apply writes the off value back into the box, so the next Apply reads "99:99:99", which is
    // understood and draws no warning.
    QCOMPARE(win->txtAlarmTime->text(), QStringLiteral("99:99:99"));
    // Applying again keeps it off, without telling again.
    messages.clear();
    QTest::mouseClick(win->cmdApply, Qt::LeftButton);
    QCOMPARE(Core::Store::get(Section, "Time", ""), QStringLiteral("99:99:99"));
    QVERIFY(messages.shown.isEmpty());
}

void TestAlarm::cancelAndCloseStoreNothing() {
    for (bool byCancel : {true, false}) {
        // The loop's second pass does not go through init(), so the store is emptied here.
        testEnv.clearStore();
        open();
        win->txtAlarmTime->setText("7:30");
        win->cboAlarmType->setCurrentIndex(2);
        if (byCancel)
            QTest::mouseClick(win->cmdCancel, Qt::LeftButton);
        else
            win->close();
        QVERIFY(!win->isVisible());
        QVERIFY(publisher->writes.isEmpty());
        // Neither Cancel nor the close box creates the store file.
        QVERIFY(!QFile::exists(testEnv.storeFile()));
    }
}

void TestAlarm::refusedSaveIsReportedAndKeepsTheDialog() {
    open();
    // Puts a plain file where the Dialmere config folder would be, so the store cannot write there
    // and the save is refused.
    QDir(testEnv.configDir() + "/Dialmere").removeRecursively();
    QFile blocker(testEnv.configDir() + "/Dialmere");
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    win->txtMessage->setPlainText("Call home");
    QTest::mouseClick(win->cmdOK, Qt::LeftButton);
    QCOMPARE(messages.titles(), QStringList{"Alarm"});
    QVERIFY(win->isVisible());
    QCOMPARE(win->txtMessage->toPlainText(), QStringLiteral("Call home"));
    // All four writes still reach the publisher; the refusal is reported, once, under the title
    // "Alarm".
    QCOMPARE(publisher->writes.size(), 4);

    // Removes the blocking file so later saves can create the folder again; the check fails if the
    // file had already gone.
    QVERIFY(QFile::remove(testEnv.configDir() + "/Dialmere"));
}

QTEST_MAIN(TestAlarm)
#include "tst_alarm.moc"
