// Each module, started as a German desktop starts it, opens its window with a
// German title; started in the C locale, with the English one.
#include "testenv.h"

#include <QtTest>

#include <QDeadlineTimer>
#include <QProcess>

static TestEnv testEnv;

namespace {

QString xdo(const QStringList& args) {
    QProcess p;
    p.start("xdotool", args);
    if (!p.waitForFinished(10000)) {
        p.kill();
        p.waitForFinished();
    }
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// The titles of the visible windows of process `pid`, waiting up to ten
// seconds for `title` among them. (xdotool's own name search does not match
// letters beyond ASCII.)
QStringList titlesWaitingFor(qint64 pid, const QString& title) {
    const QDeadlineTimer deadline(10000);
    QStringList titles;
    do {
        titles.clear();
        const QString ids = xdo({"search", "--onlyvisible", "--pid", QString::number(pid)});
        for (const QString& id : ids.split('\n', Qt::SkipEmptyParts))
            titles << xdo({"getwindowname", id});
        if (titles.contains(title))
            break;
        QTest::qWait(200);
    } while (!deadline.hasExpired());
    return titles;
}

} // namespace

class TestLanguage : public QObject {
    Q_OBJECT

private slots:
    void moduleTitle_data();
    void moduleTitle();
};

void TestLanguage::moduleTitle_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("german");
    QTest::addColumn<QString>("english");
    QTest::newRow("DMSettings") << "DMSettings"
                                << "Einstellungen"
                                << "Settings";
    QTest::newRow("DMAlarm") << "DMAlarm"
                             << "Wecker"
                             << "Alarm";
    QTest::newRow("DMSkinLoad") << "DMSkinLoad"
                                << "Skin laden"
                                << "Load Skin";
    QTest::newRow("DMAbout") << "DMAbout"
                             << "Über Dialmere"
                             << "About Dialmere";
}

void TestLanguage::moduleTitle() {
    QFETCH(QString, program);
    QFETCH(QString, german);
    QFETCH(QString, english);
    const QString path =
        QString::fromLocal8Bit(qgetenv("DIALMERE_BIN_DIR")) + "/modules/" + program;
    for (const bool inGerman : {true, false}) {
        testEnv.clearStore();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("LC_ALL", inGerman ? "de_DE.UTF-8" : "C.UTF-8");
        env.insert("LANGUAGE", inGerman ? "de" : "");
        QProcess process;
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(path, {});
        const QString title = inGerman ? german : english;
        const QStringList titles = titlesWaitingFor(process.processId(), title);
        process.kill();
        process.waitForFinished(5000);
        QVERIFY2(titles.contains(title),
                 qPrintable(program + " shows [" + titles.join(", ") + "], not " + title));
    }
}

QTEST_MAIN(TestLanguage)
#include "sys_language.moc"
