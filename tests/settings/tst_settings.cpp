// DMSettings: its controls, what it shows for stored values, and what OK,
// Apply, Cancel and the close box store and signal.
#include "app/keysignal.h"
#include "app/keysignalreceiver.h"
#include "app/seams.h"
#include "core/keys.h"
#include "core/store.h"
#include "settings/frmmain.h"
#include "tests/support/fakes.h"
#include "tests/support/layoutcheck.h"
#include "tests/support/testenv.h"

#include <QtTest>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <memory>
#include <optional>

using namespace Dialmere;

using namespace Dialmere::Settings;

static TestEnv testEnv;

namespace {

const QString Section = QStringLiteral("Settings");
const QStringList KeyOrder = {"TimeFormat", "DateFormat", "DateToolTip", "Dock",     "DockDistance",
                              "OnTop",      "QuickShow",  "ShowTime",    "WatchSkin"};

QVariant shown(QWidget* w) {
    if (auto* c = qobject_cast<QComboBox*>(w))
        return c->currentText();
    if (auto* c = qobject_cast<QCheckBox*>(w))
        return c->isChecked();
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return e->text();
    return {};
}

} // namespace

class TestSettings : public QObject {
    Q_OBJECT

    FakeMessages messages;
    std::unique_ptr<frmMain> win;
    std::optional<FakePublisher> publisher; // while a window from open() is up

    // A window on the current store whose writes and key signals are recorded
    // (the writes still reach the store).
    void open() {
        publisher.emplace();
        publisher->toStore = true;
        publisher->keyTaken = false; // no clock runs
        win = std::make_unique<frmMain>();
        win->show();
    }

private slots:
    void init() {
        testEnv.clearStore();
        messages.clear();
    }
    void cleanup() {
        win.reset();
        publisher.reset();
    }

    void controls_data();
    void controls();
    void windowAndTabOrder();
    void emptyStoreShowsDefaults();
    void storedValuesShow_data();
    void storedValuesShow();
    void okAndApplyStoreAllKeysInOrder_data();
    void okAndApplyStoreAllKeysInOrder();
    void cancelAndCloseStoreNothing();
    void applyThenCancelKeepsApplied();
    void enterPressesOk();
    void okSignalsAfterStoringAndWaitsForTheClock();
    void okWithoutClockClosesQuietly();
    void refusedSaveIsReportedAndKeepsTheDialog();
    void onWaylandAlonePlaceAndOnTopAreGreyed();
    void startWithTheDesktop();
    void startWithTheDesktopRefused();
};

void TestSettings::controls_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("parentName");
    QTest::addColumn<QString>("caption");
    auto row = [](const char* name, const char* cls, const char* parent, const char* caption) {
        QTest::newRow(name) << name << cls << parent << caption;
    };
    row("fraFormat", "QGroupBox", "frmMain", "Format");
    row("lblTimeFormat", "QLabel", "fraFormat", "Time");
    row("cboTimeFormat", "QComboBox", "fraFormat", "");
    row("lblDateFormat", "QLabel", "fraFormat", "Date");
    row("cboDateFormat", "QComboBox", "fraFormat", "");
    row("chkDateToolTip", "QCheckBox", "frmMain", "&Date ToolTip");
    row("chkDock", "QCheckBox", "frmMain", "Doc&k to Edges");
    row("lblDockDistance", "QLabel", "frmMain", "Distance (pixels)");
    row("txtDockDistance", "QLineEdit", "frmMain", "");
    row("chkOnTop", "QCheckBox", "frmMain", "Always on &top");
    row("chkQuickShow", "QCheckBox", "frmMain", "&QuickShow");
    row("lblShowTime", "QLabel", "frmMain", "Duration (sec)");
    row("txtShowTime", "QLineEdit", "frmMain", "");
    row("chkAutostart", "QCheckBox", "frmMain", "&Start with the desktop");
    row("cmdOK", "QPushButton", "frmMain", "&OK");
    row("cmdCancel", "QPushButton", "frmMain", "&Cancel");
    row("cmdApply", "QPushButton", "frmMain", "&Apply");
}

void TestSettings::controls() {
    QFETCH(QString, name);
    QFETCH(QString, className);
    QFETCH(QString, parentName);
    QFETCH(QString, caption);
    open();
    auto* w = win->findChild<QWidget*>(name);
    QVERIFY(w);
    QCOMPARE(w->metaObject()->className(), className);
    QCOMPARE(w->parentWidget()->objectName(), parentName);
    if (!caption.isEmpty())
        QCOMPARE(w->property(w->inherits("QGroupBox") ? "title" : "text").toString(), caption);
    if (auto* box = qobject_cast<QCheckBox*>(w))
        QCOMPARE(box->layoutDirection(), Qt::RightToLeft); // box right of the caption
    if (auto* combo = qobject_cast<QComboBox*>(w)) {
        QVERIFY(combo->isEditable());
        QStringList items;
        for (int i = 0; i < combo->count(); ++i)
            items << combo->itemText(i);
        const QStringList timeFormats = {"hh:mm:ss", "hh:mm:ss ampm", "h:mm:ss", "h:mm:ss ampm"};
        const QStringList dateFormats = {"yy/mm/dd", "yyyy/mm/dd", "mmm d, yyyy", "mmm dd/yyyy"};
        QCOMPARE(items, name == "cboTimeFormat" ? timeFormats : dateFormats);
    }
}

void TestSettings::windowAndTabOrder() {
    open();
    QCOMPARE(win->windowTitle(), QStringLiteral("Settings"));
    // Laid out so a person sees it all: inside the window, nothing covering
    // anything else, every caption whole.
    const QStringList faults = LayoutCheck::faults(win.get());
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join("; ")));
    QVERIFY(!win->windowIcon().isNull());
    QVERIFY(win->cmdOK->isDefault());
    QVERIFY(!win->cmdCancel->isDefault() && !win->cmdApply->isDefault());

    const QList<QWidget*> expected = {win->cboTimeFormat, win->cboDateFormat,   win->chkDateToolTip,
                                      win->chkDock,       win->txtDockDistance, win->chkOnTop,
                                      win->chkQuickShow,  win->txtShowTime,     win->chkAutostart,
                                      win->chkWatchSkin,  win->cmdOK,           win->cmdCancel,
                                      win->cmdApply};
    QList<QWidget*> order;
    QWidget* w = win->cboTimeFormat;
    do {
        if (expected.contains(w) && !order.contains(w))
            order << w;
        w = w->nextInFocusChain();
    } while (w != win->cboTimeFormat);
    QCOMPARE(order, expected);
}

void TestSettings::emptyStoreShowsDefaults() {
    open();
    QCOMPARE(win->cboTimeFormat->currentText(), QStringLiteral("hh:mm:ss"));
    QCOMPARE(win->cboDateFormat->currentText(), QStringLiteral("mmm d, yyyy"));
    QVERIFY(win->chkDateToolTip->isChecked());
    QVERIFY(!win->chkDock->isChecked());
    QCOMPARE(win->txtDockDistance->text(), QStringLiteral("20"));
    QVERIFY(!win->chkOnTop->isChecked());
    QVERIFY(win->chkQuickShow->isChecked());
    QCOMPARE(win->txtShowTime->text(), QStringLiteral("3"));
    QVERIFY(messages.shown.isEmpty());
}

void TestSettings::storedValuesShow_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QVariant>("expected");
    auto row = [](const char* tag, const char* key, const char* stored, const char* control,
                  QVariant expected) {
        QTest::newRow(tag) << key << stored << control << expected;
    };
    // Flags: the clock's "True"/"False" as well as this dialog's "1"/"0".
    row("OnTop True", "OnTop", "True", "chkOnTop", true);
    row("OnTop false any case", "OnTop", "false", "chkOnTop", false);
    row("OnTop 1", "OnTop", "1", "chkOnTop", true);
    row("OnTop 0", "OnTop", "0", "chkOnTop", false);
    row("OnTop malformed", "OnTop", "yes", "chkOnTop", false);
    row("Dock 1", "Dock", "1", "chkDock", true);
    row("Dock 0", "Dock", "0", "chkDock", false);
    row("Dock False", "Dock", "False", "chkDock", false);
    row("Dock TRUE", "Dock", "TRUE", "chkDock", true);
    row("Dock malformed", "Dock", "on", "chkDock", false);
    // Ticks: any non-zero number ticks, a text that is no number is the default.
    row("DateToolTip 0", "DateToolTip", "0", "chkDateToolTip", false);
    row("DateToolTip 1", "DateToolTip", "1", "chkDateToolTip", true);
    row("DateToolTip 2", "DateToolTip", "2", "chkDateToolTip", true);
    row("DateToolTip -1", "DateToolTip", "-1", "chkDateToolTip", true);
    row("DateToolTip 0.4", "DateToolTip", "0.4", "chkDateToolTip", false);
    row("DateToolTip True", "DateToolTip", "True", "chkDateToolTip", true);
    row("DateToolTip empty", "DateToolTip", "", "chkDateToolTip", true);
    row("QuickShow 0", "QuickShow", "0", "chkQuickShow", false);
    row("QuickShow malformed", "QuickShow", "off", "chkQuickShow", true);
    // Texts as stored, empty and odd ones included.
    row("TimeFormat own", "TimeFormat", "h:mm ampm", "cboTimeFormat", "h:mm ampm");
    row("DateFormat listed", "DateFormat", "yy/mm/dd", "cboDateFormat", "yy/mm/dd");
    row("DateFormat comma", "DateFormat", "mmm d, yyyy", "cboDateFormat", "mmm d, yyyy");
    row("DockDistance empty", "DockDistance", "", "txtDockDistance", "");
    row("DockDistance letters", "DockDistance", "far", "txtDockDistance", "far");
    row("ShowTime fraction", "ShowTime", "2.5", "txtShowTime", "2.5");
}

void TestSettings::storedValuesShow() {
    QFETCH(QString, key);
    QFETCH(QString, stored);
    QFETCH(QString, control);
    QFETCH(QVariant, expected);
    QVERIFY(Core::Store::save(Section, key, stored));
    open();
    QCOMPARE(shown(win->findChild<QWidget*>(control)), expected);
}

void TestSettings::okAndApplyStoreAllKeysInOrder_data() {
    QTest::addColumn<bool>("ok");
    QTest::newRow("OK") << true;
    QTest::newRow("Apply") << false;
}

void TestSettings::okAndApplyStoreAllKeysInOrder() {
    QFETCH(bool, ok);
    QVERIFY(Core::Store::save(Section, "OnTop", "True")); // as the clock leaves it
    open();
    win->cboTimeFormat->setEditText("h:mm ampm"); // typed, not in the list
    win->cboDateFormat->setCurrentIndex(1);
    win->chkDateToolTip->setChecked(false);
    win->chkDock->setChecked(true);
    win->txtDockDistance->setText("abc"); // stored as typed
    win->chkQuickShow->setChecked(false);
    win->txtShowTime->setText("");
    win->chkWatchSkin->setChecked(false);

    QTest::mouseClick(ok ? win->cmdOK : win->cmdApply, Qt::LeftButton);

    const QStringList texts = {"h:mm ampm", "yyyy/mm/dd", "0", "1", "abc", "1", "0", "", "0"};
    QList<FakePublisher::Write> expected;
    for (int i = 0; i < KeyOrder.size(); ++i)
        expected.append({Section, KeyOrder[i], texts[i]});
    QCOMPARE(publisher->writes, expected);
    for (int i = 0; i < KeyOrder.size(); ++i)
        QCOMPARE(Core::Store::get(Section, KeyOrder[i], "<absent>"), texts[i]);
    QCOMPARE(publisher->keys, (QList<QPair<int, bool>>{{App::KeySignal::F5, ok}})); // only OK waits
    QCOMPARE(win->isVisible(), !ok);
    QVERIFY(messages.shown.isEmpty());

    // Unchanged values are written again too.
    if (!ok) {
        publisher->writes.clear();
        QTest::mouseClick(win->cmdApply, Qt::LeftButton);
        QCOMPARE(publisher->writes, expected);
    }
}

void TestSettings::cancelAndCloseStoreNothing() {
    for (bool byCancel : {true, false}) {
        testEnv.clearStore();
        open();
        win->cboTimeFormat->setEditText("hh");
        win->chkOnTop->setChecked(true);
        if (byCancel)
            QTest::mouseClick(win->cmdCancel, Qt::LeftButton);
        else
            win->close();
        QVERIFY(!win->isVisible());
        QVERIFY(publisher->writes.isEmpty());
        QVERIFY(publisher->keys.isEmpty());
        QVERIFY(!QFile::exists(testEnv.storeFile()));
    }
}

void TestSettings::applyThenCancelKeepsApplied() {
    open();
    win->cboTimeFormat->setEditText("h:mm:ss");
    QTest::mouseClick(win->cmdApply, Qt::LeftButton);
    win->cboTimeFormat->setEditText("hh");
    QTest::mouseClick(win->cmdCancel, Qt::LeftButton);
    QCOMPARE(Core::Store::get(Section, "TimeFormat", ""), QStringLiteral("h:mm:ss"));
}

void TestSettings::enterPressesOk() {
    open();
    win->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(win.get()));
    QLineEdit* edit = win->cboTimeFormat->lineEdit();
    edit->setFocus();
    QTRY_VERIFY(edit->hasFocus());
    edit->selectAll();
    // The start of a listed format, typed with the focus in the box: no
    // completion takes over the text or the Enter key.
    QTest::keyClicks(edit, "hh:mm");
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(Core::Store::get(Section, "TimeFormat", ""), QStringLiteral("hh:mm"));
    QCOMPARE(win->cboTimeFormat->count(), 4); // the typed format joins no list
    QVERIFY(!win->isVisible());
    QCOMPARE(publisher->keys.size(), 1);
}

// With the real key signal and an in-process receiver standing in for the
// clock: the clock's handler runs before OK returns, and finds every new value
// already stored.
void TestSettings::okSignalsAfterStoringAndWaitsForTheClock() {
    QWidget clockWindow;
    QList<int> keys;
    QString formatSeen;
    App::KeySignalReceiver receiver(&clockWindow, [&](int key) {
        keys << key;
        formatSeen = Core::Store::get(Section, "ShowTime", "");
    });
    QVERIFY(receiver.listen());

    win = std::make_unique<frmMain>();
    win->show();
    win->txtShowTime->setText("7");
    QTest::mouseClick(win->cmdOK, Qt::LeftButton);
    QCOMPARE(keys, QList<int>{App::KeySignal::F5});
    QCOMPARE(formatSeen, QStringLiteral("7"));
    QVERIFY(!win->isVisible());

    // Apply hands the key over without waiting for the clock.
    win = std::make_unique<frmMain>();
    win->show();
    QTest::mouseClick(win->cmdApply, Qt::LeftButton);
    QTRY_COMPARE(keys.size(), 2);
    QVERIFY(win->isVisible());
}

void TestSettings::okWithoutClockClosesQuietly() {
    win = std::make_unique<frmMain>(); // the real key signal; nothing listens
    win->show();
    QElapsedTimer timer;
    timer.start();
    QTest::mouseClick(win->cmdOK, Qt::LeftButton);
    QVERIFY2(timer.elapsed() < 1000, qPrintable(QString::number(timer.elapsed())));
    QVERIFY(!win->isVisible());
    QVERIFY(messages.shown.isEmpty());
    for (const QString& key : KeyOrder)
        QVERIFY2(Core::Store::get(Section, key, "<absent>") != "<absent>", qPrintable(key));
}

void TestSettings::refusedSaveIsReportedAndKeepsTheDialog() {
    open();
    // A file where the store's folder belongs: nothing can be saved.
    QDir(testEnv.configDir() + "/Dialmere").removeRecursively();
    QFile blocker(testEnv.configDir() + "/Dialmere");
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    win->txtShowTime->setText("9");
    QTest::mouseClick(win->cmdOK, Qt::LeftButton);
    QCOMPARE(messages.titles(), QStringList{"Settings"});
    QVERIFY(win->isVisible());
    QCOMPARE(win->txtShowTime->text(), QStringLiteral("9"));
    QVERIFY(publisher->keys.isEmpty());
    QCOMPARE(publisher->writes.size(), KeyOrder.size()); // every key was tried

    QTest::mouseClick(win->cmdApply, Qt::LeftButton);
    QCOMPARE(messages.shown.size(), 2);
    QVERIFY(publisher->keys.isEmpty());

    QVERIFY(QFile::remove(testEnv.configDir() + "/Dialmere"));
}

// A clock on Wayland alone can neither dock nor stay on top: the controls say
// so, and OK keeps what is stored for the next X11 session.
void TestSettings::onWaylandAlonePlaceAndOnTopAreGreyed() {
    Core::Store::save("Settings", "Dock", "True");
    Core::Store::save("Settings", "DockDistance", "33");
    Core::Store::save("Settings", "OnTop", "True");
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    qputenv("QT_QPA_PLATFORM", "wayland"); // what the clock started from here would run on
    open();
    qputenv("QT_QPA_PLATFORM", platform);
    for (QWidget* w : std::initializer_list<QWidget*>{win->chkDock, win->lblDockDistance,
                                                      win->txtDockDistance, win->chkOnTop}) {
        QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
        QVERIFY(w->toolTip().contains("Wayland"));
    }
    QVERIFY(win->chkQuickShow->isEnabled());
    win->cmdOK->click();
    QVERIFY(Core::Store::getFlag("Settings", "Dock", "False"));
    QCOMPARE(Core::Store::get("Settings", "DockDistance", ""), QString("33"));
    QVERIFY(Core::Store::getFlag("Settings", "OnTop", "False"));

    open(); // and on X11 they are there as ever
    QVERIFY(win->chkDock->isEnabled() && win->chkOnTop->isEnabled());
    QVERIFY(win->chkDock->toolTip().isEmpty());
}

// The box shows whether the autostart entry is there; OK and Apply write or
// remove it, Cancel leaves it as it is. The store gets no key for it.
void TestSettings::startWithTheDesktop() {
    const QString entry = testEnv.configDir() + "/autostart/dialmere.desktop";
    QFile::remove(entry);
    open();
    QVERIFY(!win->chkAutostart->isChecked());
    win->chkAutostart->setChecked(true);
    QTest::mouseClick(win->cmdCancel, Qt::LeftButton);
    QVERIFY(!QFile::exists(entry));

    open();
    win->chkAutostart->setChecked(true);
    QTest::mouseClick(win->cmdApply, Qt::LeftButton);
    QVERIFY(QFile::exists(entry));
    QFile file(entry);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The clock beside the modules' folder, as this installation starts it.
    const QString clock = QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../Dialmere");
    QVERIFY2(file.readAll().contains("\nExec=" + clock.toUtf8() + "\n"), qPrintable(clock));
    QCOMPARE(publisher->writes.size(), KeyOrder.size()); // only the dialog's keys are stored

    open();
    QVERIFY(win->chkAutostart->isChecked());
    win->chkAutostart->setChecked(false);
    QTest::mouseClick(win->cmdOK, Qt::LeftButton);
    QVERIFY(!QFile::exists(entry));
    QVERIFY(!win->isVisible());
    QVERIFY(messages.shown.isEmpty());
}

// The entry cannot be written: the user is told, the box shows what holds,
// and OK keeps the dialog open; the settings are stored and signalled.
void TestSettings::startWithTheDesktopRefused() {
    const QString folder = testEnv.configDir() + "/autostart";
    QDir(folder).removeRecursively();
    QFile blocker(folder);
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    open();
    win->chkAutostart->setChecked(true);
    QTest::mouseClick(win->cmdOK, Qt::LeftButton);
    QCOMPARE(messages.titles(), QStringList{"Settings"});
    QVERIFY(win->isVisible());
    QVERIFY(!win->chkAutostart->isChecked());
    QCOMPARE(publisher->writes.size(), KeyOrder.size());
    QCOMPARE(publisher->keys.size(), 1);
    QFile::remove(folder);
}

QTEST_MAIN(TestSettings)
#include "tst_settings.moc"
