// The drive, folder and file lists: which mounts are drives, what each list
// shows, and when each raises its change or click event.
#include "skinload/filelists.h"
#include "tests/skinload/skinfixture.h"
#include "tests/support/testenv.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Dialmere::SkinLoad;

static TestEnv testEnv;

// Declared so that the data-driven rows can carry these types in QTest columns.
Q_DECLARE_METATYPE(QList<MountInfo>)
Q_DECLARE_METATYPE(Places)

class TestFileLists : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_tmp;
    // Paths are compared against this cleaned root because the lists return cleaned paths.
    QString m_root; // clean path of m_tmp
    QString m_oldCwd;
    FakeVolumes m_volumes;
    // With this default fake, the boxes list drives only, as driveListChanges checks with its
    // count of 3.
    FakePlaces m_places;

    QString at(const QString& relative) const { return m_root + "/" + relative; }

private slots:
    void initTestCase() {
        QVERIFY(m_tmp.isValid());
        m_root = QDir::cleanPath(m_tmp.path());
        m_oldCwd = QDir::currentPath();
        // Two "drives" below the temporary folder, the second one not ready.
        QDir().mkpath(at("a/skins/Deep"));
        QDir().mkpath(at("a/skins/apple"));
        QDir().mkpath(at("a/skins/.hidden"));
        QDir().mkpath(at("b"));
        QDir().mkpath(at("work"));
        // "/" and at("a") are ready and at("b") is not; at("work") lies under "/" only, so boxes
        // start on "/".
        m_volumes.drives = {{"/", "", true}, {at("a"), "Stick", true}, {at("b"), "", false}};
        // Boxes built in the tests start from the working folder, so it is moved into the
        // temporary tree and put back in cleanupTestCase.
        QDir::setCurrent(at("work"));
    }
    void cleanupTestCase() { QDir::setCurrent(m_oldCwd); }

    void drivesFromMounts_data() {
        QTest::addColumn<QList<MountInfo>>("mounts");
        QTest::addColumn<QStringList>("roots");
        // Builds a mount with the given root and type; the last argument says whether the root is
        // a folder.
        const auto m = [](const char* root, const char* type, bool isDir = true) {
            return MountInfo{QString::fromLatin1(root), type, QString(), true, isDir};
        };
        // The root comes first, then the rest sorted by path.
        QTest::newRow("root first, others by path")
            << QList<MountInfo>{m("/mnt/z", "ext4"), m("/home", "ext4"), m("/", "ext4")}
            << QStringList{"/", "/home", "/mnt/z"};
        QTest::newRow("pseudo and memory file systems left out")
            << QList<MountInfo>{m("/", "overlay"), m("/proc", "proc"), m("/run", "tmpfs"),
                                m("/snap/core/1", "squashfs"), m("/media/u/USB", "vfat")}
            << QStringList{"/", "/media/u/USB"};
        QTest::newRow("kernel folders left out whatever the type")
            << QList<MountInfo>{m("/", "ext4"), m("/sys/fs/bpf", "ext4"), m("/dev/x", "ext4")}
            << QStringList{"/"};
        // "/etc/hosts" is no folder, "/home/" and "/home" collapse to one root, and "rel" has no
        // leading slash.
        QTest::newRow("file mounts, repeats and relative roots left out")
            << QList<MountInfo>{m("/", "ext4"), m("/etc/hosts", "ext4", false), m("/home/", "ext4"),
                                m("/home", "ext4"), m("rel", "ext4")}
            << QStringList{"/", "/home"};
        // The root is kept although tmpfs mounts are dropped everywhere else.
        QTest::newRow("root kept even of an odd type")
            << QList<MountInfo>{m("/", "tmpfs")} << QStringList{"/"};
    }
    void drivesFromMounts() {
        QFETCH(QList<MountInfo>, mounts);
        QFETCH(QStringList, roots);
        QStringList got;
        for (const Volume& v : ::drivesFromMounts(mounts))
            got.append(v.root);
        QCOMPARE(got, roots);
    }

    void systemDrivesStartWithRoot() {
        // Reads the real mounts of the machine running the test, so it checks only that the list
        // is not empty and starts at "/".
        const QList<Volume> drives = systemDrives();
        QVERIFY(!drives.isEmpty());
        QCOMPARE(drives.first().root, QString("/"));
    }

    void driveOfPath_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("drive");
        // "/home/u/skins/" lies under both roots, and the longer "/home" is taken.
        QTest::newRow("deepest root wins") << "/home/u/skins/"
                                           << "/home";
        QTest::newRow("the root itself") << "/home"
                                         << "/home";
        // Matching goes by whole path components, so "/homer" is not under "/home".
        QTest::newRow("a longer name is not inside") << "/homer/x"
                                                     << "/";
        // The path is cleaned to "/etc" before matching.
        QTest::newRow("unclean path") << "/home/../etc"
                                      << "/";
        // A relative path matches no root and gives an empty drive.
        QTest::newRow("relative") << "skins/"
                                  << "";
    }
    void driveOfPath() {
        QFETCH(QString, path);
        QFETCH(QString, drive);
        const QList<Volume> drives{{"/", "", true}, {"/home", "", true}};
        QCOMPARE(::driveOfPath(drives, path), drive);
    }

    void driveListChanges() {
        DriveListBox box;
        QCOMPARE(box.drive(), QString("/")); // the working folder's drive
        QCOMPARE(box.count(), 3);
        // A drive entry shows its root followed by its name in brackets when the volume has one.
        QCOMPARE(box.itemText(1), at("a") + " [Stick]");
        QSignalSpy changed(&box, &DriveListBox::changed);

        // Set from a text: the drive that holds the path; a change event only
        // when the drive changes.
        QVERIFY(box.setDrive(at("a/skins/")));
        QCOMPARE(box.drive(), at("a"));
        QCOMPARE(box.currentIndex(), 1);
        QCOMPARE(changed.count(), 1);
        // setDrive returns true for the drive already set, but emits nothing.
        QVERIFY(box.setDrive(at("a")));
        QCOMPARE(changed.count(), 1);

        // A drive that is not ready is not taken.
        QVERIFY(!box.setDrive(at("b/x")));
        // The failed setDrive leaves the former drive in place.
        QCOMPARE(box.drive(), at("a"));
        QCOMPARE(changed.count(), 1);

        // The folder list moving on shows its drive, without a change event.
        box.followFolder(at("work"));
        QCOMPARE(box.drive(), QString("/"));
        QCOMPARE(box.currentIndex(), 0);
        QCOMPARE(changed.count(), 1);
    }

    // The places come first, by name; a drive a place already has is left out,
    // and missing samples are no place.
    void placesAndDrives_data() {
        QTest::addColumn<Places>("places");
        QTest::addColumn<QStringList>("entries"); // "name|root" or "|root" for a drive
        const QList<Volume> drives{{"/", "", true}, {"/home", "", true}, {"/media/usb", "", true}};
        // No drive equals a place here, so all three drives follow the three places.
        QTest::newRow("all") << Places{"/home/u/.local/share/dialmere/skins", at("a/skins"),
                                       "/home/u"}
                             << QStringList{"My skins|/home/u/.local/share/dialmere/skins",
                                            "Sample skins|" + at("a/skins"),
                                            "Home|/home/u",
                                            "|/",
                                            "|/home",
                                            "|/media/usb"};
        // at("nowhere") does not exist, so there is no sample entry; Home is "/home", so that
        // drive is dropped.
        QTest::newRow("samples missing, home a mount")
            << Places{"/home/u/.local/share/dialmere/skins", at("nowhere"), "/home"}
            << QStringList{"My skins|/home/u/.local/share/dialmere/skins", "Home|/home", "|/",
                           "|/media/usb"};
        // The trailing slash is cleaned off My skins, and "/home/u/x/../skins" cleans to that same
        // folder, so Home is dropped as a repeat.
        QTest::newRow("unclean and repeated folders")
            << Places{"/home/u/skins/", "", "/home/u/x/../skins"}
            << QStringList{"My skins|/home/u/skins", "|/", "|/home", "|/media/usb"};
        QTest::newRow("no places") << Places{} << QStringList{"|/", "|/home", "|/media/usb"};
    }
    void placesAndDrives() {
        QFETCH(Places, places);
        QFETCH(QStringList, entries);
        const QList<Volume> drives{{"/", "", true}, {"/home", "", true}, {"/media/usb", "", true}};
        QStringList got;
        for (const Volume& v : ::placesAndDrives(places, drives))
            got.append(v.name + "|" + v.root);
        QCOMPARE(got, entries);
    }

    // With places: each is an entry by name; the deepest place holds a path;
    // choosing "My skins" while it is missing makes it.
    void driveListPlaces() {
        // mine lies under a folder that does not exist yet.
        const QString mine = at("data/dialmere/skins");
        FakePlaces places({mine, at("a/skins"), at("a")});
        DriveListBox box;
        QStringList texts;
        for (int i = 0; i < box.count(); ++i)
            texts.append(box.itemText(i));
        // Home is at("a"), so that drive is left out; places show their names, drives their roots,
        // with at("b") listed though it is not ready.
        QCOMPARE(texts, (QStringList{"My skins", "Sample skins", "Home", "/", at("b")}));
        // A place keeps its folder in the tooltip.
        QCOMPARE(box.itemData(1, Qt::ToolTipRole).toString(), at("a/skins"));
        // Deep lies under both Sample skins and Home, and the deeper Sample skins is chosen.
        QVERIFY(box.setDrive(at("a/skins/Deep")));
        QCOMPARE(box.drive(), at("a/skins"));
        // at("a/x") need not exist: followFolder only picks the place that holds it, Home.
        box.followFolder(at("a/x"));
        QCOMPARE(box.drive(), at("a"));

        QSignalSpy changed(&box, &DriveListBox::changed);
        QVERIFY(!QFileInfo::exists(mine));
        // setCurrentIndex alone does not emit activated, so the user's pick is imitated by
        // emitting it.
        box.setCurrentIndex(0);
        emit box.activated(0);
        // Choosing the missing My skins creates its folder and moves there.
        QVERIFY(QFileInfo(mine).isDir());
        QCOMPARE(box.drive(), mine);
        QCOMPARE(changed.count(), 1);
        // Chosen again: a way back to its folder.
        emit box.activated(0);
        // Unlike setDrive, activating the current entry again emits a change.
        QCOMPARE(changed.count(), 2);
    }

    void driveListUserPicks() {
        DriveListBox box;
        QSignalSpy changed(&box, &DriveListBox::changed);
        QSignalSpy notReady(&box, &DriveListBox::notReady);

        box.setCurrentIndex(1);
        emit box.activated(1);
        QCOMPARE(box.drive(), at("a"));
        QCOMPARE(changed.count(), 1);

        // A drive that cannot be read: the list goes back to where it was.
        box.setCurrentIndex(2);
        emit box.activated(2);
        QCOMPARE(box.drive(), at("a"));
        // The box returns to index 1 and emits notReady with the root it refused.
        QCOMPARE(box.currentIndex(), 1);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(notReady.count(), 1);
        QCOMPARE(notReady.first().first().toString(), at("b"));
    }

    void dirListRows() {
        DirListBox list;
        // A trailing slash is accepted, and the path is stored cleaned.
        QVERIFY(list.setPath(at("a/skins/")));
        QCOMPARE(list.path(), at("a/skins"));

        // Ancestors from "/" down to the folder, then its visible subfolders
        // (letter case ignored in the order), one level deeper.
        const QStringList parts = at("a/skins").split('/', Qt::SkipEmptyParts);
        // With current as the number of path components, "/" is row 0 and the folder itself is row
        // current, at level current.
        const int current = parts.size();
        // There are current + 1 ancestor rows plus apple and Deep; .hidden is not listed.
        QCOMPARE(list.count(), current + 1 + 2);
        QCOMPARE(list.item(0)->text(), QString("/"));
        QCOMPARE(list.rowPath(0), QString("/"));
        QCOMPARE(list.rowLevel(0), 0);
        QCOMPARE(list.item(current)->text(), QString("skins"));
        QCOMPARE(list.rowPath(current), at("a/skins"));
        QCOMPARE(list.rowLevel(current), current);
        QCOMPARE(list.currentRow(), current);
        // Ignoring case puts apple before Deep, although "D" sorts before "a" by character code.
        QCOMPARE(list.item(current + 1)->text(), QString("apple"));
        QCOMPARE(list.item(current + 2)->text(), QString("Deep"));
        QCOMPARE(list.rowPath(current + 2), at("a/skins/Deep"));
        QCOMPARE(list.rowLevel(current + 2), current + 1);

        // At the root, subfolder rows start at row 1, and their paths begin with one slash, not
        // the "//" of joining onto "/".
        QVERIFY(list.setPath("/"));
        QCOMPARE(list.item(0)->text(), QString("/"));
        QCOMPARE(list.rowLevel(1), 1);
        QVERIFY(list.rowPath(1).startsWith('/'));
        QVERIFY(!list.rowPath(1).startsWith("//"));
    }

    void dirListChanges() {
        DirListBox list;
        // The list starts in the working folder set in initTestCase.
        QCOMPARE(list.path(), at("work")); // starts at the working folder
        QSignalSpy changed(&list, &DirListBox::changed);
        QSignalSpy cannotOpen(&list, &DirListBox::cannotOpen);

        QVERIFY(list.setPath(at("a/skins")));
        QCOMPARE(changed.count(), 1);
        QVERIFY(list.setPath(at("a/skins/"))); // the same folder: no change
        QCOMPARE(changed.count(), 1);
        // A missing folder is refused, leaving the path and the change count as they were.
        QVERIFY(!list.setPath(at("missing")));
        QCOMPARE(list.path(), at("a/skins"));
        QCOMPARE(changed.count(), 1);

        // Opening a row moves there; keyboard Enter opens the current row.
        const int current = list.currentRow();
        // current + 2 is the Deep row below skins.
        QVERIFY(list.openRow(current + 2));
        QCOMPARE(list.path(), at("a/skins/Deep"));
        QCOMPARE(changed.count(), 2);
        // Inside Deep, the row above the current one is skins, its parent in the ancestor rows.
        list.setCurrentRow(list.currentRow() - 1);
        QTest::keyClick(&list, Qt::Key_Return);
        QCOMPARE(list.path(), at("a/skins"));
        QCOMPARE(changed.count(), 3);

        // A subfolder that vanished meanwhile: the list stays, the user is told.
        QDir().mkpath(at("a/skins/gone"));
        // Setting the folder already shown still refills the rows, which the search for "gone"
        // depends on.
        list.setPath(at("a/skins"));
        int goneRow = -1;
        for (int i = 0; i < list.count(); ++i)
            if (list.item(i)->text() == "gone")
                goneRow = i;
        QVERIFY(goneRow > 0);
        QDir().rmdir(at("a/skins/gone"));
        // openRow reports failure and raises cannotOpen rather than moving.
        QVERIFY(!list.openRow(goneRow));
        QCOMPARE(list.path(), at("a/skins"));
        QCOMPARE(cannotOpen.count(), 1);
    }

    void fileListShowsVisibleMatchingFiles() {
        const QString dir = at("files");
        // The names mix letter case and include a hidden file and one that does not match.
        for (const char* name : {"b.INI", "a.ini", ".hidden.ini", "notes.txt", "C.ini"})
            Fixture::writeFile(dir + "/" + name, "[skin]\n");
        // A folder whose name matches the pattern, then a link to nothing and a link to a real
        // file.
        QDir().mkpath(dir + "/folder.ini");
        QFile::link(dir + "/nowhere", dir + "/broken.ini");
        QFile::link(dir + "/a.ini", dir + "/link.ini");

        FileListBox list;
        list.setPattern("*.ini");
        QVERIFY(list.setPath(dir + "/"));
        QCOMPARE(list.path(), dir);
        QStringList rows;
        for (int i = 0; i < list.listCount(); ++i)
            rows.append(list.list(i));
        // The pattern matches regardless of case (b.INI), the order ignores case, and the link to
        // an existing file is kept; the hidden file, the folder and the broken link are left out.
        QCOMPARE(rows, (QStringList{"a.ini", "b.INI", "C.ini", "link.ini"}));
        // An index past the end gives an empty name.
        QCOMPARE(list.list(99), QString());

        // A missing folder returns false and empties the list.
        QVERIFY(!list.setPath(at("missing")));
        QCOMPARE(list.listCount(), 0);
    }

    void fileListClickEvents() {
        const QString dir = at("clicks");
        for (const char* name : {"one.ini", "two.ini", "three.ini"})
            Fixture::writeFile(dir + "/" + name, "[skin]\n");
        FileListBox list;
        list.setPattern("*.ini");
        list.resize(200, 200);
        // Sized and shown so that mouse clicks land on real rows.
        list.show();
        QSignalSpy clicked(&list, &FileListBox::rowClicked);

        list.setPath(dir);
        // Filling the list selects no row and raises no click.
        QCOMPARE(list.listIndex(), -1);
        QCOMPARE(list.fileName(), QString());
        QCOMPARE(clicked.count(), 0);

        // By program.
        list.setListIndex(1);
        // Rows sort as one, three, two, so index 1 is three.ini.
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(list.fileName(), QString("three.ini"));
        list.setListIndex(1); // already selected: nothing new
        QCOMPARE(clicked.count(), 1);

        // By keyboard and by mouse, also on the row already selected.
        list.setFocus();
        QTest::keyClick(&list, Qt::Key_Down);
        // Down from index 1 moves to 2 and counts as a click.
        QCOMPARE(list.listIndex(), 2);
        QCOMPARE(clicked.count(), 2);
        const QPoint rowZero = list.visualItemRect(list.item(0)).center();
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, rowZero);
        QCOMPARE(list.listIndex(), 0);
        QCOMPARE(clicked.count(), 3);
        // Clicking the row already selected raises the event again, unlike setListIndex on the
        // same row.
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, rowZero);
        QCOMPARE(clicked.count(), 4);

        // Setting the folder refills it with no row selected and no event.
        list.setPath(dir);
        QCOMPARE(list.listIndex(), -1);
        QCOMPARE(clicked.count(), 4);
        // With no row selected, -1 changes nothing and raises nothing.
        list.setListIndex(-1);
        QCOMPARE(clicked.count(), 4);
    }
};

QTEST_MAIN(TestFileLists)
#include "tst_filelists.moc"
