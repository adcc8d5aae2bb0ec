// How a seam is installed: a scoped fake is in use exactly while it lives,
// and nested ones unwind to what was there before. And the process seam's
// helper start: a helper started for a wait (the skin browser at the clock's
// first start) ends when the program that started it ends, however it ends.
#include "tests/support/fakes.h"
#include "tests/support/testenv.h"

#include <QtTest>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <csignal>

using namespace Dialmere;

static TestEnv testEnv;

namespace {

// Gone, or a zombie waiting for whoever adopted it to reap it.
bool gone(qint64 pid) {
    if (::kill(pid_t(pid), 0) != 0)
        return true;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    return close >= 0 && line.mid(close + 2, 1) == "Z";
}

} // namespace

class TestSeams : public QObject {
    Q_OBJECT

private slots:
    void scopedFakesNestAndUnwind() {
        App::Seams::Messages* real = &App::Seams::messages();
        QCOMPARE(real, &App::Seams::real<App::Seams::Messages>());
        {
            FakeMessages outer;
            QCOMPARE(&App::Seams::messages(), static_cast<App::Seams::Messages*>(&outer));
            {
                FakeMessages inner;
                App::Seams::messages().beep();
                QCOMPARE(inner.beeps, 1);
                {
                    // A test may bring the real one back for a while.
                    const App::Seams::Scoped<App::Seams::Messages> again(*real);
                    QCOMPARE(&App::Seams::messages(), real);
                }
                QCOMPARE(&App::Seams::messages(), static_cast<App::Seams::Messages*>(&inner));
            }
            App::Seams::messages().beep();
            QCOMPARE(outer.beeps, 1);
        }
        QCOMPARE(&App::Seams::messages(), real);
    }

    void helperEndsWithItsStarter_data() {
        QTest::addColumn<bool>("killed");
        QTest::newRow("starter killed") << true;
        QTest::newRow("starter ends") << false;
    }

    void helperEndsWithItsStarter() {
        QFETCH(bool, killed);
#ifndef Q_OS_LINUX
        QSKIP("only Linux tells a child that its parent has gone");
#endif
        const QString sleep = QStandardPaths::findExecutable(QStringLiteral("sleep"));
        QVERIFY(!sleep.isEmpty());
        QProcess starter;
        starter.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        starter.start(QCoreApplication::applicationDirPath() + QStringLiteral("/aux_store"),
                      {QStringLiteral("spawn"), sleep, QStringLiteral("600")});
        QVERIFY(starter.waitForReadyRead(10000));
        const qint64 helper = starter.readLine().trimmed().toLongLong();
        QVERIFY(helper > 0);
        QVERIFY(!gone(helper));

        if (killed) {
            starter.kill();
        } else {
            starter.write("end\n");
            starter.closeWriteChannel();
        }
        QVERIFY(starter.waitForFinished(10000));
        QTRY_VERIFY_WITH_TIMEOUT(gone(helper), 5000);
    }
};

QTEST_GUILESS_MAIN(TestSeams)
#include "tst_seams.moc"
