// The skin browser on a real X server with a window manager: its window, the
// preview cut to the skin's outline on the screen, a choice made with the real
// pointer and keyboard, and Escape and the close box counting as Cancel.
#include "core/store.h"
#include "core/twips.h"
#include "skin/inireader.h"
#include "skin/modskin.h"
#include "skin/skinformat.h"
#include "tests/support/testenv.h"
#include "tests/support/xdriver.h"

#include <QApplication>

using namespace Dialmere;

static TestEnv testEnv;

namespace {

int px(int twips) {
    return qRound(twips / Core::twipsPerPixelX());
}
int py(int twips) {
    return qRound(twips / Core::twipsPerPixelY());
}
QString stored(const char* key) {
    return Core::Store::get("Skin", key, "<absent>");
}
QString skinsDir() {
    return QDir(X::binDir() + "/skins").canonicalPath();
}

} // namespace

class TestSkinLoadOnScreen : public QObject {
    Q_OBJECT

private:
    QProcess m_browser;
    QString m_window;

    void startBrowser() {
        m_browser.setWorkingDirectory(skinsDir());
        m_browser.start(X::binDir() + "/modules/DMSkinLoad", {});
        QVERIFY(m_browser.waitForStarted());
        m_window = X::waitForWindow("Load Skin");
        QVERIFY2(!m_window.isEmpty(), "the browser's window did not come");
    }
    void storeSkin(const QString& folder, const QString& name) {
        Core::Store::save("Skin", "Dir", skinsDir() + "/" + folder + "/");
        Core::Store::save("Skin", "Name", name);
    }
    // waitForFinished() is false for a process that has already ended.
    bool browserEnded() {
        return m_browser.state() == QProcess::NotRunning || m_browser.waitForFinished(10000);
    }
    QRect client() const { return X::geometry(m_window); }

private slots:
    void init() { testEnv.clearStore(); }
    void cleanup() {
        if (m_browser.state() != QProcess::NotRunning) {
            m_browser.kill();
            m_browser.waitForFinished();
        }
        m_browser.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    }

    void windowOnScreen() {
        startBrowser();
        QCOMPARE(client().size(), QSize(px(7485), py(4875)));
        const QString state = X::netWmState(m_window);
        QVERIFY2(state.contains("_NET_WM_STATE_SKIP_TASKBAR"), qPrintable(state));
        // Its size is fixed: the least and the most it asks are its size.
        const QString hints = X::property(m_window, "WM_NORMAL_HINTS");
        const QString size = QString("%1 by %2").arg(px(7485)).arg(py(4875));
        QVERIFY2(hints.contains("minimum size: " + size) && hints.contains("maximum size: " + size),
                 qPrintable(hints));
        const QString actions = X::property(m_window, "_NET_WM_ALLOWED_ACTIONS");
        QVERIFY2(actions.contains("_NET_WM_ACTION_CLOSE"), qPrintable(actions));
        QVERIFY2(!actions.contains("_NET_WM_ACTION_MAXIMIZE"), qPrintable(actions));
        // icewm offers resizing for every window, fixed or not (it even takes
        // a program's own resize past the maximum): there its list tells
        // nothing of this window.
        if (qEnvironmentVariable("DIALMERE_WM") != "icewm")
            QVERIFY2(!actions.contains("_NET_WM_ACTION_RESIZE"), qPrintable(actions));
    }

    // The stored skin is previewed cut to its outline, in its own format:
    // none of its transparent colour shows; a double-click brings the hidden
    // picture with its own outline.
    void previewIsShaped_data() {
        QTest::addColumn<QString>("folder");
        QTest::newRow("own") << "ember";
        QTest::newRow("Pendrix") << "marshlight";
        QTest::newRow("Olvo, green cut away") << "verdigris";
    }
    void previewIsShaped() {
        QFETCH(QString, folder);
        storeSkin(folder, folder + ".ini");
        startBrowser();
        const QString dir = skinsDir() + "/" + folder + "/";
        const QString ini = dir + folder + ".ini";
        const QString type = Skins::SkinFormat::recogniseType(ini);
        const QImage shown(dir + Skins::SkinFormat::pictureValue(ini, type, false));
        const QImage hidden(dir + Skins::SkinFormat::pictureValue(ini, type, true));
        QVERIFY(!shown.isNull() && !hidden.isNull());
        const QRgb transparent = Skins::colourValueToRgb(Skins::SkinFormat::transColour(ini, type));

        const QRect box(client().topLeft() + QPoint(px(4260), py(15)), QSize(px(3180), py(2175)));
        X::ShapeCheck c;
        // Once it is painted.
        QTRY_VERIFY_WITH_TIMEOUT(
            (c = X::checkShape(shown, X::grab(box), transparent)).opaqueShown == c.opaque, 5000);
        QVERIFY(c.cutAway > 0 && c.opaque > 0);
        QCOMPARE(c.magentaShown, 0);

        // Double-click an opaque pixel in the middle of the picture.
        const QPoint middle(shown.width() / 2, shown.height() / 2);
        QVERIFY((shown.pixel(middle) & 0xFFFFFF) != (transparent & 0xFFFFFF));
        X::click(m_window, QPoint(px(4260), py(15)) + middle, 1, 2);
        QTRY_VERIFY_WITH_TIMEOUT(
            (c = X::checkShape(hidden, X::grab(box), transparent)).opaqueShown == c.opaque, 5000);
        QCOMPARE(c.magentaShown, 0);
    }

    // A first start: the browser opens on the sample skins with the first
    // one chosen and its preview on the screen, so OK alone stores it.
    void firstStartOkAlone() {
        startBrowser();
        const QString first =
            QDir(skinsDir())
                .entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase)
                .first();
        const QString dir = skinsDir() + "/" + first + "/";
        const QString ini = dir + QDir(dir).entryList({"*.ini"}, QDir::Files).first();
        const QString type = Skins::SkinFormat::recogniseType(ini);
        const QImage shown(dir + Skins::SkinFormat::pictureValue(ini, type, false));
        QVERIFY(!shown.isNull());
        const QRect box(client().topLeft() + QPoint(px(4260), py(15)), QSize(px(3180), py(2175)));
        X::ShapeCheck c;
        QTRY_VERIFY_WITH_TIMEOUT((c = X::checkShape(shown, X::grab(box), 0xFF00FF)).opaqueShown ==
                                         c.opaque &&
                                     c.opaque > 0,
                                 5000);

        X::click(m_window, QPoint(px(4155) + px(1050) / 2, py(4410) + py(435) / 2)); // OK
        QVERIFY(browserEnded());
        QCOMPARE(m_browser.exitCode(), 0);
        QCOMPARE(stored("Dir"), dir);
        QCOMPARE(dir + stored("Name"), ini);
        QCOMPARE(stored("Type"), QString("dm"));
    }

    // The user's skins folder lies in a hidden folder the folder list leaves
    // out: the drive list's "My skins" leads there. Keyboard to the drive
    // list, its first place, into the skin's folder, mouse onto the file, OK.
    void mySkinsByKeyboardAndMouse() {
        const QString data = testEnv.root() + "/data";
        const QString mine = data + "/dialmere/skins/Mine";
        QDir(data).removeRecursively();
        QVERIFY(QDir().mkpath(mine));
        for (const char* file : {"ember.ini", "face.png", "dial.png"})
            QVERIFY(QFile::copy(skinsDir() + "/ember/" + file, mine + "/" + file));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_DATA_HOME", data);
        m_browser.setProcessEnvironment(env);
        startBrowser();
        // The focus is in the file list: Tab twice to the drive list, its
        // first place; back to the folder list, down to "Mine", open it.
        X::keys(m_window, {"Tab", "Tab", "Home", "shift+Tab", "Down", "Return"});
        X::click(m_window, QPoint(px(2130) + 30, py(15) + 8));                       // first file
        X::click(m_window, QPoint(px(4155) + px(1050) / 2, py(4410) + py(435) / 2)); // OK
        QVERIFY(browserEnded());
        QCOMPARE(stored("Dir"), mine + "/");
        QCOMPARE(stored("Name"), QString("ember.ini"));
    }

    // Escape and the window manager's close are Cancel: with no valid skin
    // the message, then the cancel marker; with one, nothing.
    void escapeAndCloseBoxAreCancel_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("validStored");
        QTest::newRow("Escape, no valid skin") << "Escape" << false;
        QTest::newRow("Escape, valid skin") << "Escape" << true;
        QTest::newRow("close box, no valid skin") << "alt+F4" << false;
        QTest::newRow("close box, valid skin") << "alt+F4" << true;
    }
    void escapeAndCloseBoxAreCancel() {
        QFETCH(QString, key);
        QFETCH(bool, validStored);
        if (validStored)
            storeSkin("ember", "ember.ini");
        startBrowser();
        X::keys(m_window, {key});
        if (!validStored) {
            const QString box = X::waitForWindow("No Skin Selected");
            QVERIFY2(!box.isEmpty(), "no message came");
            QCOMPARE(stored("Dir"), QString("<absent>")); // the marker comes after the box
            X::keys(box, {"Return"});
        }
        QVERIFY(browserEnded());
        QCOMPARE(stored("Dir"), validStored ? skinsDir() + "/ember/" : QString("cancel"));
        QCOMPARE(stored("Name"), validStored ? QString("ember.ini") : QString("<absent>"));
    }
};

QTEST_MAIN(TestSkinLoadOnScreen)
#include "sys_skinload.moc"
