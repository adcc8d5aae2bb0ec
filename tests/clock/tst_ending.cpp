// The clock's end never waits for a person: what could not be stored is said
// on the error output, in a box after Quit from the menu that does not hold
// the end up, and at the next start; and values that did not change are not
// written at all, so a store that cannot be written costs nothing then.
#include "app/keysignal.h"
#include "clock/endreport.h"
#include "clock/frmmain.h"
#include "clock/frmmenu.h"
#include "core/keys.h"
#include "core/store.h"
#include "tests/clock/skinfixture.h"
#include "tests/support/clockfakes.h"
#include "tests/support/testenv.h"

#include <QAction>
#include <QMessageBox>
#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

#include <csignal>
#include <sys/stat.h>
#include <sys/types.h>

using namespace Dialmere;
using namespace Dialmere::Clock;

static TestEnv testEnv;

namespace {

// Puts something the store cannot be written over in its place: a folder
// or a FIFO (a writable folder would not stop a test run as root).
void breakStore(const QString& how) {
    QVERIFY(QFile::remove(testEnv.storeFile()));
    if (how == "folder")
        QVERIFY(QDir().mkpath(testEnv.storeFile()));
    else
        QCOMPARE(::mkfifo(QFile::encodeName(testEnv.storeFile()).constData(), 0600), 0);
}

void mendStore() {
    QDir(testEnv.storeFile()).removeRecursively();
    QFile::remove(testEnv.storeFile());
}

// A stored skin and a module list that the end has to write again (its end
// pair is missing).
void prepareStore(SkinFixture& fixture) {
    fixture.save("s", "face.png", SkinFixture::picture({60, 30}, Qt::darkBlue));
    SkinFixture::select(fixture.write("s", "s.ini", "[background]\nimage=face.png\n"), "s.ini",
                        "dm");
    Core::Store::save("Modules", "Name0", "Tool");
    Core::Store::save("Modules", "Exe0", "/usr/bin/tool");
}

QList<QMessageBox*> boxesUp() {
    QList<QMessageBox*> up;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
            up << box;
    return up;
}

} // namespace

class TestEnding : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { quietOffscreenWarnings(); }
    void init() {
        mendStore();
        QFile::remove(EndReport::notePath());
        messages.clear();
        frm = new frmMain;
    }
    void cleanup() {
        delete frm;
        frm = nullptr;
        mendStore();
    }

    // The clock program ends on F10 and on SIGTERM with a store it cannot
    // write, says so on its error output, and keeps it for the next start.
    void programEndsWithoutWaiting_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("store");
        for (const char* how : {"F10", "SIGTERM"})
            for (const char* store : {"folder", "FIFO"})
                QTest::addRow("%s, store a %s", how, store) << how << store;
    }
    void programEndsWithoutWaiting() {
        QFETCH(QString, how);
        QFETCH(QString, store);
        const QString bin = qEnvironmentVariable("DIALMERE_BIN_DIR") + "/Dialmere";
        QVERIFY2(QFileInfo(bin).isExecutable(), qPrintable(bin + " is not built"));
        SkinFixture fixture;
        prepareStore(fixture);
        QProcess clock;
        clock.start(bin, {});
        QVERIFY(clock.waitForStarted(5000));
        auto stop = qScopeGuard([&] {
            if (clock.state() != QProcess::NotRunning) {
                clock.kill();
                clock.waitForFinished(5000);
            }
        });
        // Started once it has read its settings and stored its version:
        // by then it listens for keys and signals.
        QTRY_COMPARE_WITH_TIMEOUT(Core::Store::get("Settings", "Version", ""), QString("1.1.0"),
                                  10000);
        QVERIFY(QFileInfo::exists(App::KeySignal::serverName()));
        // It answers once its start is over and it waits for events: the
        // skin has been read by then. A store broken earlier would read as
        // no skin, and the clock would start the skin browser instead.
        QVERIFY(App::KeySignal::bringToFront(10000));
        breakStore(store);
        if (how == "F10")
            QVERIFY(App::KeySignal::send(App::KeySignal::F10, false, 5000));
        else
            QCOMPARE(::kill(pid_t(clock.processId()), SIGTERM), 0);
        // A box would wait for ever: ten seconds is ample for the end.
        QVERIFY2(clock.waitForFinished(10000), "the clock is still running");
        QCOMPARE(clock.exitStatus(), QProcess::NormalExit);
        QCOMPARE(clock.exitCode(), 0);
        const QByteArray err = clock.readAllStandardError();
        QVERIFY2(err.contains("module list and the clock's place could not be stored"),
                 err.constData());
        QVERIFY(QFileInfo::exists(EndReport::notePath()));
    }

    // Quit from the menu: everything is done at once, and a box that is not
    // modal says what was lost; a signal meanwhile ends the program.
    void quitFromTheMenuDoesNotWaitForTheBox() {
        struct RealBoxes : FakeMessages {
            QWidget* tell(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                          const QString& text) override {
                told << text;
                return App::Seams::real<App::Seams::Messages>().tell(parent, icon, title, text);
            }
            QStringList told;
        } real;
        FakeProcesses processes;
        FakeTrayMaker trays;
        SkinFixture fixture;
        prepareStore(fixture);
        QVERIFY(frm->start());
        breakStore("folder");
        QSignalSpy ending(frm, &frmMain::programEnding);
        QElapsedTimer timer;
        timer.start();
        frm->menu()->mnuQuit->trigger();
        QVERIFY(timer.elapsed() < 2000);
        QCOMPARE(ending.size(), 1);
        QVERIFY(!frm->isVisible());
        QVERIFY(!frm->keySignals()); // a clock started now takes over
        const QList<QMessageBox*> boxes = boxesUp();
        QCOMPARE(boxes.size(), 1);
        QVERIFY(!boxes.first()->isModal());
        QVERIFY(boxes.first()->text().contains(testEnv.storeFile()));
        QCOMPARE(real.told.size(), 1);
        qDeleteAll(boxes);
    }

    // F10 (nobody there) opens no box; the next start tells what was lost,
    // once.
    void lostValuesAreToldAtTheNextStart() {
        FakeProcesses processes;
        FakeTrayMaker trays;
        SkinFixture fixture;
        prepareStore(fixture);
        QVERIFY(frm->start());
        frm->move(frm->pos() + QPoint(5, 5));
        breakStore("FIFO");
        frm->keyDown(App::KeySignal::F10);
        QVERIFY(frm->isQuitting());
        QVERIFY(messages.shown.isEmpty());
        mendStore();
        prepareStore(fixture);

        delete frm;
        frm = new frmMain;
        QVERIFY(frm->start());
        QCOMPARE(messages.titles(), QStringList{"Dialmere"});
        QVERIFY2(messages.shown.first().text.contains("could not be stored") &&
                     messages.shown.first().text.contains(testEnv.storeFile()),
                 qPrintable(messages.shown.first().text));
        delete frm;
        frm = new frmMain;
        QVERIFY(frm->start());
        QCOMPARE(messages.shown.size(), 1);
    }

    // Nothing changed, nothing written: start and end leave the store's file
    // as it was (a held lock or a full disk then costs no wait).
    void unchangedValuesAreNotWritten() {
        FakeProcesses processes;
        FakeTrayMaker trays;
        SkinFixture fixture;
        prepareStore(fixture);
        QVERIFY(frm->start());
        frm->quitProgram();
        delete frm;
        struct stat before {};
        QCOMPARE(::stat(QFile::encodeName(testEnv.storeFile()).constData(), &before), 0);
        frm = new frmMain;
        QVERIFY(frm->start());
        frm->quitProgram();
        struct stat after {};
        QCOMPARE(::stat(QFile::encodeName(testEnv.storeFile()).constData(), &after), 0);
        QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
        QVERIFY(messages.shown.isEmpty());
    }

private:
    FakeMessages messages;
    frmMain* frm = nullptr;
};

QTEST_MAIN(TestEnding)
#include "tst_ending.moc"
