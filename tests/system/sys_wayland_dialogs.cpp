// The module windows on a Wayland compositor alone (headless weston). There
// Qt draws the title bar itself, maximize box included, and the compositor
// insists that a maximized window takes the size it configures: a window that
// kept its fixed size would break the protocol, and the broken connection
// would end the program with the user's input. Each window is asked to go
// maximized and full screen, as the title bar's box and the compositor's keys
// ask; the program lives on, the input stays, and the fixed windows come back
// to their own size.
//
// The windows run inside this test, which joins the compositor itself: that
// is the one way to send a window's own requests to a headless compositor.
#include "about/frmmain.h"
#include "alarm/frmmain.h"
#include "settings/frmmain.h"
#include "skinload/frmmain.h"
#include "tests/support/testenv.h"

#include <QApplication>
#include <QLineEdit>
#include <QWindow>
#include <QtTest>
#include <functional>
#include <memory>

using namespace Dialmere;

static TestEnv testEnv;

namespace {

// Notes every window state the window system gives `window`.
class StateWatch : public QObject {
public:
    explicit StateWatch(QWidget* window) : m_window(window) { window->installEventFilter(this); }
    Qt::WindowStates seen;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_window && event->type() == QEvent::WindowStateChange)
            seen |= m_window->windowState();
        return false;
    }

private:
    QWidget* m_window;
};

using Factory = std::function<std::unique_ptr<QWidget>()>;

} // namespace

Q_DECLARE_METATYPE(Factory)

class SysWaylandDialogs : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        const QByteArray why = qgetenv("DIALMERE_NO_WAYLAND");
        if (!why.isEmpty())
            QSKIP(why.constData());
        QCOMPARE(QGuiApplication::platformName(), QString("wayland"));
    }
    void init() { testEnv.clearStore(); }

    void maximizeAndFullScreenEndNothing_data() {
        QTest::addColumn<Factory>("make");
        QTest::addColumn<bool>("fixed");
        QTest::addColumn<int>("request");
        const Factory alarm = [] { return std::make_unique<Alarm::frmMain>(); };
        const Factory skinload = [] { return std::make_unique<SkinLoad::frmMain>(); };
        const Factory about = [] { return std::make_unique<About::frmMain>(); };
        const Factory settings = [] { return std::make_unique<Settings::frmMain>(); };
        for (const auto& [name, make, fixed] :
             {std::tuple{"DMAlarm", alarm, true}, std::tuple{"DMSkinLoad", skinload, true},
              std::tuple{"DMAbout", about, true}, std::tuple{"DMSettings", settings, false}}) {
            QTest::addRow("%s maximized", name) << make << fixed << int(Qt::WindowMaximized);
            QTest::addRow("%s full screen", name) << make << fixed << int(Qt::WindowFullScreen);
        }
    }
    void maximizeAndFullScreenEndNothing() {
        QFETCH(Factory, make);
        QFETCH(bool, fixed);
        QFETCH(int, request);
        const std::unique_ptr<QWidget> window = make();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        const QSize normal = window->size();
        // The user's input, where the window takes some.
        auto* edit = window->findChild<QLineEdit*>();
        const QString typed = QStringLiteral("7:45");
        if (edit)
            edit->setText(typed);

        StateWatch watch(window.get());
        window->windowHandle()->setWindowStates(Qt::WindowStates(request));
        // The compositor's answer, and for a fixed window its way back.
        QTRY_VERIFY_WITH_TIMEOUT(watch.seen & Qt::WindowStates(request), 10000);
        if (fixed) {
            QTRY_COMPARE_WITH_TIMEOUT(window->windowState() &
                                          (Qt::WindowMaximized | Qt::WindowFullScreen),
                                      Qt::WindowStates(), 10000);
            QTRY_COMPARE_WITH_TIMEOUT(window->size(), normal, 10000);
        }
        // A round trip: a window that broke the protocol has its connection,
        // and with it this program, ended by now.
        QGuiApplication::sync();
        QCoreApplication::processEvents();
        QGuiApplication::sync();
        QVERIFY(window->isVisible());
        if (edit)
            QCOMPARE(edit->text(), typed);
    }
};

int main(int argc, char** argv) {
    // This test is a Wayland client of its own; without weston it only skips.
    qputenv("QT_QPA_PLATFORM",
            qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ? "offscreen" : "wayland");
    QApplication app(argc, argv);
    SysWaylandDialogs test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "sys_wayland_dialogs.moc"
