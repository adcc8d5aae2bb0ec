// The five programs' command line, run as a user runs them and with no
// display: --help and --version print and end at once, anything else is a
// usage error with exit code 2.
#include "app/commandline.h"
#include "tests/support/testenv.h"

#include <QtTest>

#include <QProcess>

using namespace Dialmere;

static TestEnv testEnv;

class TestCommandLine : public QObject {
    Q_OBJECT

private slots:
    void programs_data();
    void programs();
};

void TestCommandLine::programs_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    const QString version = App::CommandLine::version();
    QVERIFY(QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+$")).match(version).hasMatch());
    const QStringList programs = {"Dialmere", "modules/DMSkinLoad", "modules/DMSettings",
                                  "modules/DMAlarm", "modules/DMAbout"};
    for (const QString& path : programs) {
        const QString name = path.section('/', -1);
        const QByteArray tag = name.toUtf8();
        const QString usage = QStringLiteral("Usage: %1 [options]\n").arg(name);
        QTest::newRow(tag + " --help") << path << QStringList{"--help"} << 0 << usage << "";
        QTest::newRow(tag + " -h") << path << QStringList{"-h"} << 0 << usage << "";
        QTest::newRow(tag + " --version")
            << path << QStringList{"--version"} << 0 << QString(name + ' ' + version + '\n') << "";
        QTest::newRow(tag + " unknown option")
            << path << QStringList{"--frobnicate"} << 2 << ""
            << QString(name + ": Unknown option 'frobnicate'.\n" + usage);
        QTest::newRow(tag + " plain argument")
            << path << QStringList{"skin.ini"} << 2 << ""
            << QString(name + ": Unexpected argument 'skin.ini'.\n" + usage);
    }
    // Help does not excuse a wrong argument beside it.
    QTest::newRow("Dialmere --help and a plain argument")
        << "Dialmere" << QStringList{"--help", "x"} << 2 << ""
        << "Dialmere: Unexpected argument 'x'.\nUsage: Dialmere [options]\n";
    // Qt's own options are not ours either.
    QTest::newRow("Dialmere -platform")
        << "Dialmere" << QStringList{"-platform", "xcb"} << 2 << ""
        << "Dialmere: Unknown option 'platform'.\nUsage: Dialmere [options]\n";
}

// `out` and `err` are what the output starts with; nothing else may be on the
// other channel.
void TestCommandLine::programs() {
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    p.setProcessEnvironment(env);
    p.start(qEnvironmentVariable("DIALMERE_BIN_DIR") + '/' + program, arguments);
    QVERIFY2(p.waitForFinished(5000), qPrintable(program));
    const QString stdOut = QString::fromLocal8Bit(p.readAllStandardOutput());
    const QString stdErr = QString::fromLocal8Bit(p.readAllStandardError());
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), exitCode);
    QVERIFY2(out.isEmpty() ? stdOut.isEmpty() : stdOut.startsWith(out), qPrintable(stdOut));
    QVERIFY2(err.isEmpty() ? stdErr.isEmpty() : stdErr.startsWith(err), qPrintable(stdErr));
}

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
