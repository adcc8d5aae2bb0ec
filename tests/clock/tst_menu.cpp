// The popup menu: its tree, its commands, the user's modules in it, and the
// date and time settings lookup.
#include "clock/frmmain.h"
#include "clock/frmmenu.h"
#include "clock/frmmodule.h"
#include "clock/menucommands.h"
#include "core/keys.h"
#include "core/store.h"
#include "tests/support/clockfakes.h"
#include "tests/support/testenv.h"

#include <QtTest>

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>

using namespace Dialmere;

using namespace Dialmere::Clock;

// One environment serves the whole run; each init clears its store, so settings written by one
// test are never read by the next.
static TestEnv testEnv;

namespace {

// The menu as lines "name|caption|flags", submenus indented; flags: h hidden,
// c checkable, x checked, d disabled (when shown).
QStringList tree(const QMenu* menu, const QString& indent = QString()) {
    QStringList lines;
    for (const QAction* a : menu->actions()) {
        QString flags;
        if (!a->isVisible())
            flags += 'h';
        if (a->isCheckable())
            flags += a->isChecked() ? "cx" : "c";
        if (a->isVisible() && !a->isEnabled()) // hidden actions count as disabled
            flags += 'd';
        // A separator prints "-" in place of its text, so the expected tree can tell separators
        // apart by object name alone.
        lines << indent + a->objectName() + '|' + (a->isSeparator() ? "-" : a->text()) + '|' +
                     flags;
        // Each submenu level adds two spaces of indent, and its lines are placed right under their
        // parent. Index positions used later, such as mid(6, 4) and at(10), count these nested
        // lines too.
        if (a->menu())
            lines << tree(a->menu(), indent + "  ");
    }
    return lines;
}

} // namespace

// Every slot works on a new frmMain built in init. The processes, messages and dialog members
// record what the menu commands start, show and ask. The tests then compare those records, because
// nothing is really run or displayed.
class TestMenu : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void startProgram_data();
    void startProgram();
    void dateTimeTool_data();
    void dateTimeTool();
    void setTimeUsesPathOrSaysNone();

    void menuTreeAtStart();
    void companionsStartFromModulesFolder();
    void onTopTwiceIsAsBefore();
    void minimizeRestoreFlips();
    void skinCommands();
    void loadAddsModules();
    void unloadWindowRemovesFromMenu();
    void moduleItemStartsItsProgram();
    void restoredModulesShowAtLoad();
    void unstorableListIsReported();

private:
    FakeProcesses processes;
    FakeMessages messages;
    FakeFileDialog dialog;
    frmMain* clock = nullptr;
    frmMenu* menu = nullptr;
};

// The recorders are cleared before the clock is built, so only this test's starts, boxes and
// questions are counted. menu is taken from the clock and is not deleted on its own in cleanup.
void TestMenu::init() {
    testEnv.clearStore();
    processes.clear();
    messages.clear();
    dialog.clear();
    clock = new frmMain;
    menu = clock->menu();
}

// Resetting the pointer matters because restoredModulesShowAtLoad deletes and rebuilds clock
// inside the test.
void TestMenu::cleanup() {
    delete clock;
    clock = nullptr;
}

// There are three cases: a module that starts, one listed in processes.failing, and an empty path.
// The message column is matched as a substring, so each row pins only the part of the text that
// matters.
void TestMenu::startProgram_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("fails");
    QTest::addColumn<QString>("message"); // a part of the message, empty: none
    QTest::newRow("starts") << MenuCommands::modulePath("DMSettings") << false << "";
    QTest::newRow("missing") << MenuCommands::modulePath("DMAlarm") << true
                             << "DMAlarm cannot be started.\n\nThe program \"" +
                                    QCoreApplication::applicationDirPath() +
                                    "/modules/DMAlarm\" is missing";
    QTest::newRow("no path stored") << "" << true << "No program file is stored";
}

void TestMenu::startProgram() {
    QFETCH(QString, path);
    QFETCH(bool, fails);
    QFETCH(QString, message);
    if (fails)
        processes.failing << path;
    // An empty path still needs a name for the message, so "Alpha" is used. Otherwise the name is
    // the last path part: for example, .../modules/DMAlarm gives DMAlarm, which the missing row
    // expects at the start of its text.
    const QString name = path.isEmpty() ? QStringLiteral("Alpha") : path.section('/', -1);
    QCOMPARE(MenuCommands::startProgram(nullptr, path, name), !fails);
    // Failing and empty paths are still handed to the process recorder once. The recorded lines
    // always equal exactly the one path, which is an empty line for the empty path.
    QCOMPARE(processes.lines(), QStringList{path});
    if (message.isEmpty()) {
        QVERIFY(messages.shown.isEmpty());
    } else {
        QCOMPARE(messages.shown.size(), 1);
        QVERIFY2(messages.lines()[0].contains(message), qPrintable(messages.lines()[0]));
    }
}

// Each row gives a desktop name and the program names the resolver reports as installed. The
// expected string is the chosen program and its arguments joined by spaces. For example, KDE with
// kcmshell5 and kcmshell6 installed expects kcmshell6 kcm_clock, while an unknown desktop takes
// the first tool found.
void TestMenu::dateTimeTool_data() {
    QTest::addColumn<QString>("desktop");
    QTest::addColumn<QStringList>("installed");
    QTest::addColumn<QString>("expected"); // program and arguments, empty: none
    QTest::newRow("nothing installed") << "GNOME" << QStringList() << "";
    QTest::newRow("GNOME") << "ubuntu:GNOME" << QStringList{"gnome-control-center", "kcmshell5"}
                           << "/usr/bin/gnome-control-center datetime";
    QTest::newRow("KDE prefers its own")
        << "KDE" << QStringList{"gnome-control-center", "kcmshell5"} << "/usr/bin/kcmshell5 clock";
    QTest::newRow("Plasma 6 before 5")
        << "KDE" << QStringList{"kcmshell5", "kcmshell6"} << "/usr/bin/kcmshell6 kcm_clock";
    QTest::newRow("XFCE, letter case")
        << "xfce" << QStringList{"gnome-control-center", "time-admin"} << "/usr/bin/time-admin";
    QTest::newRow("unknown desktop: first found")
        << "openbox" << QStringList{"kcmshell5", "time-admin"} << "/usr/bin/kcmshell5 clock";
    QTest::newRow("no desktop named")
        << "" << QStringList{"xfce4-datetime-settings"} << "/usr/bin/xfce4-datetime-settings";
}

void TestMenu::dateTimeTool() {
    QFETCH(QString, desktop);
    QFETCH(QStringList, installed);
    QFETCH(QString, expected);
    // The resolver replaces the PATH search: it answers /usr/bin/<name> only for listed names and
    // an empty string otherwise, which the lookup treats as not found.
    const MenuCommands::Tool tool =
        MenuCommands::findDateTimeTool(desktop, [&installed](const QString& p) {
            return installed.contains(p) ? "/usr/bin/" + p : QString();
        });
    // Joining and then trimming turns a Tool with no program and no arguments into an empty
    // string, which matches the "nothing installed" row.
    QCOMPARE((QStringList{tool.program} + tool.arguments).join(' ').trimmed(), expected);
}

// The real lookup searches PATH: an empty one finds nothing and says so; a
// tool placed on it is started with its arguments.
void TestMenu::setTimeUsesPathOrSaysNone() {
    // PATH and the desktop variable are kept so they can be restored at the end, since the process
    // environment outlives this test.
    const QByteArray oldPath = qgetenv("PATH");
    const QByteArray oldDesktop = qgetenv("XDG_CURRENT_DESKTOP");
    QTemporaryDir bin;
    // PATH now holds only the new, empty temporary folder, so the first call can find no tool at
    // all.
    qputenv("PATH", QFile::encodeName(bin.path()));
    qputenv("XDG_CURRENT_DESKTOP", "KDE");

    QVERIFY(!MenuCommands::openDateTimeSettings(nullptr));
    QVERIFY(processes.started.isEmpty());
    QCOMPARE(messages.shown.size(), 1);
    QVERIFY(messages.lines()[0].startsWith("Set Time: No date and time settings"));

    QFile tool(bin.path() + "/kcmshell6");
    QVERIFY(tool.open(QIODevice::WriteOnly));
    tool.write("#!/bin/sh\n");
    tool.close();
    // Only kcmshell6 exists and the desktop is KDE, so the expected start is that file with
    // kcm_clock, as in the dateTimeTool table. The owner-execute bit makes it count as a program.
    tool.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QVERIFY(MenuCommands::openDateTimeSettings(nullptr));
    QCOMPARE(processes.lines(), QStringList{bin.path() + "/kcmshell6 kcm_clock"});

    qputenv("PATH", oldPath);
    qputenv("XDG_CURRENT_DESKTOP", oldDesktop);
}

// At start the Modules submenu shows only Load; Unload, its separator and the single placeholder
// entry with empty text are hidden.
void TestMenu::menuTreeAtStart() {
    QCOMPARE(menu->mnuPopup->objectName(), QStringLiteral("mnuPopup"));
    QCOMPARE(menu->mnuPopup->title(), QStringLiteral("popup"));
    QCOMPARE(menu->isVisible(), false);
    const QStringList expected{
        "mnuAlarm|Alarm...|",
        "mnuSettings|Settings...|",
        "mnuSetTime|Set Time...|",
        "mnuOnTop|Always on top|c",
        "mnuBar2|-|",
        "mnuModuleList|Modules|",
        "  mnuModuleLoad|Load...|",
        "  mnuModuleUnload|Unload...|h",
        "  mnuBar3|-|h",
        "  mnuModule||h",
        "mnuSkin|Skin|",
        "  mnuSkinLoad|Load...|",
        "  mnuSkinAbout|About...|",
        "mnuImport|Import|",
        "  mnuImportPX|Pendrix Skin...|",
        "  mnuImportOLVO|Olvo Skin...|",
        "mnuBar1|-|",
        "mnuAbout|About...|",
        "mnuMin|Minimize|",
        "mnuQuit|Quit|",
    };
    QCOMPARE(tree(menu->mnuPopup), expected);
    // Tests and the other Parts find the items by name.
    QCOMPARE(menu->findChild<QMenu*>("mnuModuleList"), menu->mnuModuleList);
    // The module items never drop below one action: with no modules it is the hidden placeholder.
    QCOMPARE(menu->mnuModule.size(), 1);
}

void TestMenu::companionsStartFromModulesFolder() {
    // Companion programs are taken from a modules folder beside the executable; each trigger
    // starts one program, in trigger order.
    const QString dir = QCoreApplication::applicationDirPath() + "/modules/";
    menu->mnuAlarm->trigger();
    menu->mnuSettings->trigger();
    menu->mnuSettings->trigger(); // a second copy is not prevented
    menu->mnuAbout->trigger();
    QCOMPARE(processes.lines(), (QStringList{dir + "DMAlarm", dir + "DMSettings",
                                             dir + "DMSettings", dir + "DMAbout"}));
    QVERIFY(messages.shown.isEmpty());
    // Marking DMAbout as failing makes its next trigger report the failure in exactly one box.
    processes.failing << dir + "DMAbout";
    menu->mnuAbout->trigger();
    QCOMPARE(messages.shown.size(), 1);
    QVERIFY(messages.lines()[0].contains("DMAbout cannot be started"));
}

// Two triggers must bring back all three together: the state flag, the check mark and the
// stays-on-top window flag.
void TestMenu::onTopTwiceIsAsBefore() {
    QVERIFY(!clock->state().OnTop);
    menu->mnuOnTop->trigger();
    QVERIFY(clock->state().OnTop);
    QVERIFY(menu->mnuOnTop->isChecked());
    QVERIFY(clock->windowFlags() & Qt::WindowStaysOnTopHint);
    menu->mnuOnTop->trigger();
    QVERIFY(!clock->state().OnTop);
    QVERIFY(!menu->mnuOnTop->isChecked());
    QVERIFY(!(clock->windowFlags() & Qt::WindowStaysOnTopHint));
    // Not stored until the clock closes.
    QCOMPARE(Core::Store::get("Settings", "OnTop", "absent"), QStringLiteral("absent"));
}

// The window is shown first because the test compares visibility. Minimize hides it and renames
// the item to Restore, and the second trigger reverses both.
void TestMenu::minimizeRestoreFlips() {
    clock->show();
    menu->mnuMin->trigger();
    QVERIFY(!clock->isVisible());
    QCOMPARE(menu->mnuMin->text(), QStringLiteral("Restore"));
    menu->mnuMin->trigger();
    QVERIFY(clock->isVisible());
    QCOMPARE(menu->mnuMin->text(), QStringLiteral("Minimize"));
}

void TestMenu::skinCommands() {
    menu->mnuSkinLoad->trigger();
    // No valid skin is stored here, so there is no type to keep: "dm" is
    // stored for the browser's choice (a stored skin keeps its type).
    QCOMPARE(Core::Store::get("Skin", "Type", "?"), QStringLiteral("dm"));
    // Load for the own format starts DMSkinLoad from the modules folder rather than asking with a
    // file dialog.
    QCOMPARE(processes.lines(),
             QStringList{QCoreApplication::applicationDirPath() + "/modules/DMSkinLoad"});
    menu->mnuSkinAbout->trigger();
    QCOMPARE(messages.shown.size(), 1);
    QVERIFY(messages.lines()[0].startsWith("About Skin: "));
}

void TestMenu::loadAddsModules() {
    // Cancelled: nothing changes.
    menu->mnuModuleLoad->trigger();
    // The cancelled load asked once, with an empty title, the modules folder and a match-all
    // filter, and single selection only. The placeholder stays hidden.
    QCOMPARE(dialog.asked.size(), 1);
    const FakeFileDialog::Asked& asked = dialog.asked[0];
    QCOMPARE((QStringList{asked.title, asked.directory, asked.filter}),
             (QStringList{"", QCoreApplication::applicationDirPath() + "/modules", "Modules (*)"}));
    QVERIFY(!asked.multiselect);
    QVERIFY(!menu->mnuModule[0]->isVisible());

    // Two programs (the command takes only files there are to run).
    const QString tools = testEnv.root() + "/tools";
    QDir().mkpath(tools);
    for (const char* name : {"clock.exe", "xterm"}) {
        QFile program(tools + "/" + name);
        QVERIFY(program.open(QIODevice::WriteOnly));
        program.setPermissions(program.permissions() | QFile::ExeOwner);
    }
    // Answers are queued in order, one for each later trigger: clock.exe, then xterm, then the
    // folder itself.
    for (const QString& answer : {tools + "/clock.exe", tools + "/xterm", tools})
        dialog.answer(answer);
    menu->mnuModuleLoad->trigger();
    const QStringList one{"  mnuModuleLoad|Load...|", "  mnuModuleUnload|Unload...|",
                          "  mnuBar3|-|", "  mnuModule|clock|"};
    // Rows 6 to 9 are the Modules submenu's children. After one load, Unload and the separator
    // show and the placeholder becomes the entry, with its caption losing .exe.
    QCOMPARE(tree(menu->mnuPopup).mid(6, 4), one);
    QCOMPARE(menu->mnuModule[0]->data().toString(), tools + "/clock.exe");
    menu->mnuModuleLoad->trigger();
    QCOMPARE(menu->mnuModule.size(), 2);
    // The second module is appended right after the first, so Skin moves down to row 11.
    QCOMPARE(tree(menu->mnuPopup).at(10), QStringLiteral("  mnuModule|xterm|"));
    QCOMPARE(tree(menu->mnuPopup).at(11), QStringLiteral("mnuSkin|Skin|"));
    // A folder is no module.
    menu->mnuModuleLoad->trigger();
    QCOMPARE(menu->mnuModule.size(), 2);
}

void TestMenu::unloadWindowRemovesFromMenu() {
    // The list is filled directly, and syncModules then builds the menu items from it.
    for (const char* p : {"/p/A", "/p/B", "/p/C"})
        menu->modules().add(p);
    menu->syncModules();
    // The window is modal: work it from inside, then let it close.
    QTimer::singleShot(0, [] {
        auto* form = qobject_cast<frmModule*>(QApplication::activeModalWidget());
        QVERIFY(form);
        QCOMPARE(form->lstModules->count(), 3);
        // Row 1 is B, so A and C remain, and C keeps its path /p/C.
        form->lstModules->setCurrentRow(1);
        form->cmdUnload->click();
        form->cmdClose->click();
    });
    menu->mnuModuleUnload->trigger();
    QCOMPARE(menu->mnuModule.size(), 2);
    QCOMPARE(menu->mnuModule[0]->text(), QStringLiteral("A"));
    QCOMPARE(menu->mnuModule[1]->text(), QStringLiteral("C"));
    QCOMPARE(menu->mnuModule[1]->data().toString(), QStringLiteral("/p/C"));

    // Removing all closes the window and hides Unload and the separator.
    QTimer::singleShot(0, [] {
        auto* form = qobject_cast<frmModule*>(QApplication::activeModalWidget());
        QVERIFY(form);
        // Row 0 is A. The second click removes the entry still selected after the first removal,
        // and emptying the list closes the window without Close being clicked.
        form->lstModules->setCurrentRow(0);
        form->cmdUnload->click();
        form->cmdUnload->click();
    });
    menu->mnuModuleUnload->trigger();
    QCOMPARE(menu->mnuModule.size(), 1);
    QVERIFY(!menu->mnuModule[0]->isVisible());
    QVERIFY(!menu->mnuModuleUnload->isVisible());
    QVERIFY(!menu->mnuBar3->isVisible());
    // unload stores the list. An empty list still writes empty Name0 and Exe0 as its end pair, and
    // the "?" default shows that these keys exist.
    menu->unload();
    QCOMPARE(Core::Store::get("Modules", "Name0", "?"), QString());
    QCOMPARE(Core::Store::get("Modules", "Exe0", "?"), QString());
}

void TestMenu::moduleItemStartsItsProgram() {
    menu->modules().add("/usr/bin/xterm");
    menu->modules().add("/opt/gone");
    menu->syncModules();
    // Only the second path fails, and its single box names both the caption and the full path.
    processes.failing << "/opt/gone";
    menu->mnuModule[0]->trigger();
    menu->mnuModule[1]->trigger();
    QCOMPARE(processes.lines(), (QStringList{"/usr/bin/xterm", "/opt/gone"}));
    QCOMPARE(messages.shown.size(), 1);
    QVERIFY(messages.lines()[0].contains("gone cannot be started"));
    QVERIFY(messages.lines()[0].contains("/opt/gone"));
}

// The form restores the list when it loads; the first load happens when the
// clock reads its settings.
void TestMenu::restoredModulesShowAtLoad() {
    // The first clock is deleted before the store is written, so the new clock starts from the
    // stored Name0/Exe0 pair.
    delete clock;
    Core::Store::save("Modules", "Name0", "Alpha");
    Core::Store::save("Modules", "Exe0", "/opt/alpha");
    clock = new frmMain;
    // menu is fetched again after loadSettings, because the old pointer belonged to the deleted
    // clock.
    clock->loadSettings(false);
    menu = clock->menu();
    QCOMPARE(menu->mnuModule.size(), 1);
    QVERIFY(menu->mnuModule[0]->isVisible());
    QCOMPARE(menu->mnuModule[0]->text(), QStringLiteral("Alpha"));
    QVERIFY(menu->mnuModuleUnload->isVisible());
}

void TestMenu::unstorableListIsReported() {
    menu->modules().add("/usr/bin/xterm");
    // A file where the store's folder should be: nothing can be saved.
    const QString folder = testEnv.configDir() + "/Dialmere";
    // The store's folder is removed and an empty file takes its name, so the store cannot create
    // its folder.
    QDir(folder).removeRecursively();
    {
        QFile blocker(folder);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    }
    // Said by the clock's end (which never waits for a person), not here.
    QVERIFY(!menu->unload());
    // With the blocking file gone the second unload succeeds. Neither call has shown a box.
    QFile::remove(folder);
    QVERIFY(messages.shown.isEmpty());
    QVERIFY(menu->unload()); // once only
}

QTEST_MAIN(TestMenu)
#include "tst_menu.moc"
