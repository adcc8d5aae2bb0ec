// The clock window's life: settings read at start-up and on F5, the stored
// place kept on a screen, the on-top layer, the tick through the window, and
// the one quit path that stores everything.
#include "app/keysignal.h"
#include "clock/caption.h"
#include "clock/csystrayicon.h"
#include "clock/frmmain.h"
#include "clock/frmmenu.h"
#include "clock/placement.h"
#include "core/keys.h"
#include "core/store.h"
#include "tests/clock/skinfixture.h"
#include "tests/support/clockfakes.h"
#include "tests/support/testenv.h"

#include <QAction>
#include <QGuiApplication>
#include <QScreen>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

using namespace Dialmere;

using namespace Dialmere::Clock;

// This is shared by every test; init() empties its store first, so no setting written by one test
// reaches the next.
static TestEnv testEnv;

namespace {

// A missing key reads as "<absent>", so a key that was never written is told apart from one
// written empty; the Name1 check after a quit relies on this.
QString setting(const char* key) {
    return Core::Store::get("Settings", key, "<absent>");
}
// The value is written to the Settings section, which loadSettings reads back in these tests.
void saveSetting(const char* key, const QString& v) {
    Core::Store::save("Settings", key, v);
}

} // namespace

class TestClockWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void emptyStoreDefaults();
    void malformedValues_data();
    void malformedValues();
    void placement_data();
    void placement();
    void startUpPlaceInTheSkinsSize_data();
    void startUpPlaceInTheSkinsSize();
    void dialogPlace_data();
    void dialogPlace();
    void f5ClearsTooltipAndRereads();
    void onTopKeepsPlaceAndVisibility();
    void quitPaths_data();
    void quitPaths();
    void startUpShowsTrayIconAndSkin();
    void tickThroughTheWindow();
    void hiddenFaceSleepsUntilTheMinute();

private:
    // These fakes live as long as the test object. init() resets the clock's time, the messages
    // and the processes; trays is not reset, and its last member is the tray made most recently.
    FakeClock clock;
    FakeMessages messages;
    FakeProcesses processes;
    FakeTrayMaker trays;
    // Created in init() and deleted in cleanup(), so each test starts with a window that has read
    // nothing yet.
    frmMain* frm = nullptr;
};

void TestClockWindow::initTestCase() {
    quietOffscreenWarnings();
}

void TestClockWindow::init() {
    testEnv.clearStore();
    // Every expected caption comes from this time, and so do the 51000 ms left to the next minute
    // in hiddenFaceSleepsUntilTheMinute.
    clock.time = QDateTime(QDate(2001, 12, 8), QTime(19, 5, 9));
    messages.clear();
    processes.clear();
    frm = new frmMain;
}

void TestClockWindow::cleanup() {
    delete frm;
    frm = nullptr;
}

void TestClockWindow::emptyStoreDefaults() {
    // With an empty store every value takes its default; the stored Version is still written.
    frm->loadSettings(true);
    QCOMPARE(frm->pos(), QPoint(7, 7)); // 100 twips at 15 twips per pixel
    QVERIFY(frm->state().dateToolTip);
    QCOMPARE(frm->state().timeFormat, QString("hh:mm:ss"));
    QCOMPARE(frm->state().dateFormat, QString("mmm d, yyyy"));
    QVERIFY(!frm->state().dock);
    QVERIFY(!frm->state().OnTop);
    QVERIFY(!frm->menu()->mnuOnTop->isChecked());
    QVERIFY(!(frm->windowFlags() & Qt::WindowStaysOnTopHint));
    QCOMPARE(frm->state().quickShow, qint16(1));
    QCOMPARE(setting("Version"), QString("1.1.0"));
    QCOMPARE(frm->windowTitle(), QString("Dialmere"));
    QVERIFY(frm->windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(frm->windowFlags() & Qt::Tool);
    // Where no face is drawn: a colour of the palette, never the skins' key.
    QVERIFY(frm->palette().color(QPalette::Window) != QColor(255, 0, 255));
    QCOMPARE(frm->timTimer->objectName(), QString("timTimer"));
    QVERIFY(frm->findChild<Caption*>("lblClock"));
    QVERIFY(!frm->windowIcon().isNull());
}

void TestClockWindow::malformedValues_data() {
    QTest::addColumn<QString>("value"); // stored for every key
    QTest::addColumn<bool>("flags");    // DateToolTip, OnTop
    QTest::addColumn<qint16>("quickShow");
    // Letters and the empty string fall back to the defaults (flags off, QuickShow 1). "2" is a
    // number, so the flags read as true and QuickShow as 2. "TRUE" reads as true, but it is no
    // number, so QuickShow stays 1.
    QTest::newRow("letters: defaults") << "soon" << false << qint16(1);
    QTest::newRow("empty: defaults") << "" << false << qint16(1);
    QTest::newRow("a number") << "2" << true << qint16(2);
    QTest::newRow("TRUE in capitals") << "TRUE" << true << qint16(1);
}

void TestClockWindow::malformedValues() {
    QFETCH(QString, value);
    QFETCH(bool, flags);
    QFETCH(qint16, quickShow);
    // The same text also goes into LeftStart and TopStart, so a malformed place is read too.
    for (const char* key : {"LeftStart", "TopStart", "DateToolTip", "Dock", "OnTop", "QuickShow"})
        saveSetting(key, value);
    frm->loadSettings(true);
    // DateToolTip is on by default, so it is only required to be on when the value should read as
    // true.
    QVERIFY(frm->state().dateToolTip || !flags); // the default of DateToolTip is on
    QCOMPARE(frm->state().OnTop, flags);
    QCOMPARE(frm->menu()->mnuOnTop->isChecked(), flags);
    QCOMPARE(frm->state().quickShow, quickShow);
    // A malformed LeftStart must still leave x inside [0, 200), near the default, and not at some
    // unrelated value.
    QVERIFY(frm->pos().x() >= 0 && frm->pos().x() < 200);
}

void TestClockWindow::placement_data() {
    QTest::addColumn<QRect>("window");
    QTest::addColumn<QPoint>("expected");
    // A 200 x 50 window is moved to each row's corner on a 1280 x 800 screen.
    const QRect w(0, 0, 200, 50);
    QTest::newRow("on the screen") << w.translated(100, 100) << QPoint(100, 100);
    // The window spans (1240,760) to (1440,810): 40 x 40 pixels are still on screen, so its place
    // is kept.
    QTest::newRow("mostly off, a corner seen") << w.translated(1240, 760) << QPoint(1240, 760);
    // Only 10 pixels of the window show at x 1270, so it is pulled left to 1280 - 200 = 1080 and y
    // is kept.
    QTest::newRow("a sliver only") << w.translated(1270, 100) << QPoint(1080, 100);
    // The window is beyond both edges: x becomes 1080 and y becomes 800 - 50 = 750.
    QTest::newRow("beyond the right edge") << w.translated(2184, 2184) << QPoint(1080, 750);
    // The second screen is not in the list here, so the window counts as off screen and x is
    // clamped to 1080.
    QTest::newRow("on a removed second screen") << w.translated(1500, 300) << QPoint(1080, 300);
    QTest::newRow("left and above") << w.translated(-500, -400) << QPoint(0, 0);
    // Only this row adds the second screen (1280,800 800x280). The window's bottom of 1350 lies
    // beyond that screen's 1080, so y becomes 1080 - 50 = 1030, and x = 1400 already fits.
    QTest::newRow("nearer the second screen") << w.translated(1400, 1300) << QPoint(1400, 1030);
    // A window larger than the screen has its top-left pinned to the screen's corner.
    QTest::newRow("larger than the screen") << QRect(-3000, 0, 2000, 1000) << QPoint(0, 0);
}

void TestClockWindow::placement() {
    QFETCH(QRect, window);
    QFETCH(QPoint, expected);
    QList<QRect> screens{QRect(0, 0, 1280, 800)};
    // The row is chosen by its tag prefix, so "on a removed second screen" still sees one screen
    // only.
    if (QByteArray(QTest::currentDataTag()).startsWith("nearer"))
        screens << QRect(1280, 800, 800, 280);
    QCOMPARE(placeOnScreens(window, screens), expected);
}

// The stored place is judged with the size the skin gives the window, so a
// clock moved onto the screen lies wholly on it.
void TestClockWindow::startUpPlaceInTheSkinsSize_data() {
    QTest::addColumn<QPoint>("stored"); // pixels from the screen's bottom-right corner
    QTest::addColumn<QPoint>("expected");
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // One past the bottom-right pixel, which is the screen's width and height when the screen
    // starts at the origin.
    const QPoint corner = screen.bottomRight() + QPoint(1, 1);
    QTest::newRow("on the screen") << QPoint(200, 100) << QPoint(200, 100);
    // The stored place leaves only a corner of the 300 x 40 face showing, so the window is moved
    // flush with the bottom-right: corner - (300, 40).
    QTest::newRow("a corner seen only") << corner - QPoint(100, 10) << corner - QPoint(300, 40);
    // x is pulled back to corner.x - 300 and y = 100 is kept.
    QTest::newRow("far beyond the right edge")
        << QPoint(2500, 100) << QPoint(corner.x() - 300, 100);
}

void TestClockWindow::startUpPlaceInTheSkinsSize() {
    QFETCH(QPoint, stored);
    QFETCH(QPoint, expected);
    SkinFixture fixture;
    // The face's 300 x 40 gives the window the size by which the stored place is judged.
    fixture.save("wide", "face.png", SkinFixture::picture({300, 40}, Qt::darkBlue));
    SkinFixture::select(
        fixture.write("wide", "w.ini", "[background]\nimage=face.png\nwidth=300\nheight=40\n"),
        "w.ini", "dm");
    // Places are stored in twips at 15 per pixel, so 200 pixels are stored as 3000.
    saveSetting("LeftStart", QString::number(stored.x() * 15));
    saveSetting("TopStart", QString::number(stored.y() * 15));
    QVERIFY(frm->start());
    QCOMPARE(frm->geometry(), QRect(expected, QSize(300, 40)));
    QVERIFY(QGuiApplication::primaryScreen()->geometry().contains(frm->geometry()));
}

// A window the clock opens: centred on the clock where there is room, and
// its frame wholly on the clock's screen whether the window manager reads the
// place as the window's corner or as its frame's.
void TestClockWindow::dialogPlace_data() {
    QTest::addColumn<QRect>("area");
    QTest::addColumn<QRect>("clock"); // empty: hidden
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("centre"); // of the frame; (-1, -1): anywhere
    const QRect screen(0, 0, 1280, 800);
    // The size of the dialog being placed.
    const QSize modules(163, 182);
    // The clock's centre is (500 + 118, 300 + 36) = (618, 336); the dialog's frame should centre
    // there.
    QTest::newRow("clock in the middle")
        << screen << QRect(500, 300, 236, 72) << modules << QPoint(618, 336);
    // Centring on the clock would lift the frame above the screen's top, so this row checks only
    // that the frame is on the screen.
    QTest::newRow("clock at the top")
        << screen << QRect(500, 0, 236, 72) << modules << QPoint(-1, -1);
    QTest::newRow("clock partly off the bottom-left")
        << screen << QRect(-100, 740, 236, 72) << modules << QPoint(-1, -1);
    // With no clock to centre on, the dialog goes to the screen's centre, (640, 400).
    QTest::newRow("clock hidden: the screen's centre")
        << screen << QRect() << modules << QPoint(640, 400);
    QTest::newRow("clock on the second screen")
        << QRect(1280, 0, 1024, 768) << QRect(2200, 700, 236, 72) << modules << QPoint(-1, -1);
    // At 1400 x 900 the dialog cannot fit, so the else branch checks only its corner.
    QTest::newRow("larger than the screen")
        << screen << QRect(500, 300, 236, 72) << QSize(1400, 900) << QPoint(-1, -1);
}

void TestClockWindow::dialogPlace() {
    QFETCH(QRect, area);
    QFETCH(QRect, clock);
    QFETCH(QSize, size);
    QFETCH(QPoint, centre);
    // The window manager's frame: 1 pixel at the sides and the bottom, and a 20-pixel title bar on
    // top.
    const QMargins frame(1, 20, 1, 1);
    const QPoint at = ::dialogPlace(
        size, frame, clock.isEmpty() ? std::nullopt : std::optional<QRect>(clock), area);
    // asWindow reads the returned point as the window's corner with the frame around it; asFrame
    // reads it as the frame's corner. The test expects both readings to fit.
    const QRect asWindow = QRect(at, size).marginsAdded(frame);
    const QRect asFrame(at, size.grownBy(frame));
    // The width allows 2 for the side margins. The height allows the frame's top and bottom (21)
    // twice over, since the two readings lie 20 pixels apart vertically.
    if (size.width() + 2 <= area.width() && size.height() + 42 <= area.height()) {
        QVERIFY(area.contains(asWindow));
        QVERIFY(area.contains(asFrame));
    } else {
        // When the dialog does not fit, only the window reading's frame corner is pinned to the
        // area's top-left.
        QCOMPARE(asWindow.topLeft(), area.topLeft());
    }
    if (centre != QPoint(-1, -1))
        QVERIFY((asWindow.center() - centre).manhattanLength() <= 2);
}

void TestClockWindow::f5ClearsTooltipAndRereads() {
    frm->loadSettings(true);
    // The window is moved after loading, and a new LeftStart is stored before F5, so the final
    // check shows that the reread leaves the window's place alone.
    frm->move(50, 60);
    frm->lblClock->setToolTip("Dec 8, 2001");
    saveSetting("TimeFormat", "h:mm:ss");
    saveSetting("LeftStart", "1500");
    saveSetting("OnTop", "1");
    // F5 rereads TimeFormat and OnTop and clears the tooltip set just above.
    frm->keyDown(App::KeySignal::F5);
    QCOMPARE(frm->lblClock->toolTip(), QString());
    QCOMPARE(frm->state().timeFormat, QString("h:mm:ss"));
    QVERIFY(frm->state().OnTop);
    QCOMPARE(frm->pos(), QPoint(50, 60)); // not moved
}

void TestClockWindow::onTopKeepsPlaceAndVisibility() {
    // The geometry is fixed before showing, so each toggle can be checked not to move or resize
    // the window.
    frm->setGeometry(120, 90, 80, 30);
    frm->show();
    QVERIFY(QTest::qWaitForWindowExposed(frm));
    // Starting from off, three triggers give on, off, on.
    for (bool on : {true, false, true}) {
        frm->menu()->mnuOnTop->trigger(); // the menu command flips the mark
        QCOMPARE(frm->state().OnTop, on);
        QCOMPARE(bool(frm->windowFlags() & Qt::WindowStaysOnTopHint), on);
        // The native window's flags are checked as well as the widget's, so the layer change
        // reaches the window the system shows.
        QCOMPARE(bool(frm->windowHandle()->flags() & Qt::WindowStaysOnTopHint), on);
        QVERIFY(frm->isVisible());
        QCOMPARE(frm->geometry(), QRect(120, 90, 80, 30));
    }
    // Not stored until the clock closes.
    QCOMPARE(setting("OnTop"), QString("<absent>"));
}

void TestClockWindow::quitPaths_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("F10") << "F10";
    QTest::newRow("Quit") << "Quit";
    QTest::newRow("close box") << "close";
}

void TestClockWindow::quitPaths() {
    QFETCH(QString, how);
    SkinFixture fixture;
    fixture.save("s", "face.png", SkinFixture::picture({60, 30}, Qt::darkBlue));
    SkinFixture::select(fixture.write("s", "s.ini", "[background]\nimage=face.png\n"), "s.ini",
                        "dm");
    Core::Store::save("Modules", "Name0", "Tool");
    Core::Store::save("Modules", "Exe0", "/usr/bin/tool");
    saveSetting("OnTop", "True");
    QVERIFY(frm->start());
    frm->move(30, 45);
    // start() read OnTop as True; this trigger turns it off, and the end must store "False".
    frm->menu()->mnuOnTop->trigger(); // off again: stored only at the end
    QSignalSpy ending(frm, &frmMain::programEnding);
    // An entry written after start; the end rewrites the list, so Name1 reads back empty as the
    // end pair.
    Core::Store::save("Modules", "Name1", "Left over");
    if (how == "F10")
        frm->keyDown(App::KeySignal::F10);
    else if (how == "Quit")
        frm->menu()->mnuQuit->trigger();
    else
        QVERIFY(frm->close());
    // Each way of quitting emits programEnding exactly once.
    QCOMPARE(ending.size(), 1);
    QVERIFY(frm->isQuitting());
    QVERIFY(!frm->isVisible());
    QVERIFY(!frm->timTimer->isActive());
    // The place 30,45 in twips: 30 x 15 = 450 and 45 x 15 = 675.
    QCOMPARE(setting("LeftStart"), QString("450"));
    QCOMPARE(setting("TopStart"), QString("675"));
    QCOMPARE(setting("OnTop"), QString("False"));
    // The menu form stored the module list: one entry and the end pair.
    QCOMPARE(Core::Store::get("Modules", "Name0", ""), QString("Tool"));
    QCOMPARE(Core::Store::get("Modules", "Name1", "<absent>"), QString(""));
    QCOMPARE(trays.last->messages().last(), TrayBackend::Delete);
    // A second quit does nothing more.
    frm->quitProgram();
    QCOMPARE(ending.size(), 1);
}

void TestClockWindow::startUpShowsTrayIconAndSkin() {
    SkinFixture fixture;
    fixture.save("s", "face.png", SkinFixture::picture({60, 30}, Qt::darkBlue));
    SkinFixture::select(fixture.write("s", "s.ini", "[background]\nimage=face.png\n"), "s.ini",
                        "dm");
    // At 15 twips per pixel these are (200, 100) in pixels, the place checked after start.
    saveSetting("LeftStart", "3000");
    saveSetting("TopStart", "1500");
    QVERIFY(frm->start());
    QCOMPARE(trays.last->messages(), QList<TrayBackend::Message>{TrayBackend::Add});
    QCOMPARE(frm->SysIcon->TipText(), QString("Dialmere"));
    QCOMPARE(frm->SysIcon->CallbackMessage(), 512u);
    QVERIFY(frm->isVisible());
    QCOMPARE(frm->pos(), QPoint(200, 100));
    QCOMPARE(frm->lblClock->text(), QString("19:05:09"));
    // No module is launched at start, as the store lists none here.
    QVERIFY(processes.started.isEmpty());
    // The tick is due on the next whole second.
    QVERIFY(frm->timTimer->isActive());
    QCOMPARE(frm->timTimer->interval(), 1000);
}

void TestClockWindow::tickThroughTheWindow() {
    // saveKey writes under a key from Core::Keys. loadSettings(false) then rereads the format
    // without touching the place.
    Core::Store::saveKey(Core::Keys::Settings::TimeFormat, "h:mm:ss");
    frm->loadSettings(false);
    frm->tick();
    QCOMPARE(frm->lblClock->text(), QString("19:05:09"));
    const QSize before = frm->lblClock->size();
    Core::Store::saveKey(Core::Keys::Settings::TimeFormat, "h:mm:ss, yyyy");
    frm->loadSettings(false);
    clock.time = clock.time.addSecs(1);
    frm->tick();
    // The caption widens to fit the longer text.
    QCOMPARE(frm->lblClock->text(), QString("19:05:10, 1899"));
    QVERIFY(frm->lblClock->width() > before.width()); // the caption follows its text
    // Its minute: the tooltip appears.
    clock.time = QDateTime(QDate(2001, 12, 8), QTime(19, 6, 0));
    frm->tick();
    QCOMPARE(frm->lblClock->toolTip(), QString("Dec 8, 2001"));
}

// The hidden face has no caption: the tick sleeps until the next minute, and
// the caption shows the right time the moment it is back on screen.
void TestClockWindow::hiddenFaceSleepsUntilTheMinute() {
    SkinFixture fixture;
    fixture.save("s", "face.png", SkinFixture::picture({60, 30}, Qt::darkBlue));
    SkinFixture::select(fixture.write("s", "s.ini", "[background]\nimage=face.png\n"), "s.ini",
                        "dm");
    QVERIFY(frm->start());
    // The first toggle shows the hidden face, which has no visible caption.
    frm->toggleHide();
    QVERIFY(!frm->lblClock->isVisible());
    // Emitting the timer's timeout by name runs one tick at once, without waiting for the
    // interval.
    QMetaObject::invokeMethod(frm->timTimer, "timeout");
    QCOMPARE(frm->timTimer->interval(), 51000); // 19:05:09 to 19:06:00

    // Twenty seconds pass while the face is hidden, and the caption must show the new time as soon
    // as it returns.
    clock.time = clock.time.addSecs(20);
    frm->toggleHide();
    QVERIFY(frm->lblClock->isVisible());
    QCOMPARE(frm->lblClock->text(), QString("19:05:29"));
    QCOMPARE(frm->timTimer->interval(), 1000);

    // Quick-show puts the caption up for a while: it ticks every second.
    frm->toggleHide();
    QMetaObject::invokeMethod(frm->timTimer, "timeout");
    clock.time = clock.time.addSecs(5);
    // The event's local point (3, 3) is mapped to its global place on the screen.
    QMouseEvent move(QEvent::MouseMove, QPointF(3, 3), frm->mapToGlobal(QPointF(3, 3)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(frm, &move);
    QVERIFY(frm->lblClock->isVisible());
    QCOMPARE(frm->lblClock->text(), QString("19:05:34"));
    QCOMPARE(frm->timTimer->interval(), 1000);
}

// QTEST_MAIN builds a full QApplication, which the widgets in these tests need.
QTEST_MAIN(TestClockWindow)
#include "tst_clockwindow.moc"
