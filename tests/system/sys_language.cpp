// Each module, started as a German desktop starts it, opens its window with a
// German title; started in the C locale, with the English one.
#include "tests/support/testenv.h"
#include "tests/support/xdriver.h"

#include <QtTest>

static TestEnv testEnv;

namespace {

// The titles of the visible windows of process `pid`, waiting up to ten
// seconds for `title` among them. (xdotool's own name search does not match
// letters beyond ASCII.)
QStringList titlesWaitingFor(qint64 pid, const QString& title) {
    QStringList titles;
    X::waitFor(
        [&] {
            titles.clear();
            for (const QString& id :
                 X::lines(X::xdo({"search", "--onlyvisible", "--pid", QString::number(pid)})))
                titles << X::xdo({"getwindowname", id});
            return titles.contains(title);
        },
        10000);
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
    const QString path = X::binDir() + "/modules/" + program;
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
