// The clock's autostart entry: how its Exec line quotes the program's path,
// what is written and removed, and which entries count as starting the clock.
#include "settings/autostart.h"
#include "tests/support/testenv.h"

#include <QtTest>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace Dialmere::Settings;

static TestEnv testEnv;

namespace {

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& text) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
}

} // namespace

class TestAutostart : public QObject {
    Q_OBJECT

private slots:
    void init();
    void execValue_data();
    void execValue();
    void onWritesTheEntryOffRemovesIt();
    void entriesThatDoNotStart_data();
    void entriesThatDoNotStart();
    void systemEntryIsHiddenNotLeftToStart();
    void unwritableFolderFails();
    void clockProgramFor_data();
    void clockProgramFor();

private:
    QString systemDir() const { return testEnv.root() + "/xdg"; }
};

void TestAutostart::init() {
    QDir(testEnv.configDir() + "/autostart").removeRecursively();
    QDir(systemDir()).removeRecursively();
    qputenv("XDG_CONFIG_DIRS", QFile::encodeName(systemDir()));
}

// The Exec value as it stands in the file: quoted when the path needs it,
// with the entry file's own doubling of backslashes on top.
void TestAutostart::execValue_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << "/usr/lib/dialmere/Dialmere"
                           << "/usr/lib/dialmere/Dialmere";
    QTest::newRow("space") << "/home/a b/Dialmere"
                           << "\"/home/a b/Dialmere\"";
    QTest::newRow("percent") << "/opt/100%/Dialmere"
                             << "/opt/100%%/Dialmere";
    QTest::newRow("dollar and quote") << "/x/$HOME\"/D"
                                      << "\"/x/\\\\$HOME\\\\\"/D\"";
    QTest::newRow("backslash") << "/x\\y/D"
                               << "\"/x\\\\\\\\y/D\"";
    QTest::newRow("single quote") << "/it's/D"
                                  << "\"/it's/D\"";
    QTest::newRow("line break") << "/a\nb/D"
                                << "";
    QTest::newRow("empty") << ""
                           << "";
}

void TestAutostart::execValue() {
    QFETCH(QString, program);
    QFETCH(QString, expected);
    QCOMPARE(Autostart::execValue(program), expected);
}

void TestAutostart::onWritesTheEntryOffRemovesIt() {
    const QString path = testEnv.configDir() + "/autostart/dialmere.desktop";
    QCOMPARE(Autostart::entryPath(), path);
    QVERIFY(!Autostart::isEnabled());

    QVERIFY(Autostart::setEnabled(true, "/opt/my clock/Dialmere"));
    const QByteArray text = readAll(path);
    QVERIFY(text.startsWith("[Desktop Entry]\n"));
    QVERIFY(text.contains("\nType=Application\n"));
    QVERIFY(text.contains("\nExec=\"/opt/my clock/Dialmere\"\n"));
    QVERIFY(!text.contains("Hidden"));
    QVERIFY(Autostart::isEnabled());

    QVERIFY(Autostart::setEnabled(false, QString()));
    QVERIFY(!QFile::exists(path));
    QVERIFY(!Autostart::isEnabled());
    QVERIFY(Autostart::setEnabled(false, QString())); // nothing there: nothing to do

    // A path no entry can hold is refused, and nothing half written is left.
    QVERIFY(!Autostart::setEnabled(true, "/a\nb/Dialmere"));
    QVERIFY(!QFile::exists(path));
}

void TestAutostart::entriesThatDoNotStart_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("starts");
    QTest::newRow("plain") << QByteArray("[Desktop Entry]\nExec=x\n") << true;
    QTest::newRow("hidden") << QByteArray("[Desktop Entry]\nExec=x\nHidden=true\n") << false;
    QTest::newRow("hidden false") << QByteArray("[Desktop Entry]\nHidden=false\n") << true;
    QTest::newRow("switched off in GNOME")
        << QByteArray("[Desktop Entry]\nX-GNOME-Autostart-enabled=false\n") << false;
    QTest::newRow("hidden in another group")
        << QByteArray("[Desktop Entry]\nExec=x\n[Desktop Action a]\nHidden=true\n") << true;
    QTest::newRow("too large") << QByteArray(100 * 1024, '#') << false;
}

void TestAutostart::entriesThatDoNotStart() {
    QFETCH(QByteArray, text);
    QFETCH(bool, starts);
    QVERIFY(writeFile(Autostart::entryPath(), text));
    QCOMPARE(Autostart::isEnabled(), starts);
}

// A system-wide entry starts the clock for every user: turning it off for
// this user writes an entry that hides it; turning it on again replaces that.
void TestAutostart::systemEntryIsHiddenNotLeftToStart() {
    QVERIFY(writeFile(systemDir() + "/autostart/dialmere.desktop",
                      "[Desktop Entry]\nType=Application\nExec=dialmere\n"));
    QVERIFY(Autostart::isEnabled());
    QVERIFY(Autostart::setEnabled(false, QString()));
    QVERIFY(readAll(Autostart::entryPath()).contains("\nHidden=true\n"));
    QVERIFY(!Autostart::isEnabled());
    QVERIFY(Autostart::setEnabled(true, "/usr/lib/dialmere/Dialmere"));
    QVERIFY(Autostart::isEnabled());
}

// A file where the autostart folder belongs: nothing can be written there.
void TestAutostart::unwritableFolderFails() {
    QVERIFY(writeFile(testEnv.configDir() + "/autostart", "not a folder"));
    QVERIFY(!Autostart::setEnabled(true, "/usr/bin/Dialmere"));
    QVERIFY(!Autostart::isEnabled());
    QFile::remove(testEnv.configDir() + "/autostart");
}

// Which program the entry starts: the launcher of an installed tree (laid out
// as the install lays it out), else the clock beside the modules' folder.
void TestAutostart::clockProgramFor_data() {
    QTest::addColumn<QString>("launcher"); // relative to the tree; empty: none
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("expected"); // relative to the tree
    const int exec = int(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QTest::newRow("installed: the launcher") << "usr/bin/dialmere" << exec << "usr/bin/dialmere";
    QTest::newRow("build tree: the program") << "" << exec << "usr/lib/dialmere/Dialmere";
    QTest::newRow("a launcher that cannot run is none")
        << "usr/bin/dialmere" << int(QFile::ReadOwner | QFile::WriteOwner)
        << "usr/lib/dialmere/Dialmere";
    QTest::newRow("a folder of that name is none")
        << "usr/bin/dialmere/" << exec << "usr/lib/dialmere/Dialmere";
}

void TestAutostart::clockProgramFor() {
    QFETCH(QString, launcher);
    QFETCH(int, mode);
    QFETCH(QString, expected);
    QTemporaryDir tree;
    const QString root = QDir::cleanPath(tree.path());
    QVERIFY(QDir().mkpath(root + "/usr/lib/dialmere/modules"));
    if (launcher.endsWith('/')) {
        QVERIFY(QDir().mkpath(root + '/' + launcher));
    } else if (!launcher.isEmpty()) {
        QVERIFY(writeFile(root + '/' + launcher, "#!/bin/sh\n"));
        QVERIFY(QFile::setPermissions(root + '/' + launcher, QFile::Permissions(mode)));
    }
    QCOMPARE(Autostart::clockProgramFor(root + "/usr/lib/dialmere/modules"), root + '/' + expected);
}

QTEST_GUILESS_MAIN(TestAutostart)
#include "tst_autostart.moc"
