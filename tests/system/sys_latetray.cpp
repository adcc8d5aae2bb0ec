// A tray that comes late, on an X server with a window manager: the clock
// starts before any panel, the icon appears when a tray host starts, Minimize
// then hides the clock, and when the tray host ends the clock shows again.
#include "core/store.h"
#include "tests/support/testenv.h"
#include "tests/support/xdriver.h"

#include <QtTest>

using namespace Dialmere;

static TestEnv testEnv;

namespace {

QStringList clockWindows() {
    return X::windowsOfClass("Dialmere");
}

QStringList icons() {
    return X::trayIcons("Dialmere");
}

} // namespace

class TestLateTray : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void iconComesWithTheTrayAndMinimizeWorks();
    void clockShowsWhenTheTrayGoes();

private:
    QProcess m_clock;
    QProcess m_tray;
    QString m_window;
};

void TestLateTray::initTestCase() {
    const QString skins = X::binDir() + "/skins/";
    QVERIFY(QFile::exists(skins + "ember/ember.ini"));
    Core::Store::save("Skin", "Dir", skins + "ember/");
    Core::Store::save("Skin", "Name", "ember.ini");
    Core::Store::save("Skin", "Type", "dm");
    Core::Store::save("Settings", "LeftStart", "6000"); // 400 px
    Core::Store::save("Settings", "TopStart", "4500");  // 300 px

    m_clock.setProcessChannelMode(QProcess::ForwardedChannels);
    m_clock.start(X::binDir() + "/Dialmere", {});
    QVERIFY(m_clock.waitForStarted(5000));
    QTRY_VERIFY_WITH_TIMEOUT(
        [this] {
            for (const QString& w : clockWindows())
                if (X::geometry(w).size() == QSize(212, 52))
                    m_window = w;
            return !m_window.isEmpty();
        }(),
        10000);
    QTRY_COMPARE_WITH_TIMEOUT(X::geometry(m_window).topLeft(), QPoint(400, 300), 5000);
}

void TestLateTray::cleanupTestCase() {
    for (QProcess* p : {&m_clock, &m_tray}) {
        if (p->state() != QProcess::NotRunning) {
            p->kill();
            p->waitForFinished(3000);
        }
    }
}

void TestLateTray::iconComesWithTheTrayAndMinimizeWorks() {
    QTest::qWait(500);
    QVERIFY(icons().isEmpty());
    m_tray.setProcessChannelMode(QProcess::ForwardedChannels);
    m_tray.start("trayer", {"--edge", "bottom", "--align", "right", "--widthtype", "pixel",
                            "--width", "120", "--height", "24"});
    QVERIFY(m_tray.waitForStarted(5000));
    QTRY_COMPARE_WITH_TIMEOUT(icons().size(), 1, 5000);

    // "Minimize", the item above "Quit", is offered now and hides the clock.
    const QPoint at = X::geometry(m_window).topLeft() + QPoint(26, 26);
    QVERIFY(X::chooseFromMenu(at, X::fromBottom(1), "Dialmere", QStringList{m_window} + icons()));
    QTRY_VERIFY_WITH_TIMEOUT(!X::isViewable(m_window), 5000);
}

// The hidden clock's way back is gone with the tray: it shows itself in its
// place, and ends as usual.
void TestLateTray::clockShowsWhenTheTrayGoes() {
    QVERIFY(!X::isViewable(m_window));
    m_tray.terminate();
    QVERIFY(m_tray.waitForFinished(5000));
    QTRY_VERIFY_WITH_TIMEOUT(X::isViewable(m_window), 5000);
    QCOMPARE(X::geometry(m_window).topLeft(), QPoint(400, 300));
    QVERIFY(icons().isEmpty());
    QCOMPARE(m_clock.state(), QProcess::Running);
}

QTEST_MAIN(TestLateTray)
#include "sys_latetray.moc"
