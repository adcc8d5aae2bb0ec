// The user's module list: restoring from and storing to the store, adding,
// removing, the captions, and the "Modules" removal window.
#include "clock/frmmodule.h"
#include "clock/modulelist.h"
#include "core/keys.h"
#include "core/store.h"
#include "tests/support/layoutcheck.h"
#include "tests/support/testenv.h"

#include <QtTest>

#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSignalSpy>

using namespace Dialmere;

using namespace Dialmere::Clock;

// Shared by all tests; each init clears the store, so every test starts with no Modules keys.
static TestEnv testEnv;

namespace {

// The section name comes from the keys table, so these helpers read and write where ModuleList
// does.
const QString modules = QString::fromLatin1(Core::Keys::Section::Modules);

// "key=value;key=value" into the Modules section.
void storeModules(const QString& pairs) {
    // SkipEmptyParts lets an empty pairs string store nothing. Splitting at the first '=' means
    // "Name1=" stores an empty value instead of skipping the key.
    for (const QString& pair : pairs.split(';', Qt::SkipEmptyParts)) {
        const qsizetype eq = pair.indexOf('=');
        QVERIFY(Core::Store::save(modules, pair.left(eq), pair.mid(eq + 1)));
    }
}

QString stored(const QString& key) {
    // A default that no real value uses lets a test tell an absent key from one stored empty.
    return Core::Store::get(modules, key, QStringLiteral("<absent>"));
}

// The shown entries as "caption=path" joined by "|".
QString shown(const ModuleList& list) {
    QStringList out;
    // Only the count() visible entries are listed, not elements(), which can still hold an emptied
    // element 0.
    for (int i = 0; i < list.count(); ++i)
        out << list.entry(i).caption + '=' + list.entry(i).path;
    return out.join('|');
}

ModuleList listOf(const QStringList& paths) {
    // Adds in order, so {"/p/A", "/p/B"} gives captions A and B at rows 0 and 1.
    ModuleList list;
    for (const QString& p : paths)
        list.add(p);
    return list;
}

} // namespace

class TestModules : public QObject {
    Q_OBJECT

private slots:
    void init() { testEnv.clearStore(); }

    void restore_data();
    void restore();
    void storeWritesEntriesAndEndPair_data();
    void storeWritesEntriesAndEndPair();
    void killedWhileStoringLeavesOldOrNewList();
    void addReusesElementZeroWhileEmpty();
    void remove_data();
    void remove();
    void removeTheOnlyEntryThenRestart();
    void caption_data();
    void caption();

    void windowShowsCaptionsAndControls();
    void windowRemovesSelectedRow();
    void windowRemovingTheLastEntryCloses();
};

// Restoring reads Name0, Name1 and so on, and stops at the first empty or absent name. Anything
// past that point is ignored.
void TestModules::restore_data() {
    QTest::addColumn<QString>("store");
    QTest::addColumn<QString>("entries");
    QTest::newRow("empty store") << ""
                                 << "";
    // Name1 is stored but empty, so it acts as the end pair after the single entry.
    QTest::newRow("one entry, Name1 empty") << "Name0=Alpha;Exe0=/opt/alpha;Name1=;Exe1="
                                            << "Alpha=/opt/alpha";
    // An empty Name0 ends the list at once, even though a later name is set.
    QTest::newRow("Name0 empty, Name1 set") << "Name0=;Exe0=/x;Name1=Beta;Exe1=/b"
                                            << "";
    QTest::newRow("Exe absent") << "Name0=Alpha"
                                << "Alpha=";
    QTest::newRow("three, then end pair, then leftovers")
        << "Name0=A;Exe0=/a;Name1=B;Exe1=/b;Name2=C;Exe2=/c;Name3=;Exe3=;Name4=D;Exe4=/d"
        << "A=/a|B=/b|C=/c";
    // Name1 is absent, so C at index 2 is never reached.
    QTest::newRow("list ends at an absent name") << "Name0=A;Exe0=/a;Name2=C;Exe2=/c"
                                                 << "A=/a";
    // A single space is not empty, so it counts as a caption.
    QTest::newRow("blanks are a name") << "Name0= ;Exe0=/s"
                                       << " =/s";
}

void TestModules::restore() {
    QFETCH(QString, store);
    QFETCH(QString, entries);
    storeModules(store);
    ModuleList list;
    list.restore();
    QCOMPARE(shown(list), entries);
    QCOMPARE(list.holdsEntries(), !entries.isEmpty());
    // elements() never drops below one, so an empty store gives count 0 and one element.
    QCOMPARE(list.elements().size(), qMax(1, list.count()));
}

// Each row overwrites a five-entry list stored first, which shows what store() replaces and what
// it leaves alone.
void TestModules::storeWritesEntriesAndEndPair_data() {
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<int>("removeRow"); // -1: none
    QTest::addColumn<QStringList>("names");
    QTest::newRow("empty list") << QStringList() << -1 << QStringList();
    QTest::newRow("three") << QStringList{"/a/A", "/b/B", "/c/C"} << -1
                           << QStringList{"A", "B", "C"};
    QTest::newRow("B removed from A, B, C")
        << QStringList{"/a/A", "/b/B", "/c/C"} << 1 << QStringList{"A", "C"};
    QTest::newRow("only entry removed") << QStringList{"/a/A"} << 0 << QStringList();
}

void TestModules::storeWritesEntriesAndEndPair() {
    QFETCH(QStringList, paths);
    QFETCH(int, removeRow);
    QFETCH(QStringList, names);
    // A longer list from an earlier run stays beyond the end pair.
    storeModules("Name0=o0;Exe0=/o0;Name1=o1;Exe1=/o1;Name2=o2;Exe2=/o2;Name3=o3;Exe3=/o3;"
                 "Name4=o4;Exe4=/o4");
    // The paths follow the pattern /x/X, where x is the lower-case name. This lets the expected
    // Exe values be rebuilt from the names below.
    ModuleList list = listOf(paths);
    if (removeRow >= 0)
        QVERIFY(list.remove(removeRow));
    QVERIFY(list.store());

    // For n entries, the pair at index n is written empty as the end marker. For example, with A
    // and C kept, Name2 and Exe2 are empty while Name4 from the old list survives.
    const int n = int(names.size());
    for (int i = 0; i < n; ++i) {
        QCOMPARE(stored(Core::Keys::Modules::nameKey(i)), names[i]);
        QCOMPARE(stored(Core::Keys::Modules::exeKey(i)), '/' + names[i].toLower() + '/' + names[i]);
    }
    QCOMPARE(stored(Core::Keys::Modules::nameKey(n)), QString());
    QCOMPARE(stored(Core::Keys::Modules::exeKey(n)), QString());
    // Name4 survives because store() writes only up to the end pair. Reading stops there, so the
    // leftover is harmless.
    QCOMPARE(stored(QStringLiteral("Name4")), QStringLiteral("o4"));

    // Reading back gives exactly n entries, which shows the leftover o3 and o4 entries are never
    // picked up.
    ModuleList again;
    again.restore();
    QCOMPARE(again.count(), n);
}

// While the list holds no entries, the first add reuses element 0 and returns 0; later adds append
// at count().
void TestModules::addReusesElementZeroWhileEmpty() {
    ModuleList list;
    QVERIFY(!list.holdsEntries());
    QCOMPARE(list.add("/opt/tools/clock.exe"), 0);
    QVERIFY(list.holdsEntries());
    QCOMPARE(shown(list), QStringLiteral("clock=/opt/tools/clock.exe"));
    QCOMPARE(list.add("/usr/bin/xterm"), 1);
    QCOMPARE(list.add("/usr/bin/xterm"), 2); // duplicates are allowed
    QCOMPARE(list.count(), 3);
}

// Rows -1 and 3 fall outside the three entries. For them remove returns false and changes nothing.
void TestModules::remove_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("left");
    QTest::addColumn<bool>("removed");
    QTest::newRow("first") << 0 << "B|C" << true;
    QTest::newRow("middle") << 1 << "A|C" << true;
    QTest::newRow("last") << 2 << "A|B" << true;
    QTest::newRow("no row selected") << -1 << "A|B|C" << false;
    QTest::newRow("beyond the list") << 3 << "A|B|C" << false;
}

void TestModules::remove() {
    QFETCH(int, row);
    QFETCH(QString, left);
    QFETCH(bool, removed);
    ModuleList list = listOf({"/p/A", "/p/B", "/p/C"});
    QCOMPARE(list.remove(row), removed);
    QStringList captions;
    for (int i = 0; i < list.count(); ++i) {
        captions << list.entry(i).caption;
        QCOMPARE(list.entry(i).path, "/p/" + list.entry(i).caption);
    }
    QCOMPARE(captions.join('|'), left);
    // After removing from a longer list, elements() shrinks with count(); only an emptied list
    // keeps a spare element.
    QCOMPARE(list.elements().size(), list.count());
}

void TestModules::removeTheOnlyEntryThenRestart() {
    ModuleList list = listOf({"/p/Only"});
    QVERIFY(list.remove(0));
    QVERIFY(!list.holdsEntries());
    QCOMPARE(list.count(), 0);
    // Element 0 keeps what it had, but it is neither shown nor stored.
    QCOMPARE(list.elements().size(), 1);
    // The emptied element 0 still holds its old caption "Only", while count() reports 0.
    QCOMPARE(list.elements()[0].caption, QStringLiteral("Only"));
    // A second remove of row 0 fails, because no entry is counted any more.
    QVERIFY(!list.remove(0));
    QVERIFY(list.store());
    QCOMPARE(stored("Name0"), QString());
    QCOMPARE(stored("Exe0"), QString());
    ModuleList next;
    next.restore();
    QCOMPARE(next.count(), 0);

    // Adding again reuses element 0 and shows only the new entry.
    QCOMPARE(list.add("/p/New"), 0);
    QCOMPARE(shown(list), QStringLiteral("New=/p/New"));
}

// A trailing ".exe" in any letter case is cut only when something comes before it. "/opt/.exe"
// keeps its whole name, and "a.exe.bak", "a.ex" and "run.sh" keep their suffixes.
void TestModules::caption_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("caption");
    QTest::newRow("no suffix on Linux") << "/usr/bin/xterm"
                                        << "xterm";
    QTest::newRow(".exe loses it") << "/opt/tools/clock.exe"
                                   << "clock";
    QTest::newRow("any letter case") << "/opt/CLOCK.EXE"
                                     << "CLOCK";
    QTest::newRow("other suffix stays") << "/opt/run.sh"
                                        << "run.sh";
    QTest::newRow("four characters, no .exe") << "/opt/a.ex"
                                              << "a.ex";
    QTest::newRow("only the suffix") << "/opt/.exe"
                                     << ".exe";
    QTest::newRow("dots in folder") << "/opt/my.tools/tool"
                                    << "tool";
    QTest::newRow("exe inside the name") << "/opt/a.exe.bak"
                                         << "a.exe.bak";
    QTest::newRow("relative") << "clock.exe"
                              << "clock";
    QTest::newRow("spaces kept") << "/opt/My Tool"
                                 << "My Tool";
}

void TestModules::caption() {
    QFETCH(QString, path);
    QFETCH(QString, caption);
    QCOMPARE(ModuleList::captionFor(path), caption);
}

void TestModules::windowShowsCaptionsAndControls() {
    ModuleList list = listOf({"/p/A", "/p/B", "/p/C"});
    frmModule form(list);
    QCOMPARE(form.windowTitle(), QStringLiteral("Modules"));
    QCOMPARE(form.findChild<QListWidget*>("lstModules"), form.lstModules);
    QCOMPARE(form.findChild<QPushButton*>("cmdUnload")->text(), QStringLiteral("&Unload"));
    QCOMPARE(form.findChild<QPushButton*>("cmdClose")->text(), QStringLiteral("C&lose"));
    QCOMPARE(form.lstModules->count(), 3);
    QCOMPARE(form.lstModules->item(1)->text(), QStringLiteral("B"));
    // Inside the window, nothing covering anything else, every caption whole.
    const QStringList faults = LayoutCheck::faults(&form);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join("; ")));
    // A tool window without minimize or maximize buttons.
    QVERIFY(form.windowFlags() & Qt::Tool);
    QVERIFY(!(form.windowFlags() & Qt::WindowMinMaxButtonsHint));
}

void TestModules::windowRemovesSelectedRow() {
    ModuleList list = listOf({"/p/A", "/p/B", "/p/C"});
    frmModule form(list);
    // listChanged is counted so the test can show that Unload with no selection emits nothing.
    QSignalSpy changed(&form, &frmModule::listChanged);
    form.show();
    // The window must be exposed before the mouse events below can reach its list viewport.
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    // Nothing selected: Unload does nothing and the window stays open.
    form.cmdUnload->click();
    QCOMPARE(form.lstModules->count(), 3);
    QCOMPARE(changed.size(), 0);

    form.lstModules->setCurrentRow(1);
    form.cmdUnload->click();
    QCOMPARE(form.lstModules->count(), 2);
    QCOMPARE(form.lstModules->item(0)->text(), QStringLiteral("A"));
    QCOMPARE(form.lstModules->item(1)->text(), QStringLiteral("C"));
    QCOMPARE(shown(list), QStringLiteral("A=/p/A|C=/p/C"));
    QCOMPARE(changed.size(), 1);
    QVERIFY(form.isVisible());

    // A double-click on a row removes it in the same way.
    QListWidgetItem* first = form.lstModules->item(0);
    const QRect r = form.lstModules->visualItemRect(first);
    // A single click selects row 0 (A) first, so the double-click removes that row and leaves only
    // C.
    QTest::mouseClick(form.lstModules->viewport(), Qt::LeftButton, {}, r.center());
    QTest::mouseDClick(form.lstModules->viewport(), Qt::LeftButton, {}, r.center());
    QCOMPARE(shown(list), QStringLiteral("C=/p/C"));
    QCOMPARE(form.lstModules->count(), 1);
    QVERIFY(form.isVisible());
}

void TestModules::windowRemovingTheLastEntryCloses() {
    ModuleList list = listOf({"/p/A"});
    frmModule form(list);
    form.show();
    form.lstModules->setCurrentRow(0);
    form.cmdUnload->click();
    // Removing the last entry closes the window as accepted and leaves the list with no entries.
    QVERIFY(!form.isVisible());
    QVERIFY(!list.holdsEntries());
    QCOMPARE(form.result(), int(QDialog::Accepted));

    // Close shuts the window without changing the list.
    ModuleList two = listOf({"/p/A", "/p/B"});
    frmModule other(two);
    other.show();
    other.lstModules->setCurrentRow(0);
    // Close shuts the window even with a row selected, and both entries stay.
    other.cmdClose->click();
    QVERIFY(!other.isVisible());
    QCOMPARE(two.count(), 2);
}

// A clock killed while it stores its list (40 modules, one removed) leaves
// the old list or the new one, never a mix with an entry twice.
void TestModules::killedWhileStoringLeavesOldOrNewList() {
    QStringList a;
    // Forty names, tool00 to tool39, are zero-padded to two digits so each one is distinct and
    // exact.
    for (int i = 0; i < 40; ++i)
        a << QStringLiteral("tool%1").arg(i, 2, 10, QLatin1Char('0'));
    // b is a without tool17, the one-removed list the helper stores against a.
    QStringList b = a;
    b.removeAt(17);
    const auto expected = [](const QStringList& names) {
        QStringList out;
        for (const QString& n : names)
            out << n + "=/opt/modules/" + n;
        return out.join('|');
    };

    for (int round = 0; round < 12; ++round) {
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The helper program aux_modules, started with "cycle", is killed at a random moment in
        // each of twelve rounds.
        p.start(QCoreApplication::applicationDirPath() + "/aux_modules", {"cycle"});
        // Waiting for its first output before sleeping makes sure the kill lands after the helper
        // has started.
        QVERIFY(p.waitForReadyRead(10000));
        // bounded(230) gives 0 to 229, so the kill falls 20 to 249 ms after that output.
        QTest::qSleep(20 + QRandomGenerator::global()->bounded(230));
        p.kill();
        QVERIFY(p.waitForFinished(10000));
        QCOMPARE(p.exitStatus(), QProcess::CrashExit); // killed while storing

        ModuleList left;
        left.restore();
        const QString got = shown(left);
        // Any mix, such as a list of another length or an entry listed twice, matches neither
        // string and fails with the round and the text that was read.
        QVERIFY2(got == expected(a) || got == expected(b),
                 qPrintable(QStringLiteral("round %1: %2").arg(round).arg(got)));
    }
}

QTEST_MAIN(TestModules)
#include "tst_modules.moc"
