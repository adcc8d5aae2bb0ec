// What the skin browser stores and opens: the valid-skin test, the order and
// failure of the OK/Apply steps, and which link targets may be opened.
#include "core/store.h"
#include "skinload/links.h"
#include "skinload/skinchoice.h"
#include "tests/skinload/skinfixture.h"
#include "tests/support/testenv.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Dialmere;

using namespace Dialmere::SkinLoad;

// Created during static initialisation, before QTEST_MAIN builds the application; its clearStore
// empties the store for the tests that read stored values.
static TestEnv testEnv;

// Checks, against temporary files, which skins count as valid, how folder and picture paths are
// formed, what storeChoice writes and signals, and which link targets are opened.
class TestSkinChoice : public QObject {
    Q_OBJECT

private:
    // One temporary folder serves the whole test object, so files written by a _data function are
    // still there when its test function runs; each test uses its own subfolder of it.
    QTemporaryDir m_tmp;

private slots:
    // A skin is valid only as an existing, visible regular file whose name matches letter for
    // letter. In the separator row, chopping the trailing slash makes the joined path
    // "<tmp>/skinsBlue.ini", which does not exist.
    void isValidSkin_data() {
        QTest::addColumn<QString>("dir");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("valid");
        const QString d = m_tmp.path() + "/skins/";
        Fixture::writeFile(d + "Blue.ini", "[skin]\n");
        Fixture::writeFile(d + ".secret.ini", "[skin]\n");
        // A folder whose name looks like a skin file, so the row below shows that existence alone
        // is not enough.
        QDir().mkpath(d + "folder.ini");
        QTest::newRow("file exists") << d << "Blue.ini" << true;
        QTest::newRow("joined as they stand: no separator added")
            << d.chopped(1) << "Blue.ini" << false;
        QTest::newRow("letter case counts") << d << "blue.ini" << false;
        // The full path sits in the name, so a check that accepted an empty dir would find the
        // file.
        QTest::newRow("empty dir") << "" << d + "Blue.ini" << false;
        QTest::newRow("empty name") << d + "Blue.ini"
                                    << "" << false;
        QTest::newRow("hidden file") << d << ".secret.ini" << false;
        QTest::newRow("a folder is no skin") << d << "folder.ini" << false;
        // "cancel" is the Dir value that storeCancelMarker writes, and it must never pass as a
        // skin folder.
        QTest::newRow("cancel marker") << "cancel"
                                       << "Blue.ini" << false;
    }
    void isValidSkin() {
        QFETCH(QString, dir);
        QFETCH(QString, name);
        QFETCH(bool, valid);
        QCOMPARE(SkinChoice::isValidSkin(dir, name), valid);
    }

    // A choice counts only when both Dir and Name are stored; Dir alone is not enough, even when
    // the folder holds a skin.
    void isSkinSelectedReadsTheStore() {
        testEnv.clearStore();
        QVERIFY(!SkinChoice::isSkinSelected());
        const QString d = m_tmp.path() + "/stored/";
        Fixture::writeFile(d + "s.ini", "[skin]\n");
        Core::Store::save("Skin", "Dir", d);
        QVERIFY(!SkinChoice::isSkinSelected());
        Core::Store::save("Skin", "Name", "s.ini");
        QVERIFY(SkinChoice::isSkinSelected());
    }

    // dirText adds a trailing "/" only when it is missing, so a folder that already ends in one,
    // including the root, comes back unchanged.
    void dirText_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("dir");
        QTest::newRow("separator added") << "/home/u/skins"
                                         << "/home/u/skins/";
        QTest::newRow("not doubled") << "/home/u/skins/"
                                     << "/home/u/skins/";
        QTest::newRow("root") << "/"
                              << "/";
    }
    void dirText() {
        QFETCH(QString, folder);
        QFETCH(QString, dir);
        QCOMPARE(SkinChoice::dirText(folder), dir);
    }

    // The value is resolved under the skin's folder. Backslashes become "/", letter case is taken
    // from the file that exists, and "." and ".." are collapsed. For example, "sub\\dial.png"
    // gives d + "sub/Dial.png". A name with no matching file is returned as written.
    void picturePath_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("path"); // below the skin's folder
        const QString d = m_tmp.path() + "/pictures/";
        Fixture::writeFile(d + "Face.png", "x");
        Fixture::writeFile(d + "sub/Dial.png", "x");
        QTest::newRow("as written") << "Face.png"
                                    << "Face.png";
        QTest::newRow("other letter case") << "face.PNG"
                                           << "Face.png";
        QTest::newRow("backslash between folders") << "sub\\Dial.png"
                                                   << "sub/Dial.png";
        QTest::newRow("both") << "sub\\dial.png"
                              << "sub/Dial.png";
        QTest::newRow("missing stays as written") << "none.png"
                                                  << "none.png";
        // Face.png would match "*.png" as a pattern; the result stays literal, so no globbing
        // happens.
        QTest::newRow("wildcards are no pattern") << "*.png"
                                                  << "*.png";
        // Counted from the skin's folder, whatever the value says.
        QTest::newRow("absolute name") << "/Face.png"
                                       << "Face.png";
        QTest::newRow("absolute name from another system") << "\\sub\\Dial.png"
                                                           << "sub/Dial.png";
        // "sub/.." cancels out, leaving Face.png directly in the folder.
        QTest::newRow("a .. that stays inside") << "sub/../Face.png"
                                                << "Face.png";
        QTest::newRow("a . and a doubled separator") << "./sub//Dial.png"
                                                     << "sub/Dial.png";
    }

    // A value whose ".." leads out of the skin's folder is outside it.
    void insideFolder_data() {
        // The path goes through picturePath first, so "/etc/passwd" becomes d + "etc/passwd" and
        // is inside. Only ".." steps that end above d make it outside.
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("inside");
        QTest::newRow("plain") << "Face.png" << true;
        QTest::newRow("below") << "sub/Dial.png" << true;
        QTest::newRow("absolute") << "/etc/passwd" << true;
        QTest::newRow("up one") << "../Face.png" << false;
        // Leaving the folder and naming it again lands back inside d.
        QTest::newRow("up and back in") << "../pictures/Face.png" << true;
        QTest::newRow("far up, with backslashes") << "..\\..\\..\\etc\\passwd" << false;
        QTest::newRow("down, then further up") << "sub/../../x.png" << false;
        // "pictures2" begins with "pictures", so a plain text-prefix comparison would wrongly call
        // this inside.
        QTest::newRow("a sibling with the folder's name as its start")
            << "../pictures2/x.png" << false;
    }
    void insideFolder() {
        QFETCH(QString, value);
        QFETCH(bool, inside);
        const QString d = m_tmp.path() + "/pictures/";
        QCOMPARE(Skins::isInsideFolder(d, SkinChoice::picturePath(d, value)), inside);
    }
    void picturePath() {
        QFETCH(QString, value);
        QFETCH(QString, path);
        const QString d = m_tmp.path() + "/pictures/";
        QCOMPARE(SkinChoice::picturePath(d, value), d + path);
    }

    // OK and Apply write Dir, Name and Type in one write (a clock waiting
    // for the choice never reads a new Dir with the old Type), then signal;
    // a failed write sends nothing.
    void storeChoiceOrderAndFailures_data() {
        // failingStep picks the publisher step that fails (0 is the store write, 1 is the signal,
        // -1 is none), and done is the expected log. A failed write is still logged, but nothing
        // after it is.
        QTest::addColumn<int>("failingStep");
        QTest::addColumn<QStringList>("done");
        QTest::addColumn<int>("result"); // a SkinChoice::Stored
        using S = SkinChoice::Stored;
        // Dir is stored as "/s/" although "/s" was passed, so the folder text gets its trailing
        // separator before the write.
        const QStringList all{"Dir=/s/; Name=Blue.ini; Type=dm", "F2"};
        QTest::newRow("all work") << -1 << all << int(S::Signalled);
        // If the write fails, storeChoice returns NotSaved and never attempts the signal.
        QTest::newRow("the write fails") << 0 << all.mid(0, 1) << int(S::NotSaved);
        // A failing signal still leaves the write made, so the result is Saved rather than
        // Signalled.
        QTest::newRow("no clock") << 1 << all << int(S::Saved);
    }
    void storeChoiceOrderAndFailures() {
        QFETCH(int, failingStep);
        QFETCH(QStringList, done);
        QFETCH(int, result);
        FakePublisher publisher;
        publisher.failAt = failingStep;
        QCOMPARE(int(SkinChoice::storeChoice("/s", "Blue.ini")), result);
        QCOMPARE(publisher.log, done);
        QVERIFY(publisher.keys.isEmpty() || publisher.keys.first() == qMakePair(113, false));

        // The log is cleared so the cancel marker's own write is checked alone: one write, Dir
        // only, in section Skin.
        publisher.clear();
        SkinChoice::storeCancelMarker();
        QCOMPARE(publisher.log, QStringList{"Dir=cancel"});
        QCOMPARE(publisher.writes.first().section, QString("Skin"));
    }

    void choiceReachesTheStore() {
        testEnv.clearStore();
        // Type is seeded with a different value to show that storeChoice overwrites it.
        Core::Store::save("Skin", "Type", "px");
        // No clock listens in this test: every write is made, the signal fails.
        QCOMPARE(SkinChoice::storeChoice("/skins", "Blue.ini"), SkinChoice::Stored::Saved);
        QCOMPARE(Core::Store::get("Skin", "Dir", "?"), QString("/skins/"));
        QCOMPARE(Core::Store::get("Skin", "Name", "?"), QString("Blue.ini"));
        // "/skins/Blue.ini" does not exist here, yet Type becomes "dm", the value used for a file
        // of no known format.
        QCOMPARE(Core::Store::get("Skin", "Type", "?"), QString("dm"));
    }

    // OK and Apply store the chosen file's own format, so the clock reads an
    // imported skin with its own keys; a file of no format counts as ours.
    void storeChoiceStoresTheFormat_data() {
        // Each row holds the text of the chosen file and the Type code expected for it. The last
        // row has no recognised section and falls back to "dm".
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("type");
        QTest::newRow("own") << QByteArray("[background]\nimage=a.png\n") << "dm";
        QTest::newRow("Pendrix") << QByteArray("[window settings]\nSKIN=a.bmp\n") << "px";
        QTest::newRow("Olvo") << QByteArray("[Info]\nSkinName=O\n[Font]\nfont=Serif\n") << "ol";
        QTest::newRow("no skin any more") << QByteArray("[other]\nkey=value\n") << "dm";
    }
    void storeChoiceStoresTheFormat() {
        QFETCH(QByteArray, text);
        QFETCH(QString, type);
        testEnv.clearStore();
        // Dir is given without a trailing slash; the stored Dir gets one.
        const QString dir = m_tmp.path() + "/formats";
        Fixture::writeFile(dir + "/chosen.ini", text);
        SkinChoice::storeChoice(dir, "chosen.ini");
        QCOMPARE(Core::Store::get("Skin", "Dir", "?"), dir + "/");
        QCOMPARE(Core::Store::get("Skin", "Name", "?"), QString("chosen.ini"));
        QCOMPARE(Core::Store::get("Skin", "Type", "?"), type);
    }

    void safeLinkUrl_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("url"); // empty: refused
        QTest::newRow("https") << "https://example.org/skins"
                               << "https://example.org/skins";
        QTest::newRow("http, scheme in capitals") << "HTTP://example.org"
                                                  << "http://example.org";
        QTest::newRow("www without scheme") << "www.example.org"
                                            << "http://www.example.org";
        QTest::newRow("mailto") << "mailto:me@example.org"
                                << "mailto:me@example.org";
        // "mailto:ERROR" passes as a mailto, while a bare "ERROR" is refused below.
        QTest::newRow("mailto of an absent key") << "mailto:ERROR"
                                                 << "mailto:ERROR";
        QTest::newRow("mailto subject kept") << "mailto:me@example.org?subject=Hi"
                                             << "mailto:me@example.org?subject=Hi";
        QTest::newRow("mailto attachment dropped")
            << "mailto:me@example.org?subject=Hi&attach=/home/u/.ssh/id_rsa"
            << "mailto:me@example.org?subject=Hi";
        // %41 is a percent-encoded "A", so the parameter name is matched after decoding and
        // ignoring letter case, and the attachment is still dropped.
        QTest::newRow("mailto encoded attachment dropped")
            << "mailto:me@example.org?ATT%41CH=file:///etc/passwd"
            << "mailto:me@example.org";
        QTest::newRow("file") << "file:///etc/passwd"
                              << "";
        QTest::newRow("program path") << "/usr/bin/xterm"
                                      << "";
        QTest::newRow("relative program") << "xterm -e sh"
                                          << "";
        QTest::newRow("javascript") << "javascript:alert(1)"
                                    << "";
        QTest::newRow("other scheme") << "ftp://example.org/"
                                      << "";
        QTest::newRow("desktop file scheme") << "smb://host/share"
                                             << "";
        // The scheme is allowed, but an empty host makes the target refused.
        QTest::newRow("http without host") << "http:///etc/passwd"
                                           << "";
        QTest::newRow("absent value") << "ERROR"
                                      << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void safeLinkUrl() {
        QFETCH(QString, target);
        QFETCH(QString, url);
        QCOMPARE(Links::safeLinkUrl(target).toString(), url);

        // openLink must report success and open exactly one url when safeLinkUrl accepts the
        // target, and open nothing when it refuses.
        FakeOpener opener;
        QCOMPARE(Links::openLink(target), !url.isEmpty());
        QCOMPARE(opener.opened.size(), url.isEmpty() ? 0 : 1);
    }
};

// Builds the application and runs the private slots in the order they are declared, each _data
// function before its test.
QTEST_MAIN(TestSkinChoice)
#include "tst_skinchoice.moc"
