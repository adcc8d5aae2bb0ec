// The open-file dialog wrapper: the filter record and its Qt form, and the
// result texts its callers take apart, against a fake dialog; and what Qt's
// own dialog lists and takes when it asks for a program.
#include "tests/support/clockfakes.h"
#include "tests/support/testenv.h"

#include <QAbstractItemView>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QtTest>

using namespace Dialmere;

using namespace Dialmere::Clock;

static TestEnv testEnv;

namespace {
const QChar NUL(0);
} // namespace

class TestFileDialog : public QObject {
    Q_OBJECT
private slots:
    void init() { fake.clear(); }

    void filterRecord_data();
    void filterRecord();
    void result_data();
    void result();
    void propertiesReachTheDialog();
    void realDialogLists_data();
    void realDialogLists();
    void realDialogListsSystemPrograms();
    void realDialogTakesOnlyPrograms_data();
    void realDialogTakesOnlyPrograms();
    void onlyProgramsComeBack_data();
    void onlyProgramsComeBack();

private:
    static QString programFolder();
    static QString runRealDialog(const QString& folder, bool executablesOnly,
                                 const std::function<void(QFileDialog*)>& step);
    FakeFileDialog fake;
};

void TestFileDialog::filterRecord_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("handedOver"); // the stored record and the final NUL
    QTest::addColumn<QString>("qt");
    QTest::newRow("modules") << "Modules (*.exe)|*.exe"
                             << QString("Modules (*.exe)") + NUL + "*.exe" + NUL + NUL
                             << "Modules (*.exe)";
    QTest::newRow("skins") << "Skins|*.ini" << QString("Skins") + NUL + "*.ini" + NUL + NUL
                           << "Skins (*.ini)";
    QTest::newRow("empty") << "" << QString(NUL) + NUL << "";
    QTest::newRow("two pairs, pattern list")
        << "Pictures|*.png;*.bmp|All|*"
        << QString("Pictures") + NUL + "*.png;*.bmp" + NUL + "All" + NUL + "*" + NUL + NUL
        << "Pictures (*.png *.bmp);;All (*)";
}

void TestFileDialog::filterRecord() {
    QFETCH(QString, filter);
    QFETCH(QString, handedOver);
    QFETCH(QString, qt);
    FileCommonDialog dlg;
    dlg.setFilter(filter);
    QCOMPARE(dlg.filterRecord() + NUL, handedOver);
    QCOMPARE(FileCommonDialog::qtFilter(filter), qt);
}

void TestFileDialog::result_data() {
    QTest::addColumn<QStringList>("chosen");
    QTest::addColumn<bool>("multi");
    QTest::addColumn<QString>("path"); // the text before the first NUL; empty: cancelled
    QTest::addColumn<int>("length");
    QTest::newRow("cancelled") << QStringList{} << false << "" << 1;
    QTest::newRow("a path") << QStringList{"/opt/tools/clock"} << false << "/opt/tools/clock"
                            << 260;
    QTest::newRow("multi-select, one file")
        << QStringList{"/opt/tools/clock"} << true << "/opt/tools/clock" << 260;
    const QString longPath = "/" + QString(400, 'a') + "/skin.ini";
    QTest::newRow("longer than the classic buffer")
        << QStringList{longPath} << false << longPath << int(longPath.size()) + 2;
}

void TestFileDialog::result() {
    QFETCH(QStringList, chosen);
    QFETCH(bool, multi);
    QFETCH(QString, path);
    QFETCH(int, length);
    fake.answers = {chosen};
    FileCommonDialog dlg;
    const QString r = dlg.GetFileOpenName(multi);
    QCOMPARE(r.size(), length);
    QCOMPARE(r.left(r.indexOf(NUL)), path);
    QVERIFY(r.endsWith(NUL));
    QCOMPARE(dlg.flags(), multi ? 0x80204u : 0x80004u);
    QCOMPARE(fake.asked.last().multiselect, multi);
    // What the module command does: drop the last character; empty means cancel.
    const QString kept = r.left(r.size() - 1);
    QCOMPARE(kept.isEmpty(), path.isEmpty());
    if (!path.isEmpty() && path.size() < 258)
        QCOMPARE(r.mid(path.size() + 1, r.size() - path.size() - 2).trimmed(), QString());
}

void TestFileDialog::propertiesReachTheDialog() {
    FileCommonDialog dlg;
    dlg.setFilter("Skins|*.ini");
    dlg.setInitialDirectory("/usr/share/dialmere/skins");
    dlg.setWindowTitle("Load Skin");
    QCOMPARE(dlg.InitialDirectory(), QString("/usr/share/dialmere/skins"));
    QCOMPARE(dlg.WindowTitle(), QString("Load Skin"));
    dlg.GetFileOpenName(false);
    QCOMPARE(fake.asked.size(), 1);
    QCOMPARE(fake.asked[0].title, QString("Load Skin"));
    QCOMPARE(fake.asked[0].directory, QString("/usr/share/dialmere/skins"));
    QCOMPARE(fake.asked[0].filter, QString("Skins (*.ini)"));
    QVERIFY(!fake.asked[0].executablesOnly);
}

// A folder with one program, one plain file and one subfolder.
QString TestFileDialog::programFolder() {
    const QString dir = testEnv.root() + "/programs";
    QDir().mkpath(dir + "/tools");
    for (const char* name : {"clockhelper", "notes.txt"}) {
        QFile f(dir + "/" + name);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write("#!/bin/sh\n");
    }
    QFile::setPermissions(dir + "/clockhelper", QFile::ReadOwner | QFile::WriteOwner |
                                                    QFile::ExeOwner | QFile::ReadGroup |
                                                    QFile::ExeGroup);
    QFile::setPermissions(dir + "/notes.txt", QFile::ReadOwner | QFile::WriteOwner);
    return dir;
}

// Runs `step` on Qt's own dialog once it is up, then cancels it if it is still
// open. Returns the wrapper's result.
QString TestFileDialog::runRealDialog(const QString& folder, bool executablesOnly,
                                      const std::function<void(QFileDialog*)>& step) {
    const App::Seams::Scoped<FileDialogBackend> qtDialog(App::Seams::real<FileDialogBackend>());
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            qWarning("no file dialog came");
            return;
        }
        step(dialog);
        if (dialog->isVisible())
            dialog->reject();
    });
    FileCommonDialog dialog;
    dialog.setFilter(QStringLiteral("Modules|*"));
    dialog.setInitialDirectory(folder);
    dialog.setExecutablesOnly(executablesOnly);
    return dialog.GetFileOpenName(false);
}

// The names the dialog's list shows for the folder it is in, once its file
// model has read the folder (or a few seconds have gone by).
static QStringList listedNames(QFileDialog* dialog, const QString& waitFor) {
    auto* view = dialog->findChild<QAbstractItemView*>("listView");
    if (!view)
        return {"<no list view>"};
    QStringList names;
    QDeadlineTimer deadline(5000);
    do {
        QTest::qWait(50);
        names.clear();
        const QModelIndex root = view->rootIndex();
        for (int row = 0; row < view->model()->rowCount(root); ++row)
            names << view->model()->index(row, 0, root).data().toString();
    } while (!names.contains(waitFor) && !deadline.hasExpired());
    names.sort();
    return names;
}

// Qt's own dialog: for programs it lists the folders and the files the user
// may run; for other files it lists everything that matches.
void TestFileDialog::realDialogLists_data() {
    QTest::addColumn<bool>("executablesOnly");
    QTest::addColumn<QStringList>("listed");
    QTest::newRow("modules") << true << QStringList{"clockhelper", "tools"};
    QTest::newRow("other files") << false << QStringList{"clockhelper", "notes.txt", "tools"};
}

void TestFileDialog::realDialogLists() {
    QFETCH(bool, executablesOnly);
    QFETCH(QStringList, listed);
    const QString folder = programFolder();
    QStringList names;
    runRealDialog(folder, executablesOnly,
                  [&](QFileDialog* dialog) { names = listedNames(dialog, "clockhelper"); });
    QCOMPARE(names, listed);
}

// A system folder full of programs lists them too.
void TestFileDialog::realDialogListsSystemPrograms() {
    const QString sh = QFileInfo("/bin/sh").canonicalFilePath();
    if (sh.isEmpty())
        QSKIP("no /bin/sh here");
    const QFileInfo program(sh);
    QStringList names;
    runRealDialog(program.absolutePath(), true,
                  [&](QFileDialog* dialog) { names = listedNames(dialog, program.fileName()); });
    QVERIFY2(names.contains(program.fileName()), qPrintable(names.join(", ")));
}

// What the user types and presses Enter on: only an existing program is
// taken; a folder is opened, anything else is refused with a word, and the
// dialog stays for another choice.
void TestFileDialog::realDialogTakesOnlyPrograms_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<QString>("message"); // part of the box's text; empty: no box
    QTest::newRow("program") << "clockhelper" << true << "";
    QTest::newRow("program, full path") << "<folder>/clockhelper" << true << "";
    QTest::newRow("plain file") << "notes.txt" << false << "is not a program";
    QTest::newRow("folder") << "tools" << false << "";
    QTest::newRow("folder, full path") << "<folder>/tools" << false << "";
    QTest::newRow("no such file") << "absent" << false << "not found";
}

void TestFileDialog::realDialogTakesOnlyPrograms() {
    QFETCH(QString, typed);
    QFETCH(bool, taken);
    QFETCH(QString, message);
    const QString folder = programFolder();
    typed.replace("<folder>", folder);
    QString shownMessage;
    bool stayed = false;
    const QString result = runRealDialog(folder, true, [&](QFileDialog* dialog) {
        listedNames(dialog, "clockhelper");
        auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
        QVERIFY(edit);
        edit->setText(typed);
        // A box the dialog puts up is read and closed.
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                shownMessage = box->text();
                box->accept();
            }
        });
        closer.start(50);
        QTest::keyClick(edit, Qt::Key_Return);
        QTest::qWait(100);
        stayed = dialog->isVisible();
    });
    const QString path = result.left(result.indexOf(NUL));
    QCOMPARE(path, taken ? folder + "/clockhelper" : QString());
    QCOMPARE(stayed, !taken);
    if (message.isEmpty())
        QCOMPARE(shownMessage, QString());
    else
        QVERIFY2(shownMessage.contains(message), qPrintable(shownMessage));
}

// Whatever dialog answers, the module command gets only an existing program.
void TestFileDialog::onlyProgramsComeBack_data() {
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<bool>("taken");
    QTest::newRow("program") << "clockhelper" << true;
    QTest::newRow("plain file") << "notes.txt" << false;
    QTest::newRow("folder") << "tools" << false;
    QTest::newRow("no such file") << "absent" << false;
}

void TestFileDialog::onlyProgramsComeBack() {
    QFETCH(QString, chosen);
    QFETCH(bool, taken);
    const QString path = programFolder() + "/" + chosen;
    fake.answers = {QStringList{path}, QStringList{path}};
    FileCommonDialog dlg;
    dlg.setExecutablesOnly(true);
    const QString r = dlg.GetFileOpenName(false);
    QVERIFY(fake.asked[0].executablesOnly);
    QCOMPARE(r.left(r.indexOf(NUL)), taken ? path : QString());
    // Without the program test the same file comes back as it was chosen.
    FileCommonDialog any;
    const QString all = any.GetFileOpenName(false);
    QCOMPARE(all.left(all.indexOf(NUL)), path);
}

QTEST_MAIN(TestFileDialog)
#include "tst_filedialog.moc"
