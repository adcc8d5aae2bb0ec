// The wait for the skin browser: it must end on each of the browser's ways of
// answering (a save to the store, a hand-replaced file, the first store ever,
// the browser's end) and look at nothing in between.
#include "app/seams.h"
#include "clock/skinloadwait.h"
#include "core/store.h"
#include "tests/support/testenv.h"

#include <QtTest>

#include <csignal>

using namespace Dialmere;

using namespace Dialmere::Clock;

static TestEnv testEnv;

enum class Answer { Saved, ReplacedTwice, FirstStoreEver, BrowserEnds };
Q_DECLARE_METATYPE(Answer)

namespace {

// Replaces the store file as an editor or another program would: a new file
// renamed over the old one.
void replaceStore(const QByteArray& bytes) {
    const QString path = testEnv.storeFile();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path + ".new");
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
    f.close();
    QVERIFY(::rename(QFile::encodeName(path + ".new").constData(),
                     QFile::encodeName(path).constData()) == 0);
}

// Ends the browser's stand-in and lets its QProcess, which deletes itself once
// the child has ended, go too: nothing of it is left when the test ends.
void endChild(qint64 pid) {
    if (App::Seams::processes().isRunning(pid))
        ::kill(pid_t(pid), SIGTERM);
    QTRY_VERIFY_WITH_TIMEOUT(!App::Seams::processes().isRunning(pid), 5000);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

class TestSkinLoadWait : public QObject {
    Q_OBJECT
private slots:
    void endsOnTheAnswerWithoutPolling_data();
    void endsOnTheAnswerWithoutPolling();
    void recheckAsksAgain();
};

void TestSkinLoadWait::endsOnTheAnswerWithoutPolling_data() {
    QTest::addColumn<Answer>("answer");
    // Asked at once, and again only when the store changed: a replace may
    // come as two changes (the folder's and the old file's).
    QTest::addColumn<int>("mostAskedBeforeTheAnswer");
    QTest::newRow("saved to the store") << Answer::Saved << 1;
    QTest::newRow("replaced by hand, twice") << Answer::ReplacedTwice << 3;
    QTest::newRow("the first store ever") << Answer::FirstStoreEver << 1;
    QTest::newRow("the browser ends") << Answer::BrowserEnds << 1;
}

void TestSkinLoadWait::endsOnTheAnswerWithoutPolling() {
    QFETCH(Answer, answer);
    QFETCH(int, mostAskedBeforeTheAnswer);
    QDir(testEnv.configDir()).removeRecursively();
    QDir().mkpath(testEnv.configDir());
    if (answer != Answer::FirstStoreEver)
        QVERIFY(Core::Store::save("Skin", "Dir", ""));

    // A real child stands for the browser; its end is watched, not polled.
    qint64 pid = 0;
    const QString seconds = answer == Answer::BrowserEnds ? "0.6" : "30";
    QVERIFY(App::Seams::processes().startChild("/bin/sleep", {seconds}, &pid));
    QVERIFY(pid > 0);

    if (answer == Answer::Saved)
        QTimer::singleShot(600, [] { Core::Store::save("Skin", "Dir", "chosen"); });
    if (answer == Answer::FirstStoreEver)
        QTimer::singleShot(600, [] { Core::Store::save("Skin", "Dir", "chosen"); });
    if (answer == Answer::ReplacedTwice) {
        QTimer::singleShot(300, [] { replaceStore("[Skin]\nDir=\nName=x\n"); });
        QTimer::singleShot(600, [] { replaceStore("[Skin]\nDir=chosen\n"); });
    }

    SkinLoadWait wait(Core::Store::filePath(), pid);
    int asked = 0;
    int askedBeforeTheAnswer = -1;
    QTimer::singleShot(550, [&] { askedBeforeTheAnswer = asked; });
    QElapsedTimer timer;
    timer.start();
    wait.run([&] {
        ++asked;
        if (answer == Answer::BrowserEnds)
            return !wait.processRunning();
        return Core::Store::get("Skin", "Dir", QString()) == QLatin1String("chosen");
    });
    QVERIFY(timer.elapsed() < 5000);
    QVERIFY(timer.elapsed() >= 500);
    QVERIFY(askedBeforeTheAnswer >= 1);
    QVERIFY2(askedBeforeTheAnswer <= mostAskedBeforeTheAnswer,
             qPrintable(QString::number(askedBeforeTheAnswer)));
    if (answer != Answer::BrowserEnds)
        QVERIFY(wait.processRunning());
    endChild(pid);
}

void TestSkinLoadWait::recheckAsksAgain() {
    qint64 pid = 0;
    QVERIFY(App::Seams::processes().startChild("/bin/sleep", {"30"}, &pid));
    SkinLoadWait wait(Core::Store::filePath(), pid);
    bool stop = false;
    QTimer::singleShot(100, [&] {
        stop = true;
        wait.recheck();
    });
    QElapsedTimer timer;
    timer.start();
    wait.run([&] { return stop; });
    QVERIFY(timer.elapsed() < 5000);
    endChild(pid);
}

QTEST_GUILESS_MAIN(TestSkinLoadWait)
#include "tst_skinloadwait.moc"
