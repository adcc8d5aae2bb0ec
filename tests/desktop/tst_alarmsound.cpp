// The alarm's sound: where the sound theme has no alarm (here: no theme at
// all), the beep sounds instead, at once and without a word on the terminal.
#include "desktop/alarmsound.h"
#include "tests/support/testenv.h"

#include <QtTest>

#include <QApplication>
#include <QElapsedTimer>

using namespace Dialmere;

static TestEnv testEnv;

class TestAlarmSound : public QObject {
    Q_OBJECT

private slots:
    void noSoundThemeFallsBackToTheBeep();
};

void TestAlarmSound::noSoundThemeFallsBackToTheBeep() {
    const QString empty = testEnv.root() + "/share";
    QVERIFY(QDir().mkpath(empty));
    qputenv("XDG_DATA_DIRS", QFile::encodeName(empty));
    qputenv("XDG_DATA_HOME", QFile::encodeName(empty));
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < 3; ++i) // the second alarm finds what the first left
        QVERIFY(!Desktop::AlarmSound::play());
    QVERIFY2(timer.elapsed() < 2000, qPrintable(QString::number(timer.elapsed())));
}

QTEST_MAIN(TestAlarmSound)
#include "tst_alarmsound.moc"
