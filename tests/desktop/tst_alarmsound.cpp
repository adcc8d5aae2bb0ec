// The alarm's sound: where the sound theme has no alarm (here: no theme at
// all) or no sound device is there, the beep sounds instead, at once; the
// sound library is loaded by the first alarm, not before; and a missing
// device is said once, in one line, however often the alarm sounds.
#include "desktop/alarmsound.h"
#include "tests/support/testenv.h"

#include <QtTest>

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <dlfcn.h>

using namespace Dialmere;

static TestEnv testEnv;

class TestAlarmSound : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void noSoundThemeFallsBackToTheBeep();
    void loadedByTheFirstAlarmAndQuiet();
};

void TestAlarmSound::initTestCase() {
    // No sound theme at all.
    const QString empty = testEnv.root() + "/share";
    QVERIFY(QDir().mkpath(empty));
    qputenv("XDG_DATA_DIRS", QFile::encodeName(empty));
    qputenv("XDG_DATA_HOME", QFile::encodeName(empty));
}

void TestAlarmSound::noSoundThemeFallsBackToTheBeep() {
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < 3; ++i) // the second alarm finds what the first left
        QVERIFY(!Desktop::AlarmSound::play());
    QVERIFY2(timer.elapsed() < 2000, qPrintable(QString::number(timer.elapsed())));
}

// A sound theme of our own with the alarm's sound (a tenth of a second of
// silence), and a cache of the sound library's own, so the alarm reaches the
// sound device.
void TestAlarmSound::loadedByTheFirstAlarmAndQuiet() {
    const QString data = testEnv.root() + "/theme";
    const QString stereo = data + "/sounds/freedesktop/stereo";
    QVERIFY(QDir().mkpath(stereo));
    QFile index(data + "/sounds/freedesktop/index.theme");
    QVERIFY(index.open(QIODevice::WriteOnly));
    index.write("[Sound Theme]\nName=Test\nDirectories=stereo\n\n[stereo]\nOutputProfile=stereo\n");
    index.close();
    QFile wav(stereo + "/alarm-clock-elapsed.wav");
    QVERIFY(wav.open(QIODevice::WriteOnly));
    QDataStream out(&wav);
    out.setByteOrder(QDataStream::LittleEndian);
    const quint32 samples = 800, bytes = samples * 2;
    out.writeRawData("RIFF", 4);
    out << quint32(36 + bytes);
    out.writeRawData("WAVEfmt ", 8);
    out << quint32(16) << quint16(1) << quint16(1) << quint32(8000) << quint32(16000) << quint16(2)
        << quint16(16);
    out.writeRawData("data", 4);
    out << bytes;
    for (quint32 i = 0; i < samples; ++i)
        out << qint16(0);
    wav.close();

    QProcess alarm;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_DATA_DIRS", data);
    env.insert("XDG_CACHE_HOME", testEnv.root() + "/cache");
    alarm.setProcessEnvironment(env);
    alarm.start(QCoreApplication::applicationDirPath() + "/aux_alarmsound", QStringList());
    QVERIFY(alarm.waitForFinished(20000));
    QCOMPARE(alarm.exitCode(), 0);
    const QString said = QString::fromLocal8Bit(alarm.readAllStandardOutput());
    const QString err = QString::fromLocal8Bit(alarm.readAllStandardError());
    QVERIFY2(said.contains("mapped before: 0\n"), qPrintable(said));
    // Mapped after the alarm wherever the machine has the library.
    if (dlopen("libcanberra.so.0", RTLD_LAZY | RTLD_LOCAL))
        QVERIFY2(said.contains("mapped after: 1\n"), qPrintable(said));
    // At most one line for three alarms, and it is ours; without a sound
    // card (as on a build machine) exactly that line, and the beep.
    const QStringList lines = err.split('\n', Qt::SkipEmptyParts);
    QVERIFY2(lines.size() <= 1, qPrintable(err));
    for (const QString& line : lines)
        QVERIFY2(line.startsWith("Dialmere: the alarm sound cannot play"), qPrintable(err));
    QFile cards("/proc/asound/cards");
    const bool noCard =
        !cards.open(QIODevice::ReadOnly) || cards.readAll().contains("no soundcards");
    // Whether ALSA speaks up at all without a card depends on the machine's
    // ALSA set-up; what it says is never more than our one line (above).
    if (noCard && QFile::exists("/usr/share/alsa/alsa.conf") &&
        dlopen("libcanberra.so.0", RTLD_LAZY | RTLD_LOCAL))
        QCOMPARE(said.count("played: 0\n"), 3);
}

QTEST_MAIN(TestAlarmSound)
#include "tst_alarmsound.moc"
