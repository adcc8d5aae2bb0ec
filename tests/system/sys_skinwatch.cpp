// A skin author's editor and the running clock on a real X server: a save of
// the skin's INI file (a new file renamed over the old one, as editors do)
// shows on the clock's caption within two seconds, in the window's place; a
// save that breaks the picture keeps the face and says so once; switched off
// in Settings, a save shows nothing.
#include "app/keysignal.h"
#include "core/store.h"
#include "tests/support/testenv.h"
#include "tests/support/xdriver.h"

#include <QDir>
#include <QElapsedTimer>
#include <QtTest>

#include <cstdio>

using namespace Dialmere;

static TestEnv testEnv;

namespace {

QString clockWindow() {
    return X::windowsNamed("Dialmere").value(0);
}

// Saves `bytes` to `path` the way an editor with backups does.
bool saveByRename(const QString& path, const QByteArray& bytes) {
    const QString temp = path + QStringLiteral(".part");
    QFile f(temp);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        return false;
    f.close();
    return std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(path).constData()) ==
           0;
}

// How many pixels of `colour` the screen shows in `rect`.
int pixelsOf(QRgb colour, const QRect& rect) {
    const QImage shot = X::grab(rect);
    int n = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            n += (shot.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
    return n;
}

bool copySkin(const QString& from, const QString& to) {
    const QDir source(from);
    for (const QString& file : source.entryList(QDir::Files))
        if (!QFile::copy(source.filePath(file), to + "/" + file))
            return false;
    return true;
}

} // namespace

class SysSkinWatch : public QObject {
    Q_OBJECT
private slots:
    void savesShowOnTheClock();
};

void SysSkinWatch::savesShowOnTheClock() {
    QTemporaryDir skin;
    QVERIFY(copySkin(X::binDir() + "/skins/tidewater", skin.path()));
    const QString ini = skin.filePath("tidewater.ini");
    QFile iniFile(ini);
    QVERIFY(iniFile.open(QIODevice::ReadOnly));
    const QByteArray original = iniFile.readAll();
    iniFile.close();
    QVERIFY(original.contains("fontcolor="));
    Core::Store::save("Skin", "Dir", skin.path() + "/");
    Core::Store::save("Skin", "Name", "tidewater.ini");
    Core::Store::save("Skin", "Type", "dm");
    Core::Store::save("Settings", "LeftStart", "3000"); // 200 pixels
    Core::Store::save("Settings", "TopStart", "1500");  // 100 pixels

    QProcess clock;
    clock.setProcessChannelMode(QProcess::ForwardedChannels);
    clock.start(X::binDir() + "/Dialmere", {});
    QVERIFY(clock.waitForStarted());
    QString id;
    QVERIFY(X::waitFor([&] { return !(id = clockWindow()).isEmpty(); }, 10000));
    QTRY_COMPARE_WITH_TIMEOUT(X::geometry(id).topLeft(), QPoint(200, 100), 5000);
    // The caption of tidewater: 138 x 28 at 86, 22 in the window.
    const QRect caption(200 + 86, 100 + 22, 138, 28);
    const QRgb red = qRgb(255, 0, 0);
    QTRY_VERIFY_WITH_TIMEOUT(pixelsOf(red, caption) == 0 && X::grab(caption).width() > 0, 5000);

    // Save 1: the caption's colour becomes pure red.
    QByteArray edited = original;
    const qsizetype at = edited.indexOf("fontcolor=");
    edited.replace(at, edited.indexOf('\n', at) - at, "fontcolor=255,0,0");
    QElapsedTimer sinceSave;
    sinceSave.start();
    QVERIFY(saveByRename(ini, edited));
    const bool shown = X::waitFor(
        [&] {
            const QString now = clockWindow();
            return !now.isEmpty() && X::isViewable(now) && pixelsOf(red, caption) > 20;
        },
        2000);
    QVERIFY2(shown,
             qPrintable(QString("no red caption %1 ms after the save").arg(sinceSave.elapsed())));
    qInfo("the caption turned red %lld ms after the save", sinceSave.elapsed());
    id = clockWindow();
    QCOMPARE(X::geometry(id).topLeft(), QPoint(200, 100));

    // Save 2 breaks the face: the picture's file is no picture any more. The
    // face stays as it was and one message says what is wrong.
    const QString face = "tidewater.png";
    QVERIFY(QFile::exists(skin.filePath(face)));
    const QImage before = X::grab(X::geometry(id));
    QVERIFY(saveByRename(skin.filePath(face), QByteArray(300, 'x')));
    QVERIFY(X::waitFor([] { return !X::windowsNamed("Skin Picture").isEmpty(); }, 5000));
    // A reload that told of it is over; nothing more comes of this one save
    // within a bound a second message would have needed.
    QTest::qWait(1500);
    const QStringList boxes = X::windowsNamed("Skin Picture");
    QCOMPARE(boxes.size(), 1);
    // The box stands over the clock: closed before the face is looked at.
    X::keys(boxes.first(), {"Return"});
    QVERIFY(X::waitForWindowGone("Skin Picture", 5000));
    id = clockWindow();
    QVERIFY(!id.isEmpty());
    const QImage after = X::grab(X::geometry(id));
    QCOMPARE(after.size(), before.size());
    // The face is the same outside the caption (which shows the time).
    int differ = 0;
    for (int y = 0; y < after.height(); ++y)
        for (int x = 0; x < after.width(); ++x)
            if (!QRect(86, 22, 138, 28).contains(x, y) && after.pixel(x, y) != before.pixel(x, y))
                ++differ;
    QCOMPARE(differ, 0);

    // Switched off (Settings stores the key, F5 tells the clock): a save
    // changes nothing on the screen within a bound a reload would have needed.
    Core::Store::save("Settings", "WatchSkin", "0");
    // Sent as the modules send it: the clock answers once it has read it.
    QVERIFY(App::KeySignal::send(App::KeySignal::F5, true));
    const QRgb green = qRgb(0, 255, 0);
    edited.replace("fontcolor=255,0,0", "fontcolor=0,255,0");
    QVERIFY(saveByRename(ini, edited));
    QTest::qWait(1500);
    QCOMPARE(pixelsOf(green, caption), 0);
    QVERIFY(pixelsOf(red, caption) > 20);
    QVERIFY(X::windowsNamed("Skin Picture").isEmpty());

    X::keys(id, {"F10"});
    if (!clock.waitForFinished(10000)) {
        clock.kill();
        clock.waitForFinished();
    }
}

QTEST_MAIN(SysSkinWatch)
#include "sys_skinwatch.moc"
