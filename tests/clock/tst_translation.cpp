// The clock in the user's language: started with a German system locale its
// menu, its windows and its messages speak German; with English first, or a
// language we have no translation for, every text is the English original.
#include "app/translation.h"
#include "clock/frmmain.h"
#include "clock/frmmenu.h"
#include "clock/frmmodule.h"
#include "clock/menucommands.h"
#include "clock/modulelist.h"
#include "skin/picture.h"
#include "tests/support/fakes.h"
#include "tests/support/testenv.h"

#include <QtTest>

#include <QAction>
#include <QLibraryInfo>
#include <QMenu>
#include <QPushButton>

using namespace Dialmere;

using namespace Dialmere::Clock;

static TestEnv testEnv;

namespace {

// The menu as lines "name|caption", submenus indented.
QStringList captions(const QMenu* menu, const QString& indent = QString()) {
    QStringList lines;
    for (const QAction* a : menu->actions()) {
        if (a->isSeparator() || a->objectName() == QLatin1String("mnuModule"))
            continue;
        lines << indent + a->objectName() + '|' + a->text();
        if (a->menu())
            lines << captions(a->menu(), indent + "  ");
    }
    return lines;
}

const QStringList englishMenu{
    "mnuAlarm|Alarm...",
    "mnuSettings|Settings...",
    "mnuSetTime|Set Time...",
    "mnuOnTop|Always on top",
    "mnuModuleList|Modules",
    "  mnuModuleLoad|Load...",
    "  mnuModuleUnload|Unload...",
    "mnuSkin|Skin",
    "  mnuSkinLoad|Load...",
    "  mnuSkinAbout|About...",
    "mnuImport|Import",
    "  mnuImportPX|Pendrix Skin...",
    "  mnuImportOLVO|Olvo Skin...",
    "mnuAbout|About...",
    "mnuMin|Minimize",
    "mnuQuit|Quit",
};

const QStringList germanMenu{
    "mnuAlarm|Wecker...",
    "mnuSettings|Einstellungen...",
    "mnuSetTime|Uhrzeit stellen...",
    "mnuOnTop|Immer im Vordergrund",
    "mnuModuleList|Module",
    "  mnuModuleLoad|Laden...",
    "  mnuModuleUnload|Entfernen...",
    "mnuSkin|Skin",
    "  mnuSkinLoad|Laden...",
    "  mnuSkinAbout|Über...",
    "mnuImport|Importieren",
    "  mnuImportPX|Pendrix-Skin...",
    "  mnuImportOLVO|Olvo-Skin...",
    "mnuAbout|Über...",
    "mnuMin|Minimieren",
    "mnuQuit|Beenden",
};

} // namespace

class TestTranslation : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void germanSystemLocale();
    void languageChoice_data();
    void languageChoice();

private:
    FakeMessages messages;
    FakeProcesses processes;
};

void TestTranslation::init() {
    testEnv.clearStore();
    messages.clear();
    processes.clear();
}

void TestTranslation::cleanup() {
    App::Translation::install({});
}

// The test runs with LANGUAGE=de and LC_ALL=de_DE.UTF-8, as a German desktop
// starts the clock.
void TestTranslation::germanSystemLocale() {
    QCOMPARE(QLocale::system().language(), QLocale::German);
    QVERIFY(App::Translation::installForSystem());

    frmMain clock;
    frmMenu* menu = clock.menu();
    QCOMPARE(captions(menu->mnuPopup), germanMenu);
    // Minimize and Restore take turns in German too.
    clock.show();
    menu->mnuMin->trigger();
    QVERIFY(!clock.isVisible());
    QCOMPARE(menu->mnuMin->text(), QStringLiteral("Wiederherstellen"));
    menu->mnuMin->trigger();
    QVERIFY(clock.isVisible());
    QCOMPARE(menu->mnuMin->text(), QStringLiteral("Minimieren"));
    // The window caption is how the modules find the clock: never translated.
    QCOMPARE(clock.windowTitle(), QStringLiteral("Dialmere"));

    ModuleList list;
    frmModule form(list);
    QCOMPARE(form.windowTitle(), QStringLiteral("Module"));
    QCOMPARE(form.cmdUnload->text(), QStringLiteral("&Entfernen"));
    QCOMPARE(form.cmdClose->text(), QStringLiteral("Sch&ließen"));

    processes.refuse = true;
    QVERIFY(!MenuCommands::startProgram(nullptr, "/nowhere/DMAlarm", "DMAlarm"));
    QCOMPARE(messages.shown.size(), 1);
    QCOMPARE(messages.shown[0].title, QStringLiteral("Dialmere"));
    QCOMPARE(messages.shown[0].text,
             QStringLiteral("DMAlarm kann nicht gestartet werden.\n\nDas Programm "
                            "„/nowhere/DMAlarm“ fehlt oder kann nicht ausgeführt werden."));

    // Texts put together from two parts are German in both.
    QCOMPARE(Skins::pictureErrorText(Skins::loadPicture(testEnv.root() + "/none.png").error),
             QStringLiteral("die Datei fehlt oder kann nicht geöffnet werden"));

    // Qt's own buttons in our message boxes follow, where Qt has German.
    const QString qtGerman = QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/qtbase_de.qm";
    if (QFile::exists(qtGerman))
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"),
                 QStringLiteral("Abbrechen"));
}

void TestTranslation::languageChoice_data() {
    QTest::addColumn<QStringList>("languages"); // most wanted first
    QTest::addColumn<bool>("german");
    QTest::newRow("German") << QStringList{"de-DE", "de"} << true;
    QTest::newRow("Austrian German") << QStringList{"de-AT"} << true;
    QTest::newRow("English first") << QStringList{"en-GB", "de-DE"} << false;
    QTest::newRow("no French: German next") << QStringList{"fr-FR", "de"} << true;
    QTest::newRow("French only") << QStringList{"fr-FR", "fr"} << false;
    QTest::newRow("C locale") << QStringList{"C"} << false;
    QTest::newRow("none") << QStringList() << false;
}

void TestTranslation::languageChoice() {
    QFETCH(QStringList, languages);
    QFETCH(bool, german);
    // A second call replaces the first: start from German each time.
    QVERIFY(App::Translation::install({"de"}));
    QCOMPARE(App::Translation::install(languages), german);
    frmMain clock;
    QCOMPARE(captions(clock.menu()->mnuPopup), german ? germanMenu : englishMenu);
}

QTEST_MAIN(TestTranslation)
#include "tst_translation.moc"
