// The clock on a real X server with a window manager: it maps its window at
// the stored place, in the skin's size and outline (the desktop shows through
// the transparent corners), stays out of the taskbar, and F10 typed on it
// ends it with its place stored.
#include "core/store.h"
#include "skin/inireader.h"
#include "skin/modskin.h"
#include "skin/region.h"
#include "tests/support/testenv.h"
#include "tests/support/xdriver.h"

#include <QWidget>
#include <QtTest>

using namespace Dialmere;

static TestEnv testEnv;

namespace {

// The visible top-level window captioned exactly "Dialmere", or "".
QString clockWindow() {
    return X::windowsNamed("Dialmere").value(0);
}

// The visible windows of the clock's program other than `except`: menus,
// dialogs, tooltips.
QStringList otherWindows(const QString& except) {
    QStringList out = X::windowsOfClass("Dialmere");
    out.removeAll(except);
    return out;
}

QString text(const QRect& r) {
    return QString("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Where the window asks the window manager to put its frame: the place in its
// size hints is the frame's corner with north-west gravity and the window's
// own with static gravity.
QRect askedFrame(const QString& id) {
    const QString hints = X::property(id, "WM_NORMAL_HINTS");
    const QRegularExpressionMatch at =
        QRegularExpression("specified location: (-?\\d+), (-?\\d+)").match(hints);
    if (!at.hasMatch())
        return {};
    const QRect frame = X::frame(id), client = X::geometry(id);
    QPoint corner(at.captured(1).toInt(), at.captured(2).toInt());
    if (hints.contains("window gravity: Static"))
        corner -= client.topLeft() - frame.topLeft();
    return QRect(corner, frame.size());
}

// Types F2 on the clock and waits until its window was hidden and shown
// again (the reload), and is found again; its id then.
QString reload(const QString& id) {
    X::MapWatch watch(id);
    // Typed once the keyboard's focus is on the clock: the clock asks to be
    // the active window after every reload, and a key typed while the focus
    // moves there would go elsewhere.
    if (!X::keys(id, {"F2"}) || !watch.waitForShownAgain())
        return {};
    QString again;
    X::waitFor([&] { return !(again = clockWindow()).isEmpty(); });
    return again;
}

// The clock with the sample skin "tidewater" (236 x 72, its caption at 86, 22
// and 138 x 28) at `left`, `top` pixels; its window id once it is shown
// there, or where jwm puts it instead: jwm moves a new window that stands
// partly off the screen onto it.
QString startClock(QProcess& clock, int left, int top) {
    const QString bin = X::binDir();
    Core::Store::save("Skin", "Dir", bin + "/skins/tidewater/");
    Core::Store::save("Skin", "Name", "tidewater.ini");
    Core::Store::save("Skin", "Type", "dm");
    Core::Store::save("Settings", "LeftStart", QString::number(left * 15));
    Core::Store::save("Settings", "TopStart", QString::number(top * 15));
    clock.setProcessChannelMode(QProcess::ForwardedChannels);
    clock.start(bin + "/Dialmere", {});
    if (!clock.waitForStarted())
        return {};
    const QRect asked(left, top, 236, 72);
    QRect allowed = asked;
    if (qEnvironmentVariable("DIALMERE_WM") == "jwm") {
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        allowed.moveTo(qBound(screen.left(), left, screen.right() + 1 - asked.width()),
                       qBound(screen.top(), top, screen.bottom() + 1 - asked.height()));
    }
    QString id;
    const bool shown = X::waitFor(
        [&] {
            id = clockWindow();
            if (id.isEmpty())
                return false;
            const QRect at = X::geometry(id);
            return at == asked || at == allowed;
        },
        10000);
    return shown ? id : QString();
}

void endClock(QProcess& clock, const QString& id) {
    X::keys(id, {"F10"});
    if (!clock.waitForFinished(10000)) {
        clock.kill();
        clock.waitForFinished();
    }
}

} // namespace

class SysClock : public QObject {
    Q_OBJECT
private slots:
    void init() { testEnv.clearStore(); }
    void mapsShapedAtItsPlaceAndQuitsOnF10();
    void statesSurviveOnTopAndReload();
    void windowsItOpensStayOnItsScreen();
    void dateTooltipOnAnInactiveClock();
};

void SysClock::mapsShapedAtItsPlaceAndQuitsOnF10() {
    const QString bin = X::binDir();
    QVERIFY2(!bin.isEmpty(), "DIALMERE_BIN_DIR is not set");
    const QString dir = bin + "/skins/tidewater/";
    const QString ini = dir + "tidewater.ini";
    QVERIFY(QFile::exists(ini));
    Core::Store::save("Skin", "Dir", dir);
    Core::Store::save("Skin", "Name", "tidewater.ini");
    Core::Store::save("Skin", "Type", "dm");
    Core::Store::save("Settings", "LeftStart", "3000"); // 200 pixels
    Core::Store::save("Settings", "TopStart", "1500");  // 100 pixels

    const QImage desktop = X::grab();
    QProcess clock;
    clock.start(bin + "/Dialmere", {});
    QVERIFY(clock.waitForStarted());
    QString id;
    QTRY_VERIFY_WITH_TIMEOUT(!(id = clockWindow()).isEmpty(), 10000);

    const QImage face(dir + Skins::readIniValue(ini, "background", "image"));
    QVERIFY(!face.isNull());
    const QSize size(int(Skins::leadingNumber(Skins::readIniValue(ini, "background", "width"))),
                     int(Skins::leadingNumber(Skins::readIniValue(ini, "background", "height"))));
    QTRY_COMPARE_WITH_TIMEOUT(X::geometry(id), QRect(QPoint(200, 100), size), 5000);

    // A skin reload right after the window manager took the window keeps
    // the window in its place.
    QVERIFY(!(id = reload(id)).isEmpty());
    QCOMPARE(X::geometry(id), QRect(QPoint(200, 100), size));

    // Out of the taskbar and the pager, once the window manager has it.
    QTRY_VERIFY_WITH_TIMEOUT(X::hasState(id, "SKIP_TASKBAR"), 5000);
    QString state = X::netWmState(id);
    QVERIFY(state.contains("_NET_WM_STATE_SKIP_PAGER"));
    QVERIFY(!state.contains("_NET_WM_STATE_ABOVE"));

    // Always on top, taken from the store on F5, and back: the window stays
    // where it is, shown, and keeps its other states.
    for (const char* onTop : {"1", "0"}) {
        Core::Store::save("Settings", "OnTop", onTop);
        QVERIFY2(X::keys(id, {"F5"}), "the clock never got the keyboard focus");
        const bool above = QByteArray(onTop) == "1";
        QTRY_COMPARE_WITH_TIMEOUT(X::netWmState(id).contains("_NET_WM_STATE_ABOVE"), above, 5000);
        QCOMPARE(clockWindow(), id);
        QCOMPARE(X::geometry(id), QRect(QPoint(200, 100), size));
        state = X::netWmState(id);
        QVERIFY2(state.contains("_NET_WM_STATE_SKIP_TASKBAR"), qPrintable(state));
    }
    // And a reload after that (hidden and shown again) keeps the place too.
    QVERIFY(!(id = reload(id)).isEmpty());
    QCOMPARE(X::geometry(id), QRect(QPoint(200, 100), size));

    // The window shows the face where the outline has it and the desktop
    // elsewhere: no magenta, and the transparent corners as before.
    const QRegion outline = Skins::bitmapToRegion(face, qRgb(255, 0, 255)) & QRect(QPoint(), size);
    QVERIFY(!outline.isEmpty());
    QVERIFY(outline != QRegion(QRect(QPoint(), size))); // the sample has an odd outline
    QImage shot;
    int cut = 0, drawn = 0, wrong = 0;
    QTRY_VERIFY_WITH_TIMEOUT(([&] {
                                 shot = X::grab();
                                 cut = drawn = wrong = 0;
                                 for (int y = 0; y < size.height(); ++y) {
                                     for (int x = 0; x < size.width(); ++x) {
                                         const QRgb seen = shot.pixel(200 + x, 100 + y);
                                         if (!outline.contains(QPoint(x, y))) {
                                             ++cut;
                                             wrong += seen != desktop.pixel(200 + x, 100 + y);
                                         } else {
                                             ++drawn;
                                             wrong += (seen & 0xFFFFFF) == 0xFF00FF;
                                         }
                                     }
                                 }
                                 return wrong == 0;
                             }()),
                             5000);
    QVERIFY(cut > 0 && drawn > 0);
    QVERIFY(!shot.isNull());

    // F10 typed on the clock: it ends and has stored its place.
    QVERIFY2(X::keys(id, {"F10"}), "the clock never got the keyboard focus");
    QVERIFY(clock.waitForFinished(10000));
    QCOMPARE(clock.exitStatus(), QProcess::NormalExit);
    QCOMPARE(clock.exitCode(), 0);
    QCOMPARE(Core::Store::get("Settings", "LeftStart", ""), QString("3000"));
    QCOMPARE(Core::Store::get("Settings", "TopStart", ""), QString("1500"));
    QCOMPARE(Core::Store::get("Settings", "OnTop", ""), QString("False"));
}

// Always on top switched on and off, each followed by a reload (the window is
// hidden and shown again): the window on screen keeps out of the taskbar and
// the pager, and is above others exactly when asked.
void SysClock::statesSurviveOnTopAndReload() {
    QProcess clock;
    QString id = startClock(clock, 200, 100);
    QVERIFY(!id.isEmpty());
    for (const char* onTop : {"True", "False", "True"}) {
        Core::Store::save("Settings", "OnTop", onTop);
        QVERIFY2(X::keys(id, {"F5"}), "the clock never got the keyboard focus");
        const bool above = QByteArray(onTop) == "True";
        QTRY_COMPARE_WITH_TIMEOUT(X::netWmState(id).contains("_NET_WM_STATE_ABOVE"), above, 10000);
        QVERIFY(!(id = reload(id)).isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(X::netWmState(id).contains("_NET_WM_STATE_SKIP_TASKBAR"), 10000);
        const QString state = X::netWmState(id);
        QVERIFY2(state.contains("_NET_WM_STATE_SKIP_PAGER"), qPrintable(state));
        QVERIFY2(state.contains("_NET_WM_STATE_ABOVE") == above, qPrintable(state));
        QCOMPARE(X::geometry(id), QRect(200, 100, 236, 72));
    }
    endClock(clock, id);
}

// The clock at the top of the screen, and partly beyond the bottom-left
// corner: the Modules window and the skin's information box, centred on the
// small clock, would stand partly off the screen. Each lies wholly on it,
// frame included, both where the program asks the window manager to put it
// (one that obeys puts it exactly there) and where this one does.
void SysClock::windowsItOpensStayOnItsScreen() {
    Core::Store::save("Modules", "Name0", "Tool");
    Core::Store::save("Modules", "Exe0", "/bin/true");
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    struct Route {
        const char* caption;
        QStringList keys; // in the opened menu
    };
    // Alarm, Settings, Set Time, Always on top, Modules > (Load, Unload),
    // Skin > (Load, About).
    const Route routes[] = {
        {"Modules", {"Down", "Down", "Down", "Down", "Down", "Right", "Down", "Return"}},
        {"About Skin", {"Down", "Down", "Down", "Down", "Down", "Down", "Right", "Down", "Return"}},
    };
    for (const QPoint& place : {QPoint(500, 0), QPoint(-100, 740)}) {
        QProcess clock;
        const QString id = startClock(clock, place.x(), place.y());
        QVERIFY(!id.isEmpty());
        int step = 0;
        for (const Route& route : routes) {
            const QPoint at = X::geometry(id).topLeft() + QPoint(110 + 4 * step++, 20);
            X::clickAt(at, 3);
            QTRY_VERIFY_WITH_TIMEOUT(!otherWindows(id).isEmpty(), 10000);
            X::keys(route.keys);
            const QString window = X::waitForWindow(route.caption);
            QVERIFY(!window.isEmpty());
            // Framed by the window manager.
            QTRY_VERIFY_WITH_TIMEOUT(X::frame(window).height() > X::geometry(window).height(),
                                     10000);
            const QRect asked = askedFrame(window), frame = X::frame(window);
            const QString where = QString("%1 at %2,%3: asked %4, got %5")
                                      .arg(route.caption)
                                      .arg(place.x())
                                      .arg(place.y())
                                      .arg(text(asked), text(frame));
            QVERIFY2(screen.contains(asked), qPrintable(where));
            QVERIFY2(screen.contains(frame), qPrintable(where));
            X::keys(window, {"Escape"});
            QTRY_VERIFY_WITH_TIMEOUT(otherWindows(id).isEmpty(), 10000);
        }
        endClock(clock, id);
    }
}

// The date appears as the caption's tooltip while another window is active,
// as a clock on the desktop almost always stands.
void SysClock::dateTooltipOnAnInactiveClock() {
    QProcess clock;
    const QString id = startClock(clock, 200, 100);
    QVERIFY(!id.isEmpty());
    const QDateTime started = QDateTime::currentDateTime();

    QWidget other;
    other.setWindowTitle("Other");
    other.setGeometry(600, 400, 200, 120);
    other.show();
    QVERIFY(QTest::qWaitForWindowExposed(&other));
    const QString otherId = QString::number(other.winId());
    X::activate(otherId);
    QTRY_COMPARE_WITH_TIMEOUT(X::activeWindow(), otherId, 10000);

    // The date is put into the tooltip at the first tick of a minute.
    const QDateTime minuteCheck =
        QDateTime(started.date(), QTime(started.time().hour(), started.time().minute()))
            .addSecs(63);
    QTest::qWait(int(qMax<qint64>(0, QDateTime::currentDateTime().msecsTo(minuteCheck))));

    const QPoint caption(200 + 86 + 69, 100 + 22 + 14);
    for (const QPoint& at : {caption - QPoint(6, 0), caption}) {
        X::moveTo(at);
        QTest::qWait(100);
    }
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            for (const QString& w : otherWindows(id)) {
                if (X::isTooltip(w))
                    return true;
            }
            return false;
        }(),
        10000);
    QCOMPARE(X::activeWindow(), otherId);
    endClock(clock, id);
}

QTEST_MAIN(SysClock)
#include "sys_clock.moc"
