// What the window manager makes of the clock's windows, in the moments where
// the clock and the manager race: on-top switched off after a showing on top,
// activation after a reload and of the skin browser, a reload at the first
// showing, the quick-show's length, a taller skin at the bottom edge, and the
// modules opened under an on-top clock. Each looks at what the manager says
// of the windows now (their states, their stacking) and at the screen.
#include "app/keysignal.h"
#include "core/store.h"
#include "tests/support/testenv.h"
#include "tests/support/xdriver.h"

#include <QPainter>
#include <QWidget>
#include <QtTest>

#include <xcb/shape.h>

using namespace Dialmere;

static TestEnv testEnv;

namespace {

QString clockWindow() {
    return X::windowsNamed("Dialmere").value(0);
}

const QColor kFace(20, 60, 200);

// The window's outline as the X server changes it, each change with the
// server's own time: how long a face was shown, measured where it was shown,
// not when a poll of this busy test happened to see it.
class ShapeWatch {
public:
    explicit ShapeWatch(const QString& id) {
        m_c = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(m_c))
            return;
        const xcb_query_extension_reply_t* shape = xcb_get_extension_data(m_c, &xcb_shape_id);
        if (!shape || !shape->present)
            return;
        m_event = shape->first_event + XCB_SHAPE_NOTIFY;
        // Checked: once the reply is in, every later change is reported.
        std::free(xcb_request_check(m_c, xcb_shape_select_input_checked(m_c, id.toUInt(), 1)));
    }
    ~ShapeWatch() { xcb_disconnect(m_c); }
    ShapeWatch(const ShapeWatch&) = delete;
    ShapeWatch& operator=(const ShapeWatch&) = delete;

    // Waits until the outline's width becomes `width`; the server's time of
    // that change in ms, or -1.
    qint64 waitForWidth(int width, int timeoutMs) {
        qint64 at = -1;
        X::waitFor(
            [&] {
                while (xcb_generic_event_t* event = xcb_poll_for_event(m_c)) {
                    if ((event->response_type & 0x7F) == m_event) {
                        const auto* e = reinterpret_cast<xcb_shape_notify_event_t*>(event);
                        if (e->shape_kind == XCB_SHAPE_SK_BOUNDING && e->extents_width == width &&
                            at < 0)
                            at = e->server_time;
                    }
                    std::free(event);
                    if (at >= 0)
                        return true;
                }
                return false;
            },
            timeoutMs);
        return at;
    }

private:
    xcb_connection_t* m_c = nullptr;
    int m_event = -1;
};

// Whether the screen shows the clock's face at `at`: nothing covers it there.
bool faceShows(QPoint at) {
    return X::grab(QRect(at, QSize(1, 1))).pixelColor(0, 0) == kFace;
}

// A skin in `dir`: a `size` face of one colour, and a hidden face whose right
// half is the transparent key (its outline half as wide).
void makeSkin(const QString& dir, QSize size, QColor colour = kFace) {
    QImage shown(size, QImage::Format_RGB32);
    shown.fill(colour);
    QVERIFY(shown.save(dir + "/shown.png"));
    QImage hidden = shown;
    QPainter p(&hidden);
    p.fillRect(size.width() / 2, 0, size.width() - size.width() / 2, size.height(),
               QColor(255, 0, 255));
    p.end();
    QVERIFY(hidden.save(dir + "/hidden.png"));
    QFile ini(dir + "/skin.ini");
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write(QString("[background]\nimage=shown.png\nhideimage=hidden.png\nwidth=%1\nheight=%2\n"
                      "[clock]\noffset=2,2\nwidth=30\nheight=12\nfontsize=6\n")
                  .arg(size.width())
                  .arg(size.height())
                  .toLatin1());
}

void storeSkin(const QString& dir, QPoint place) {
    Core::Store::save("Skin", "Dir", dir + "/");
    Core::Store::save("Skin", "Name", "skin.ini");
    Core::Store::save("Skin", "Type", "dm");
    Core::Store::save("Settings", "LeftStart", QString::number(place.x() * 15));
    Core::Store::save("Settings", "TopStart", QString::number(place.y() * 15));
}

// The clock started with the stored settings; its window once the manager
// has it at its place.
QString startClock(QProcess& clock) {
    clock.setProcessChannelMode(QProcess::ForwardedChannels);
    clock.start(X::binDir() + "/Dialmere", {});
    if (!clock.waitForStarted())
        return {};
    QString id;
    X::waitFor([&] { return !(id = clockWindow()).isEmpty(); }, 10000);
    return id;
}

void endClock(QProcess& clock) {
    // Sent when the clock listens; a clock that has ended already is fine.
    App::KeySignal::send(App::KeySignal::F10, true, 5000);
    if (clock.state() != QProcess::NotRunning && !clock.waitForFinished(10000)) {
        clock.kill();
        clock.waitForFinished();
    }
}

// Another program's plain window over `rect`, made active.
struct Other {
    QWidget window;
    QString id;
    explicit Other(const QRect& rect) {
        window.setWindowTitle("Other");
        window.setGeometry(rect);
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            qWarning("the other window was not exposed");
        id = QString::number(window.winId());
        X::activate(id);
        // Not every manager raises a window it activates (jwm does not).
        X::xdo({"windowraise", id});
    }
};

} // namespace

class SysWindowState : public QObject {
    Q_OBJECT
private slots:
    void init() { testEnv.clearStore(); }
    void onTopSwitchesOff_data();
    void onTopSwitchesOff();
    void activeAfterApply();
    void skinBrowserTakesTheKeyboard();
    void reloadAtTheFirstShowing();
    void quickShowLength_data();
    void quickShowLength();
    void tallerSkinAtTheBottomStaysOnScreen();
    void modulesNotUnderAnOnTopClock();
};

void SysWindowState::onTopSwitchesOff_data() {
    QTest::addColumn<bool>("reloaded");
    QTest::newRow("on top from the start") << false;
    QTest::newRow("shown again on top by a reload") << true;
}

// Shown on top, then "Always on top" unticked in the menu: the manager keeps
// it above no more, and another window goes over it.
void SysWindowState::onTopSwitchesOff() {
    QFETCH(bool, reloaded);
    QTemporaryDir skin;
    makeSkin(skin.path(), QSize(120, 60));
    storeSkin(skin.path(), QPoint(300, 200));
    Core::Store::save("Settings", "OnTop", "True");
    QProcess clock;
    QString id = startClock(clock);
    QVERIFY(!id.isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(X::hasState(id, "ABOVE"), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(faceShows(QPoint(380, 240)), 10000);
    if (reloaded) {
        X::MapWatch watch(id);
        QVERIFY(App::KeySignal::send(App::KeySignal::F2, true));
        QVERIFY(watch.waitForShownAgain());
        QVERIFY(!(id = X::waitForWindow("Dialmere")).isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(X::hasState(id, "ABOVE"), 10000);
    }
    // Alarm, Settings, Set Time, Always on top.
    QVERIFY(X::chooseFromMenu(QPoint(360, 230), {"Down", "Down", "Down", "Down", "Return"},
                              "Dialmere", {id}));
    QTRY_VERIFY_WITH_TIMEOUT(!X::hasState(id, "ABOVE"), 10000);
    QVERIFY2(X::hasState(id, "SKIP_TASKBAR"), qPrintable(X::netWmState(id)));
    Other other(QRect(320, 210, 200, 120));
    QTRY_VERIFY_WITH_TIMEOUT(!faceShows(QPoint(380, 240)), 10000);
    endClock(clock);
    QCOMPARE(Core::Store::get("Settings", "OnTop", ""), QString("False"));
}

// Apply in the skin browser stores the choice and signals F2; after the
// reload the clock is the active window, every time.
void SysWindowState::activeAfterApply() {
    QTemporaryDir skin;
    makeSkin(skin.path(), QSize(120, 60));
    storeSkin(skin.path(), QPoint(300, 200));
    QProcess clock;
    QString id = startClock(clock);
    QVERIFY(!id.isEmpty());
    Other other(QRect(600, 400, 200, 120));
    for (int i = 0; i < 5; ++i) {
        X::activate(other.id);
        QTRY_COMPARE_WITH_TIMEOUT(X::activeWindow(), other.id, 10000);
        X::MapWatch watch(id);
        QVERIFY(App::KeySignal::send(App::KeySignal::F2, false));
        QVERIFY(watch.waitForShownAgain());
        QVERIFY(!(id = X::waitForWindow("Dialmere")).isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(X::activeWindow(), id, 10000);
    }
    endClock(clock);
}

// Skin > Load... in the clock's menu: the browser opens with the keyboard.
void SysWindowState::skinBrowserTakesTheKeyboard() {
    QTemporaryDir skin;
    makeSkin(skin.path(), QSize(120, 60));
    storeSkin(skin.path(), QPoint(300, 200));
    QProcess clock;
    const QString id = startClock(clock);
    QVERIFY(!id.isEmpty());
    // Skin > Load...
    QVERIFY(X::chooseFromMenu(QPoint(360, 230),
                              {"Down", "Down", "Down", "Down", "Down", "Down", "Right", "Return"},
                              "Dialmere", {id}));
    const QString browser = X::waitForWindow("Load Skin");
    QVERIFY(!browser.isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(X::activeWindow(), browser, 10000);
    X::keys(browser, {"Escape"});
    QVERIFY(X::waitForWindowGone("Load Skin"));
    endClock(clock);
}

// F2 arrives while the clock's first map is still on its way to the manager
// (as a skin browser's F2 does at a first start): the clock is on the screen
// afterwards, every time.
void SysWindowState::reloadAtTheFirstShowing() {
    QTemporaryDir skin;
    makeSkin(skin.path(), QSize(120, 60));
    storeSkin(skin.path(), QPoint(300, 200));
    for (int i = 0; i < 8; ++i) {
        QProcess clock;
        clock.setProcessChannelMode(QProcess::ForwardedChannels);
        clock.start(X::binDir() + "/Dialmere", {});
        QVERIFY(clock.waitForStarted());
        // As soon as the clock answers, and a few times while it maps.
        QVERIFY(
            X::waitFor([] { return App::KeySignal::send(App::KeySignal::F2, true, 500); }, 10000));
        for (int n = 0; n < 3; ++n)
            App::KeySignal::send(App::KeySignal::F2, false);
        QString id = X::waitForWindow("Dialmere");
        QVERIFY2(!id.isEmpty(), qPrintable(QString("start %1: no clock on the screen").arg(i)));
        // Still there once every reload is done (answered in order).
        QVERIFY(App::KeySignal::send(App::KeySignal::F5, true, 5000));
        QVERIFY2(!(id = X::waitForWindow("Dialmere")).isEmpty(),
                 qPrintable(QString("start %1: the clock went").arg(i)));
        QVERIFY(X::isViewable(id));
        QVERIFY(X::hasState(id, "SKIP_TASKBAR"));
        endClock(clock);
    }
}

void SysWindowState::quickShowLength_data() {
    QTest::addColumn<int>("showTime");
    QTest::addColumn<int>("minMs"); // shown at least
    QTest::addColumn<int>("maxMs"); // and hidden again by then
    // Hidden again at the ShowTime-th whole-second tick after the face came.
    QTest::newRow("ShowTime 3") << 3 << 2000 << 3900;
    QTest::newRow("ShowTime 1") << 1 << 0 << 1900;
    QTest::newRow("ShowTime 0") << 0 << 0 << 1900;
}

// Hide mode, then the pointer onto the clock: the shown face for ShowTime
// seconds, then the hidden face in its own outline (no filler in the shown
// one).
void SysWindowState::quickShowLength() {
    QFETCH(int, showTime);
    QFETCH(int, minMs);
    QFETCH(int, maxMs);
    QTemporaryDir skin;
    makeSkin(skin.path(), QSize(120, 60));
    storeSkin(skin.path(), QPoint(300, 200));
    Core::Store::save("Settings", "ShowTime", QString::number(showTime));
    QProcess clock;
    const QString id = startClock(clock);
    QVERIFY(!id.isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(X::shapeSize(id), QString("120x60"), 10000);
    X::click(id, QPoint(20, 40), 1, 2);
    QTRY_COMPARE_WITH_TIMEOUT(X::shapeSize(id), QString("60x60"), 10000);
    // Away and back onto the hidden face: the quick-show starts.
    X::moveTo(QPoint(700, 600));
    QTest::qWait(1200); // past a tick, so the caption's tick sleeps
    ShapeWatch shapes(id);
    X::moveTo(QPoint(320, 230));
    if (minMs > 0) {
        const qint64 shownAt = shapes.waitForWidth(120, 5000);
        QVERIFY2(shownAt >= 0, "the shown face did not come");
        const qint64 hiddenAt = shapes.waitForWidth(60, 6000);
        QVERIFY2(hiddenAt >= 0, "the hidden face did not come back");
        const qint64 ms = hiddenAt - shownAt;
        QVERIFY2(ms >= minMs - 100 && ms <= maxMs, qPrintable(QString("shown %1 ms").arg(ms)));
    } else {
        // Ended at the next whole-second tick, which may come too soon for
        // the shown face to be seen for sure: a bound past that tick, after
        // which the hidden face must be back in its own outline.
        QTest::qWait(maxMs);
    }
    // The hidden face in its outline: the right half shows the desktop, not
    // the window's filler.
    X::moveTo(QPoint(700, 600));
    const QColor right = X::grab(QRect(300 + 90, 200 + 30, 1, 1)).pixelColor(0, 0);
    const QColor desk = X::grab(QRect(700, 100, 1, 1)).pixelColor(0, 0);
    QCOMPARE(right, desk);
    QCOMPARE(X::shapeSize(id), QString("60x60"));
    endClock(clock);
}

// Docked at the bottom edge with a short skin, then a taller one loaded: the
// whole window is on the screen.
void SysWindowState::tallerSkinAtTheBottomStaysOnScreen() {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QTemporaryDir shortSkin, tallSkin;
    makeSkin(shortSkin.path(), QSize(120, 40));
    makeSkin(tallSkin.path(), QSize(120, 48), QColor(200, 60, 20));
    storeSkin(shortSkin.path(), QPoint(300, screen.height() - 40));
    QProcess clock;
    QString id = startClock(clock);
    QVERIFY(!id.isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(X::geometry(id), QRect(300, screen.height() - 40, 120, 40), 10000);
    Core::Store::save("Skin", "Dir", tallSkin.path() + "/");
    X::MapWatch watch(id);
    QVERIFY(App::KeySignal::send(App::KeySignal::F2, true));
    QVERIFY(watch.waitForShownAgain());
    QVERIFY(!(id = X::waitForWindow("Dialmere")).isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(X::geometry(id).size(), QSize(120, 48), 10000);
    QTRY_VERIFY2_WITH_TIMEOUT(screen.contains(X::geometry(id)),
                              qPrintable(QString::number(X::geometry(id).bottom())), 10000);
    endClock(clock);
}

// The clock on top, in the middle of the screen where a module opens: the
// module's window stands above the clock.
void SysWindowState::modulesNotUnderAnOnTopClock() {
    QTemporaryDir skin;
    makeSkin(skin.path(), QSize(300, 200));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    storeSkin(skin.path(), screen.center() - QPoint(150, 100));
    Core::Store::save("Settings", "OnTop", "True");
    QProcess clock;
    const QString id = startClock(clock);
    QVERIFY(!id.isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(X::hasState(id, "ABOVE"), 10000);
    // Alarm...
    QVERIFY(X::chooseFromMenu(screen.center(), {"Down", "Return"}, "Dialmere", {id}));
    const QString alarm = X::waitForWindow("Alarm");
    QVERIFY(!alarm.isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(X::geometry(alarm).contains(screen.center()), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!faceShows(screen.center()), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(X::activeWindow(), alarm, 10000);
    X::keys(alarm, {"Escape"});
    QVERIFY(X::waitForWindowGone("Alarm"));
    endClock(clock);
}

QTEST_MAIN(SysWindowState)
#include "sys_windowstate.moc"
