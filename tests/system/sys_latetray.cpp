// A tray that comes late, on an X server with a window manager: the clock
// starts before any panel, the icon appears when a tray host starts, Minimize
// then hides the clock, and when the tray host ends the clock shows again.
#include "store.h"
#include "testenv.h"

#include <QtTest>

#include <QProcess>
#include <QRegularExpression>

static TestEnv testEnv;

namespace {

QString binDir() {
    return qEnvironmentVariable("DIALMERE_BIN_DIR");
}

QString run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(10000))
        return QString();
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

QString xdotool(const QStringList& args) {
    return run(QStringLiteral("xdotool"), args);
}

QStringList clockWindows() {
    return xdotool({"search", "--onlyvisible", "--class", "Dialmere"})
        .split('\n', Qt::SkipEmptyParts);
}

QRect geometry(const QString& window) {
    const QString out = xdotool({QStringLiteral("getwindowgeometry"), window});
    const auto pos = QRegularExpression(QStringLiteral("Position: (-?\\d+),(-?\\d+)")).match(out);
    const auto size = QRegularExpression(QStringLiteral("Geometry: (\\d+)x(\\d+)")).match(out);
    if (!pos.hasMatch() || !size.hasMatch())
        return QRect();
    return QRect(pos.captured(1).toInt(), pos.captured(2).toInt(), size.captured(1).toInt(),
                 size.captured(2).toInt());
}

bool isViewable(const QString& window) {
    return run("xwininfo", {"-id", window}).contains(QStringLiteral("IsViewable"));
}

// The clock's tray icons: small windows in the panel at the bottom.
QStringList icons() {
    QStringList out;
    for (const QString& w : clockWindows()) {
        const QRect g = geometry(w);
        if (g.width() <= 32 && g.top() >= 760)
            out << w;
    }
    return out;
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
    const QString skins = binDir() + "/skins/";
    QVERIFY(QFile::exists(skins + "ember/ember.ini"));
    Store::save("Skin", "Dir", skins + "ember/");
    Store::save("Skin", "Name", "ember.ini");
    Store::save("Skin", "Type", "dm");
    Store::save("Settings", "LeftStart", "6000"); // 400 px
    Store::save("Settings", "TopStart", "4500");  // 300 px

    m_clock.setProcessChannelMode(QProcess::ForwardedChannels);
    m_clock.start(binDir() + "/Dialmere", {});
    QVERIFY(m_clock.waitForStarted(5000));
    QTRY_VERIFY_WITH_TIMEOUT(
        [this] {
            for (const QString& w : clockWindows())
                if (geometry(w).size() == QSize(212, 52))
                    m_window = w;
            return !m_window.isEmpty();
        }(),
        10000);
    QTRY_COMPARE_WITH_TIMEOUT(geometry(m_window).topLeft(), QPoint(400, 300), 5000);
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
    const QPoint at = geometry(m_window).topLeft() + QPoint(26, 26);
    xdotool({"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "3"});
    QTest::qWait(400);
    xdotool({"key", "--delay", "60", "Up", "Up", "Return"});
    QTRY_VERIFY_WITH_TIMEOUT(!isViewable(m_window), 5000);
}

// The hidden clock's way back is gone with the tray: it shows itself in its
// place, and ends as usual.
void TestLateTray::clockShowsWhenTheTrayGoes() {
    QVERIFY(!isViewable(m_window));
    m_tray.terminate();
    QVERIFY(m_tray.waitForFinished(5000));
    QTRY_VERIFY_WITH_TIMEOUT(isViewable(m_window), 5000);
    QCOMPARE(geometry(m_window).topLeft(), QPoint(400, 300));
    QVERIFY(icons().isEmpty());
    QCOMPARE(m_clock.state(), QProcess::Running);
}

QTEST_MAIN(TestLateTray)
#include "sys_latetray.moc"
