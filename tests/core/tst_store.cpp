// The settings store: reading, saving, hand-edited files, failures, and
// several programs using the store at once.
#include "core/keys.h"
#include "core/store.h"
#include "tests/support/testenv.h"

#include <QtTest>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QSettings>
#include <QStringDecoder>

#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace Dialmere;

// One environment shared by every test here. Its root, storeFile and clearStore calls supply the
// paths and the reset used throughout.
static TestEnv testEnv;

namespace {

// The helper program built next to this test. Each call names a command (get, set, holdlock,
// hammer, serve, contend or busy), so store access can be checked from a separate process.
QString auxPath() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/aux_store");
}

// Creates the store's folder if needed and replaces the whole file with the given bytes. QVERIFY
// and QCOMPARE here return only from this helper, but a failure is still recorded against the
// running test.
void writeStoreFile(const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(testEnv.storeFile()).absolutePath());
    QFile f(testEnv.storeFile());
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Returns an empty array when the file cannot be opened, so a missing file and an empty one look
// alike to callers.
QByteArray readStoreFile() {
    QFile f(testEnv.storeFile());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The value as a freshly started program reads it.
QString getInOtherProcess(const QString& section, const QString& key, const QString& def) {
    // Waits up to ten seconds. A timeout or nonzero exit gives a marker text that no expected
    // value equals, so the calling compare fails and shows it.
    QProcess p;
    p.start(auxPath(), {QStringLiteral("get"), section, key, def});
    if (!p.waitForFinished(10000) || p.exitCode() != 0)
        return QStringLiteral("<aux_store failed>");
    // A U+FEFF the text starts with is part of it, not a byte order mark.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return utf8(p.readAllStandardOutput());
}

} // namespace

class TestStore : public QObject {
    Q_OBJECT

private slots:
    // QtTest calls init before each test function and each data row, so every case starts from a
    // cleared store.
    void init();

    void absentGivesDefault();
    void emptyTextIsStoredNotAbsent();
    void roundTrip_data();
    void roundTrip();
    void handEditedValue_data();
    void handEditedValue();
    void readsAsQSettingsDoes_data();
    void readsAsQSettingsDoes();
    void keysAreCaseSensitive();
    void unchangedValueIsNotRewritten();
    void malformedFile_data();
    void malformedFile();
    void saveFailure_data();
    void saveFailure();
    void lockOfKilledWriterIsTakenOver();
    void oddStoreFile_data();
    void oddStoreFile();
    void convenienceReaders_data();
    void convenienceReaders();

    void concurrentSaversLoseNothing();
    void sameSizeSavesOfOtherProcessAreSeen();
    void sameSizeChangeWithUnchangedStatIsSeen();
    void settledStoreStillSeesChanges_data();
    void settledStoreStillSeesChanges();
    void manyWritersAtOnceAllSucceed();
    void waitsWhileTheWriterAheadProgresses();
    void groupSaveIsAllOrNothing();
};

// Undoes what an earlier case may leave behind when an assertion returns before its own cleanup:
// the link target of LinkToFile, a read-only folder from ReadOnlyFolder, and a plain file sitting
// where the folder belongs from FolderIsFile.
void TestStore::init() {
    testEnv.clearStore();
    QFile::remove(testEnv.root() + "/elsewhere.ini");
    const QString folder = QFileInfo(testEnv.storeFile()).absolutePath();
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (QFileInfo(folder).isFile())
        QFile::remove(folder);
}

// The store's path must be the test environment's file, so nothing here touches real settings. A
// missing file, a missing section and a missing key all give the default; a present key gives its
// stored text.
void TestStore::absentGivesDefault() {
    QCOMPARE(Core::Store::filePath(), testEnv.storeFile());
    QCOMPARE(Core::Store::get("Settings", "TimeFormat", "hh:mm:ss"), QStringLiteral("hh:mm:ss"));

    writeStoreFile("[Skin]\nType=px\n");
    QCOMPARE(Core::Store::get("Settings", "TimeFormat", "hh:mm:ss"), QStringLiteral("hh:mm:ss"));
    QCOMPARE(Core::Store::get("Skin", "Dir", "none"), QStringLiteral("none"));
    QCOMPARE(Core::Store::get("Skin", "Type", "dm"), QStringLiteral("px"));
}

// An empty value counts as a value. get returns an empty text rather than the default, both in
// this process and in a fresh one, and also when the key was written by hand with nothing after
// the equals sign.
void TestStore::emptyTextIsStoredNotAbsent() {
    QVERIFY(Core::Store::save("Skin", "Dir", ""));
    QCOMPARE(Core::Store::get("Skin", "Dir", "default"), QString());
    QCOMPARE(getInOtherProcess("Skin", "Dir", "default"), QString());

    writeStoreFile("[Modules]\nName0=\n");
    QCOMPARE(Core::Store::get("Modules", "Name0", "default"), QString());
}

// Each row is a text the INI syntax could misread: list commas, quotes, comment and section
// characters, percent and at-sign escapes, line breaks and control characters.
void TestStore::roundTrip_data() {
    QTest::addColumn<QString>("text");

    QTest::newRow("commas") << "mmm d, yyyy";
    QTest::newRow("only a comma") << ",";
    QTest::newRow("double quotes") << "say \"hi\"";
    QTest::newRow("lone quote") << "\"";
    QTest::newRow("equals signs") << "a=b==c";
    QTest::newRow("leading and trailing blanks") << "  x y  ";
    QTest::newRow("tabs") << "\ta\t";
    QTest::newRow("non-ASCII") << QString::fromUtf8("Zürich – ∑ 日本 😀");
    QTest::newRow("backslashes") << "C:\\dir\\sub\\";
    QTest::newRow("trailing backslash") << "a\\";
    QTest::newRow("semicolons") << "a;b;";
    QTest::newRow("leading semicolon") << "; not a comment";
    QTest::newRow("hash") << "#1 alarm # now";
    QTest::newRow("section look-alike") << "[Settings]";
    QTest::newRow("percent escapes") << "%41%U0042";
    QTest::newRow("at sign forms") << "@Variant(x)";
    QTest::newRow("double at") << "@@";
    QTest::newRow("line breaks") << "a\nb\r\nc";
    QTest::newRow("hex-looking escape") << "\\x41";
    QTest::newRow("command line") << "\"/usr/bin/my app\" --flag=1, 2";
    // Found by fuzzing: a byte order mark starting the text was taken for
    // the mark of an encoding and dropped.
    QTest::newRow("leading U+FEFF") << QStringLiteral("\uFEFFab");
    QTest::newRow("U+FEFF after an escape") << QStringLiteral("\n\uFEFF1, 2");
    // The explicit length of 6 keeps the embedded NUL and the characters after it in the text.
    QTest::newRow("NUL and hex digits") << QString::fromUtf16(u"a\0"
                                                              u"1f\x01"
                                                              u"b",
                                                              6);
}

// Keys are saved before and after the tested one, so an escape that swallows a line end or a
// neighbouring key shows up as a changed Message or Time.
void TestStore::roundTrip() {
    QFETCH(QString, text);
    QVERIFY(Core::Store::save("Alarm", "Message", "before"));
    QVERIFY(Core::Store::save("Alarm", "Program", text));
    QVERIFY(Core::Store::save("Alarm", "Time", "12:00:00"));
    QCOMPARE(Core::Store::get("Alarm", "Program", "default"), text);
    QCOMPARE(getInOtherProcess("Alarm", "Program", "default"), text);
    // QSettings reads the file as we do. It keeps what it parsed by file
    // name, so it is given a copy of its own.
    static int serial = 0;
    // Each row gets its own copy under a new name, counted by a static serial that lasts across
    // rows.
    const QString copy = testEnv.root() + QStringLiteral("/written-%1.ini").arg(serial++);
    QVERIFY(QFile::copy(testEnv.storeFile(), copy));
    // Comparing QVariant with QVariant also demands that QSettings reads a string, not a list or
    // another type.
    QCOMPARE(QSettings(copy, QSettings::IniFormat).value("Alarm/Program"), QVariant(text));
    QCOMPARE(Core::Store::get("Alarm", "Message", "default"), QStringLiteral("before"));
    QCOMPARE(Core::Store::get("Alarm", "Time", "default"), QStringLiteral("12:00:00"));
}

// A person editing the file by hand writes values unquoted; what they typed is
// the value, also after another program has rewritten the file.
void TestStore::handEditedValue_data() {
    // Unquoted commas are kept as typed and blanks around the whole value are trimmed. Quotes are
    // dropped while the text inside them keeps its blanks, a backslash pair reads as one
    // backslash, and a trailing carriage return goes.
    QTest::addColumn<QByteArray>("typed");
    QTest::addColumn<QString>("expected");

    QTest::newRow("date format") << QByteArray("mmm d, yyyy") << "mmm d, yyyy";
    QTest::newRow("three parts") << QByteArray("dddd, mmmm d, yyyy") << "dddd, mmmm d, yyyy";
    QTest::newRow("no blank after comma") << QByteArray("a,b") << "a,b";
    QTest::newRow("blanks around comma") << QByteArray("a , b") << "a , b";
    QTest::newRow("blanks around value") << QByteArray("  mmm d, yyyy  ") << "mmm d, yyyy";
    QTest::newRow("trailing comma") << QByteArray("a,") << "a,";
    // The quoted first part loses its quotes and the parts are joined with a comma and a blank,
    // giving x, y, z.
    QTest::newRow("quoted part") << QByteArray("\"x, y\", z") << "x, y, z";
    QTest::newRow("escape in list") << QByteArray("a\\\\b, c") << "a\\b, c";
    QTest::newRow("carriage return") << QByteArray("mmm d, yyyy\r") << "mmm d, yyyy";
    QTest::newRow("non-ASCII") << QByteArray("d. MMMM, yyyy \xC3\xA4")
                               << QString::fromUtf8("d. MMMM, yyyy ä");
    QTest::newRow("no comma") << QByteArray("hh:mm") << "hh:mm";
    QTest::newRow("quoted blanks") << QByteArray("\"  q  \"") << "  q  ";
}

void TestStore::handEditedValue() {
    QFETCH(QByteArray, typed);
    QFETCH(QString, expected);
    // The typed value sits between two other keys, so a misparse that ran across lines would also
    // change TimeFormat or Dock.
    writeStoreFile("[Settings]\nTimeFormat=hh:mm\nDateFormat=" + typed + "\nDock=1\n");
    QCOMPARE(Core::Store::get("Settings", "DateFormat", "default"), expected);

    // Saving another key rewrites the file in the writer's own form. The hand-typed value must
    // still read the same afterwards, here and in another process.
    QVERIFY(Core::Store::save("Settings", "OnTop", "True"));
    QCOMPARE(Core::Store::get("Settings", "DateFormat", "default"), expected);
    QCOMPARE(getInOtherProcess("Settings", "DateFormat", "default"), expected);
    QCOMPARE(Core::Store::get("Settings", "TimeFormat", "default"), QStringLiteral("hh:mm"));
    QCOMPARE(Core::Store::get("Settings", "Dock", "default"), QStringLiteral("1"));
}

// Files QSettings wrote or a person typed read as QSettings reads them,
// before and after a save of another key.
void TestStore::readsAsQSettingsDoes_data() {
    // Keys are written as QSettings paths: Section/Key, or a bare key for the top-level section,
    // which the test passes as an empty section name.
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("keys");

    // Program is part of Message: a backslash at a line's end goes on.
    QTest::newRow("escapes") << QByteArray("[Alarm]\nMessage=\\x41\\101\\t\\\"x\\q \\\n"
                                           "Program=\"a;b=c\" d \nType=\"a\" ;x\n")
                             << QStringList{"Alarm/Message", "Alarm/Program", "Alarm/Type"};
    // A section inside quotes is part of the value.
    QTest::newRow("quotes over lines")
        << QByteArray("[Alarm]\nMessage=\"one\n[Skin]\ntwo\"\nTime=07:00:00\n")
        << QStringList{"Alarm/Message", "Alarm/Time", "Skin/two"};
    // A [General] header holds top-level keys, while [%General] is a real section named General.
    // Percent escapes in section and key names are decoded.
    QTest::newRow("escaped names and General")
        << QByteArray("[General]\nloose=1\n[%General]\nx=2\n[Sk%69n]\nD%U0069r=3\n")
        << QStringList{"loose", "General/x", "Skin/Dir"};
    QTest::newRow("at forms") << QByteArray("[Skin]\nDir=@@x\nName=@String(a\\0b)\nType=@Foo\n")
                              << QStringList{"Skin/Dir", "Skin/Name", "Skin/Type"};
    // Found by fuzzing: broken UTF-8 before a quoted comma.
    QTest::newRow("broken UTF-8 before a comma")
        << QByteArray("[Settings]\nDock=\"\xd3\xd3,,\"\n") << QStringList{"Settings/Dock"};
    // Found by fuzzing: the file's byte-order mark belongs to the first line's
    // name before a header, where reading the name drops only one mark.
    QTest::newRow("byte-order marks before the first header")
        << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF"
                      "Dock=1\n[Settings]\n\xEF\xBB\xBF"
                      "Dock=3\n")
        << QStringList{QStringLiteral("\uFEFFDock"), "Dock", "Settings/Dock"};
    QTest::newRow("blank after the byte-order mark")
        << QByteArray("\xEF\xBB\xBF Dock=1\n \xEF\xBB\xBF[Skin]\nDir=2\n")
        << QStringList{" Dock", "Dock", "Skin/Dir", "Dir"};
    QTest::newRow("form feed after the byte-order mark")
        << QByteArray("\xEF\xBB\xBF\f[Skin]\nDir=1\n") << QStringList{"Skin/Dir", "Dir"};
}

// Round 0 compares with QSettings reading an untouched copy. The save at the end of that round
// rewrites the store, and round 1 compares with QSettings reading the rewritten store, so the
// store's reading must match both before and after its own writing.
void TestStore::readsAsQSettingsDoes() {
    QFETCH(QByteArray, file);
    QFETCH(QStringList, keys);
    static int serial = 0;
    // A new file name per row, since QSettings keeps what it parsed by file name.
    const QString copy = testEnv.root() + QStringLiteral("/qsettings-%1.ini").arg(serial++);
    {
        QFile f(copy);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(file);
    }
    writeStoreFile(file);
    for (int round = 0; round < 2; ++round) {
        const QSettings reference(round == 0 ? copy : testEnv.storeFile(), QSettings::IniFormat);
        for (const QString& path : keys) {
            // Splitting at the last slash gives a key with no slash a null section and the whole
            // path as its key.
            const qsizetype slash = path.lastIndexOf('/');
            const QString section = slash < 0 ? QString() : path.left(slash);
            const QString key = path.mid(slash + 1);
            // A key QSettings does not find must be absent for the store too, shown by the default
            // coming back.
            if (!reference.contains(path)) {
                QCOMPARE(Core::Store::get(section, key, "absent"), QStringLiteral("absent"));
                continue;
            }
            // Only rows where QSettings yields a plain string are comparable, so the type is
            // pinned first.
            QCOMPARE(reference.value(path).metaType().id(), int(QMetaType::QString));
            QCOMPARE(Core::Store::get(section, key, "absent"), reference.value(path).toString());
        }
        QVERIFY(Core::Store::save("Other", "Key", "saved"));
    }
}

// Keys that differ only in letter case are separate entries, and a section name in a different
// case is a different section.
void TestStore::keysAreCaseSensitive() {
    QVERIFY(Core::Store::save("Settings", "OnTop", "True"));
    QVERIFY(Core::Store::save("Settings", "ontop", "0"));
    QCOMPARE(Core::Store::get("Settings", "OnTop", "x"), QStringLiteral("True"));
    QCOMPARE(Core::Store::get("Settings", "ontop", "x"), QStringLiteral("0"));
    QCOMPARE(Core::Store::get("Settings", "ONTOP", "x"), QStringLiteral("x"));
    QCOMPARE(Core::Store::get("settings", "OnTop", "x"), QStringLiteral("x"));
}

// Saving what is already stored costs no disk write; any change does.
void TestStore::unchangedValueIsNotRewritten() {
    QVERIFY(Core::Store::save("Settings", "Version", "1.1.0"));
    // Reads the file's inode number, or 0 if stat fails. A save that replaces the file changes it,
    // while a save that writes nothing leaves it.
    const auto inode = [] {
        struct stat st {};
        return ::stat(QFile::encodeName(testEnv.storeFile()).constData(), &st) == 0 ? st.st_ino
                                                                                    : ino_t(0);
    };
    const auto first = inode();
    QVERIFY(Core::Store::save("Settings", "Version", "1.1.0"));
    // The same value saved again must not have replaced the file.
    QCOMPARE(inode(), first);
    QVERIFY(Core::Store::save("Settings", "Version", "1.1.1"));
    QVERIFY(inode() != first);
    QCOMPARE(getInOtherProcess("Settings", "Version", "0"), QStringLiteral("1.1.1"));
}

// Hand-edited or damaged files: whatever can be read is read, the rest gives
// defaults, and saving still works without losing what was readable.
void TestStore::malformedFile_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("dock"); // what Settings/Dock reads, default "d"

    static const char garbage[] = "\x01\x02\xff[\xfe=\n=x\n\0\0";
    // sizeof minus one drops the literal's terminating NUL but keeps the embedded ones as file
    // bytes.
    QTest::newRow("binary garbage") << QByteArray(garbage, sizeof garbage - 1) << "d";
    QTest::newRow("unterminated section") << QByteArray("[Settings\nDock=1\n") << "1";
    QTest::newRow("key without value") << QByteArray("[Settings]\nDock\n") << "d";
    QTest::newRow("invalid UTF-8")
        << QByteArray("[Settings]\nDock=\xff\xfe\n") << QString::fromUtf8("\uFFFD\uFFFD");
    QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBF[Settings]\nDock=1\n") << "1";
    QTest::newRow("CRLF line ends") << QByteArray("[Settings]\r\nDock=1\r\n") << "1";
    QTest::newRow("blanks around =") << QByteArray("[Settings]\n  Dock  =  1  \n") << "1";
    QTest::newRow("comment line") << QByteArray("[Settings]\n;Dock=0\nDock=1\n") << "1";
    QTest::newRow("later line wins") << QByteArray("[Settings]\nDock=0\nDock=1\n") << "1";
    QTest::newRow("section repeated")
        << QByteArray("[Settings]\nDock=0\n[Skin]\nType=px\n[Settings]\nDock=1\n") << "1";
    // A key before any header belongs to the top-level section, not to Settings, so Dock reads as
    // absent.
    QTest::newRow("keys outside sections") << QByteArray("Dock=1\n[Settings]\n") << "d";
    QTest::newRow("empty file") << QByteArray() << "d";
    // Found by fuzzing: written back as it stood, the escaped line break took
    // the writer's line end with it and swallowed the next key.
    QTest::newRow("escaped line break at the end") << QByteArray("[Settings]\nDock=1\\\r\r") << "1";
    QTest::newRow("open quote at the end") << QByteArray("[Settings]\nDock=\"1") << "1";
    QTest::newRow("backslash at the end") << QByteArray("[Settings]\nDock=1\\") << "1";
}

void TestStore::malformedFile() {
    QFETCH(QByteArray, file);
    QFETCH(QString, dock);
    writeStoreFile(file);
    QCOMPARE(Core::Store::get("Settings", "Dock", "d"), dock);
    QVERIFY(Core::Store::save("Settings", "OnTop", "True"));
    QCOMPARE(Core::Store::get("Settings", "OnTop", "x"), QStringLiteral("True"));
    // Dock is checked again after the save because the rewrite must keep every value that was
    // readable before.
    QCOMPARE(Core::Store::get("Settings", "Dock", "d"), dock);
    QCOMPARE(getInOtherProcess("Settings", "Dock", "d"), dock);
}

// Each value sets up one way for a save to fail; Q_DECLARE_METATYPE lets it serve as a test data
// column.
enum class Blocker { FolderIsFile, StoreIsFolder, ReadOnlyFolder, LockHeld, EmptyKey };
Q_DECLARE_METATYPE(Blocker)

void TestStore::saveFailure_data() {
    QTest::addColumn<Blocker>("blocker");
    QTest::newRow("store folder is a file") << Blocker::FolderIsFile;
    QTest::newRow("store file is a folder") << Blocker::StoreIsFolder;
    QTest::newRow("read-only folder") << Blocker::ReadOnlyFolder;
    QTest::newRow("lock held by another writer") << Blocker::LockHeld;
    QTest::newRow("empty key") << Blocker::EmptyKey;
}

// A good save comes first and the file's bytes are kept, so the test can check that the failed
// save changed nothing.
void TestStore::saveFailure() {
    QFETCH(Blocker, blocker);
    const QString folder = QFileInfo(testEnv.storeFile()).absolutePath();
    QVERIFY(Core::Store::save("Settings", "Dock", "1"));
    const QByteArray before = readStoreFile();
    std::unique_ptr<QLockFile> lock;
    QString key = QStringLiteral("Dock");

    switch (blocker) {
    // Replaces the store's folder with an empty regular file, so no file can exist at the store's
    // path.
    case Blocker::FolderIsFile: {
        testEnv.clearStore();
        QVERIFY(QDir(folder).removeRecursively());
        QFile f(folder);
        QVERIFY(f.open(QIODevice::WriteOnly));
        break;
    }
    case Blocker::StoreIsFolder:
        testEnv.clearStore();
        // mkpath makes a folder at the store file's own path.
        QVERIFY(QDir().mkpath(testEnv.storeFile()));
        break;
    case Blocker::ReadOnlyFolder:
        // The superuser can write into a read-only folder, so this case could not make the save
        // fail and is skipped.
        if (::geteuid() == 0)
            QSKIP("file permissions do not bind the superuser");
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
        break;
    case Blocker::LockHeld:
        // Holds the lock file at the store's path plus .lock. tryLock(0) takes it without waiting,
        // and it stays held until lock is reset below.
        lock = std::make_unique<QLockFile>(testEnv.storeFile() + ".lock");
        QVERIFY(lock->tryLock(0));
        break;
    case Blocker::EmptyKey:
        // An empty key must make the save fail on its own, with nothing else in the way.
        key.clear();
        break;
    }

    // Every blocker must make save report failure rather than appear to succeed.
    QVERIFY(!Core::Store::save("Settings", key, "0"));
    // With the folder or the file replaced there is nothing to read, so the default comes back. In
    // the other cases the earlier Dock=1 must still be read.
    QCOMPARE(Core::Store::get("Settings", "Dock", "absent"),
             blocker == Blocker::FolderIsFile || blocker == Blocker::StoreIsFolder
                 ? QStringLiteral("absent")
                 : QStringLiteral("1"));
    // Where the old file is still there, the failed save must not have touched a byte of it.
    if (blocker == Blocker::ReadOnlyFolder || blocker == Blocker::LockHeld)
        QCOMPARE(readStoreFile(), before);

    // Once the obstacle is gone, saving works again.
    lock.reset();
    // The lock was released above. Whatever was put in the way of the folder or file is removed
    // here, and write permission is restored below, so the next save needs no other reset.
    if (blocker == Blocker::StoreIsFolder)
        QVERIFY(QDir(testEnv.storeFile()).removeRecursively());
    if (blocker == Blocker::FolderIsFile)
        QVERIFY(QFile::remove(folder));
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QVERIFY(Core::Store::save("Settings", "Dock", "0"));
    QCOMPARE(Core::Store::get("Settings", "Dock", "absent"), QStringLiteral("0"));
}

// A program killed while saving leaves its lock file behind; the next save
// must not wait for it.
void TestStore::lockOfKilledWriterIsTakenOver() {
    // The helper takes the lock, prints locked and is killed while holding it, so its lock file
    // stays on disk.
    QVERIFY(Core::Store::save("Settings", "Dock", "0"));
    QProcess p;
    p.start(auxPath(), {"holdlock"});
    QVERIFY(p.waitForReadyRead(10000));
    QCOMPARE(p.readLine().trimmed(), QByteArray("locked"));
    p.kill();
    QVERIFY(p.waitForFinished(10000));
    // Confirms the stale lock file exists before the timed save.
    QVERIFY(QFile::exists(testEnv.storeFile() + ".lock"));

    QElapsedTimer timer;
    timer.start();
    QVERIFY(Core::Store::save("Settings", "Dock", "1"));
    // The save must take over the stale lock in under a second instead of waiting for a holder
    // that will never release it.
    QVERIFY2(timer.elapsed() < 1000, qPrintable(QString::number(timer.elapsed())));
    QCOMPARE(Core::Store::get("Settings", "Dock", "x"), QStringLiteral("1"));
}

// Only a regular file of bounded size is read: what else may lie at the
// store's path must neither block nor flood a program, and no save may
// replace the user's file with what little was read of it.
enum class Oddity { Fifo, EndlessDevice, Oversized, LinkToFile };
Q_DECLARE_METATYPE(Oddity)

void TestStore::oddStoreFile_data() {
    QTest::addColumn<Oddity>("oddity");
    QTest::newRow("named pipe") << Oddity::Fifo;
    QTest::newRow("link to /dev/zero") << Oddity::EndlessDevice;
    QTest::newRow("larger than 4 MiB") << Oddity::Oversized;
    QTest::newRow("link to a regular file") << Oddity::LinkToFile;
}

// The odd file is set up at the store's path, then read and written from helper processes, and
// finally the path is checked to be as it was.
void TestStore::oddStoreFile() {
    QFETCH(Oddity, oddity);
    const QString path = testEnv.storeFile();
    const QByteArray encoded = QFile::encodeName(path);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QByteArray big;
    const QString target = testEnv.root() + "/elsewhere.ini";
    switch (oddity) {
    case Oddity::Fifo:
        // A FIFO with no writer would block an open for reading.
        QCOMPARE(::mkfifo(encoded.constData(), 0600), 0);
        break;
    case Oddity::EndlessDevice:
        QVERIFY(QFile::link("/dev/zero", path));
        break;
    case Oddity::Oversized:
        big = "[Settings]\nDock=1\n";
        // Appends comment lines of 1002 bytes until the size passes Core::Store::MaxFileSize. The
        // Dock=1 at the top must not be read, since the file as a whole is too large.
        while (big.size() <= Core::Store::MaxFileSize)
            big += ";" + QByteArray(1000, 'x') + "\n";
        writeStoreFile(big);
        break;
    case Oddity::LinkToFile: {
        QFile f(target);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[Settings]\nDock=1\n");
        f.close();
        // The store path becomes a symbolic link to a regular file elsewhere, which the store must
        // read and write through.
        QVERIFY(QFile::link(target, path));
        break;
    }
    }

    // In other processes, so that a reader that blocks fails the test
    // instead of hanging it.
    const auto run = [](const QStringList& args, int* exitCode, QByteArray* err) {
        QProcess p;
        p.start(auxPath(), args);
        const bool done = p.waitForFinished(5000);
        if (!done) {
            p.kill();
            p.waitForFinished();
        }
        *exitCode = done && p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        *err = p.readAllStandardError();
        return QString::fromUtf8(p.readAllStandardOutput());
    };
    int code = 0;
    QByteArray err;
    // The get helper must exit normally in every case, returning the default when it cannot read.
    const QString got = run({"get", "Settings", "Dock", "d"}, &code, &err);
    QCOMPARE(code, 0);
    // The set run overwrites code and err, so the checks below are about the save.
    run({"set", "Settings", "Dock", "0"}, &code, &err);

    // A link to a regular file is followed: the read sees Dock=1, the save succeeds, the link
    // stays a link, and the new value lands in the target file.
    if (oddity == Oddity::LinkToFile) {
        QCOMPARE(got, QStringLiteral("1"));
        QCOMPARE(code, 0);
        QVERIFY(QFileInfo(path).isSymLink());
        QCOMPARE(Core::Store::get("Settings", "Dock", "d"), QStringLiteral("0"));
        QFile f(target);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.readAll().contains("Dock=0"));
        return;
    }
    QCOMPARE(got, QStringLiteral("d"));
    // In the other cases the save is refused. The set helper exits with 3, and its error output
    // names the store path and the words settings file.
    QCOMPARE(code, 3);
    QVERIFY2(err.contains(encoded) && err.contains("settings file"), err.constData());
    QCOMPARE(Core::Store::get("Settings", "Dock", "d"), QStringLiteral("d"));
    // A save in this process must fail as well, rather than replace the odd file with a regular
    // one.
    QVERIFY(!Core::Store::save("Settings", "Dock", "0"));
    struct stat st {};
    // lstat looks at the path itself, not at where a link points.
    QCOMPARE(::lstat(encoded.constData(), &st), 0);
    switch (oddity) {
    case Oddity::Fifo:
        QVERIFY(S_ISFIFO(st.st_mode));
        break;
    case Oddity::EndlessDevice:
        QVERIFY(S_ISLNK(st.st_mode));
        QCOMPARE(QFileInfo(path).symLinkTarget(), QStringLiteral("/dev/zero"));
        break;
    default:
        // The oversized file must be byte for byte what was written: no save replaced it with the
        // part that was read.
        QCOMPARE(readStoreFile(), big);
        break;
    }
}

// Each row names a reader, the text to store and the default text. The default is itself a text
// and is converted by the reader's own rules.
void TestStore::convenienceReaders_data() {
    QTest::addColumn<QString>("reader");
    QTest::addColumn<QString>("stored"); // a null text: the key is absent
    QTest::addColumn<QString>("def");
    QTest::addColumn<double>("expected");

    QTest::newRow("integer") << "integer"
                             << "-150"
                             << "100" << -150.0;
    QTest::newRow("integer absent") << "integer" << QString() << "100" << 100.0;
    QTest::newRow("integer letters") << "integer"
                                     << "abc"
                                     << "20" << 20.0;
    QTest::newRow("integer empty") << "integer"
                                   << ""
                                   << "20" << 20.0;
    QTest::newRow("integer clamped") << "integer"
                                     << "40000"
                                     << "100" << 32767.0;
    // A default the reader cannot convert gives 0.
    QTest::newRow("integer unreadable default") << "integer" << QString() << "x" << 0.0;
    QTest::newRow("small integer") << "small"
                                   << "2"
                                   << "0" << 2.0;
    QTest::newRow("small integer clamped") << "small"
                                           << "300"
                                           << "0" << 255.0;
    QTest::newRow("small integer negative") << "small"
                                            << "-1"
                                            << "0" << 0.0;
    QTest::newRow("number") << "number"
                            << "2.5"
                            << "3" << 2.5;
    QTest::newRow("number letters") << "number"
                                    << "three"
                                    << "3" << 3.0;
    // A flag reads the tick form too, so a stored 0 is off despite a default of True.
    QTest::newRow("flag absent") << "flag" << QString() << "True" << 1.0;
    QTest::newRow("flag tick form") << "flag"
                                    << "0"
                                    << "True" << 0.0;
    QTest::newRow("flag unreadable, default on") << "flag"
                                                 << "yes"
                                                 << "True" << 1.0;
    QTest::newRow("flag unreadable, default off") << "flag"
                                                  << "yes"
                                                  << "False" << 0.0;
    // A stored 2 with a default of 0 gives 1, so a tick count other than 0 or 1 reads as ticked
    // rather than as the default.
    QTest::newRow("tick") << "tick"
                          << "2"
                          << "0" << 1.0;
    QTest::newRow("tick absent") << "tick" << QString() << "1" << 1.0;
    // An unreadable tick gives the converted default, here 0.
    QTest::newRow("tick letters") << "tick"
                                  << "x"
                                  << "0" << 0.0;
}

void TestStore::convenienceReaders() {
    QFETCH(QString, reader);
    QFETCH(QString, stored);
    QFETCH(QString, def);
    QFETCH(double, expected);
    // A null stored text means nothing is saved, leaving the key absent. An empty but non-null
    // text is saved as empty.
    if (!stored.isNull())
        QVERIFY(Core::Store::save("Settings", "Value", stored));
    double got = -1;
    // Each reader's result is turned into a double so that one expected column serves all five
    // readers.
    if (reader == "integer")
        got = Core::Store::getInteger("Settings", "Value", def);
    else if (reader == "small")
        got = Core::Store::getSmallInteger("Settings", "Value", def);
    else if (reader == "number")
        got = Core::Store::getNumber("Settings", "Value", def);
    else if (reader == "flag")
        got = Core::Store::getFlag("Settings", "Value", def) ? 1 : 0;
    else if (reader == "tick")
        got = Core::Store::getTick("Settings", "Value", def);
    QCOMPARE(got, expected);
}

// Every writer overwrites its own key with texts of the same length, so the
// file never changes size: a writer that merged into a stale picture of the
// file would put back another writer's older value.
void TestStore::concurrentSaversLoseNothing() {
    const int writers = 4;
    const int count = 40;
    for (int i = 0; i < writers; ++i)
        QVERIFY(Core::Store::save("Modules", Core::Keys::Modules::nameKey(i), "v0000"));
    QVERIFY(Core::Store::save("Modules", Core::Keys::Modules::exeKey(0), "v0000"));

    std::vector<std::unique_ptr<QProcess>> procs;
    for (int i = 0; i < writers; ++i) {
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(auxPath(),
                 {"hammer", "Modules", QStringLiteral("Name%1").arg(i), QString::number(count)});
        QVERIFY(p->waitForStarted());
        procs.push_back(std::move(p));
    }
    // This process saves too, while the others run.
    for (int n = 1; n <= count; ++n) {
        const QString value = QStringLiteral("v%1").arg(n, 4, 10, QLatin1Char('0'));
        QVERIFY(Core::Store::save("Modules", "Exe0", value));
        // A read right after each of its own saves must see that save, even while other processes
        // are saving.
        QCOMPARE(Core::Store::get("Modules", "Exe0", {}), value);
    }
    for (auto& p : procs) {
        QVERIFY(p->waitForFinished(60000));
        QCOMPARE(p->exitStatus(), QProcess::NormalExit);
        QCOMPARE(p->exitCode(), 0);
    }
    // Here v0040: the last save to each key must survive.
    const QString last = QStringLiteral("v%1").arg(count, 4, 10, QLatin1Char('0'));
    for (int i = 0; i < writers; ++i)
        QCOMPARE(Core::Store::get("Modules", Core::Keys::Modules::nameKey(i), {}), last);
    QCOMPARE(Core::Store::get("Modules", "Exe0", {}), last);
}

// Another program saves texts of the same length in quick succession; each is
// read here the moment the other program reports it saved.
void TestStore::sameSizeSavesOfOtherProcessAreSeen() {
    // The helper saves each line it reads from standard input and answers ok. The values are
    // single digits, so every save leaves the file the same size, and each must be read here right
    // after the ok.
    QVERIFY(Core::Store::save("Settings", "ShowTime", "0"));
    QCOMPARE(Core::Store::get("Settings", "ShowTime", {}), QStringLiteral("0"));

    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(auxPath(), {"serve", "Settings", "ShowTime"});
    QVERIFY(p.waitForStarted());
    for (int i = 1; i <= 200; ++i) {
        const QString value = QString::number(i % 10);
        p.write(value.toUtf8() + '\n');
        // Waits until a whole line has arrived, since one ready-read may bring only part of it.
        while (!p.canReadLine())
            QVERIFY(p.waitForReadyRead(10000));
        QCOMPARE(p.readLine().trimmed(), QByteArray("ok"));
        QCOMPARE(Core::Store::get("Settings", "ShowTime", {}), value);
    }
    p.closeWriteChannel();
    QVERIFY(p.waitForFinished(10000));
}

// The hardest case for a cache: another program changes the file in place to
// the same size and the modification time stays as it was, as two saves
// within one clock tick of the file system leave it.
static void changeInPlaceKeepingStat(const QByteArray& from, const QByteArray& to) {
    // Records the file's stat and rewrites its bytes with a same-length replacement through
    // ReadWrite, so the inode stays. It then puts back the old access and modification times with
    // utimensat and checks that inode, size and modification time all match, so only the content
    // differs.
    const QByteArray path = QFile::encodeName(testEnv.storeFile());
    struct stat before {};
    QCOMPARE(::stat(path.constData(), &before), 0);

    QByteArray bytes = readStoreFile();
    QVERIFY(bytes.contains(from));
    // Equal lengths keep the size, which matters because the file is opened without truncation.
    QCOMPARE(from.size(), to.size());
    bytes.replace(from, to);
    {
        QFile f(testEnv.storeFile());
        QVERIFY(f.open(QIODevice::ReadWrite)); // in place: the inode stays
        QCOMPARE(f.write(bytes), bytes.size());
    }
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    QCOMPARE(::utimensat(AT_FDCWD, path.constData(), times, 0), 0);

    struct stat after {};
    QCOMPARE(::stat(path.constData(), &after), 0);
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(after.st_size, before.st_size);
    QCOMPARE(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    QCOMPARE(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
}

// A get after such a change must return the new text even though nothing in the file's stat shows
// a change.
void TestStore::sameSizeChangeWithUnchangedStatIsSeen() {
    QVERIFY(Core::Store::save("Alarm", "Time", "07:30:00"));
    QVERIFY(Core::Store::save("Alarm", "Type", "0"));
    QCOMPARE(Core::Store::get("Alarm", "Time", {}), QStringLiteral("07:30:00"));

    changeInPlaceKeepingStat("07:30:00", "08:45:00");
    QCOMPARE(Core::Store::get("Alarm", "Time", {}), QStringLiteral("08:45:00"));

    // A save merges into the file as it is now, not as it was last read.
    changeInPlaceKeepingStat("08:45:00", "09:15:00");
    // Type is saved after the hidden change to Time, so a save that merged into an old picture of
    // the file would put 08:45:00 back.
    QVERIFY(Core::Store::save("Alarm", "Type", "1"));
    QCOMPARE(getInOtherProcess("Alarm", "Time", {}), QStringLiteral("09:15:00"));
    QCOMPARE(getInOtherProcess("Alarm", "Type", {}), QStringLiteral("1"));
}

// The ways the store file is changed after the store has settled, each leaving little or nothing
// in stat to show it.
enum class Change { ReplacedKeepingTimes, InPlaceKeepingStat, Removed, ReplacedByPipe };
Q_DECLARE_METATYPE(Change)

void TestStore::settledStoreStillSeesChanges_data() {
    QTest::addColumn<Change>("change");
    QTest::addColumn<QString>("expected");
    QTest::newRow("replaced, same size and times") << Change::ReplacedKeepingTimes << "08:45:00";
    QTest::newRow("changed in place, same size and mtime")
        << Change::InPlaceKeepingStat << "08:45:00";
    QTest::newRow("removed") << Change::Removed << "none";
    QTest::newRow("replaced by a named pipe") << Change::ReplacedByPipe << "none";
}

// A store last changed a while ago is not read again while it stays as it
// is; any change to it must still be seen at the next get.
void TestStore::settledStoreStillSeesChanges() {
    QFETCH(Change, change);
    QFETCH(QString, expected);
    QVERIFY(Core::Store::save("Alarm", "Time", "07:30:00"));
    // Sleeping 60 ms moves the file's modification time into the past, so the store counts as
    // settled.
    QThread::msleep(60); // past the file system's clock tick
    // The first get sees the saved value. The second reads the store in its settled state, before
    // the change.
    QCOMPARE(Core::Store::get("Alarm", "Time", "none"), QStringLiteral("07:30:00"));
    QCOMPARE(Core::Store::get("Alarm", "Time", "none"), QStringLiteral("07:30:00"));

    const QString path = testEnv.storeFile();
    const QByteArray encoded = QFile::encodeName(path);
    switch (change) {
    case Change::ReplacedKeepingTimes: {
        struct stat before {};
        QCOMPARE(::stat(encoded.constData(), &before), 0);
        // A new file next to the store gets the changed bytes and the old times, then is renamed
        // over the store. The path then points at a new inode with the same size and times.
        const QByteArray other = encoded + ".new";
        QFile f(QFile::decodeName(other));
        QVERIFY(f.open(QIODevice::WriteOnly));
        const QByteArray bytes = readStoreFile().replace("07:30:00", "08:45:00");
        QCOMPARE(f.write(bytes), bytes.size());
        f.close();
        const struct timespec times[2] = {before.st_atim, before.st_mtim};
        QCOMPARE(::utimensat(AT_FDCWD, other.constData(), times, 0), 0);
        QCOMPARE(::rename(other.constData(), encoded.constData()), 0);
        break;
    }
    case Change::InPlaceKeepingStat:
        changeInPlaceKeepingStat("07:30:00", "08:45:00");
        break;
    // A removed store reads as absent, giving the default none.
    case Change::Removed:
        QVERIFY(QFile::remove(path));
        break;
    case Change::ReplacedByPipe:
        QVERIFY(QFile::remove(path));
        // A pipe at the path must give the default without blocking.
        QCOMPARE(::mkfifo(encoded.constData(), 0600), 0);
        break;
    }
    QCOMPARE(Core::Store::get("Alarm", "Time", "none"), expected);
    // The pipe is removed so it does not stay at the store's path.
    if (change == Change::ReplacedByPipe)
        QFile::remove(path);
}

// Five programs saving different keys at once: every save must succeed, only
// later than it would alone, and nothing may be lost.
void TestStore::manyWritersAtOnceAllSucceed() {
    // Each of five contend helpers saves 150 keys of its own, named W<w>K<i>, all at the same time
    // as the others.
    const int writers = 5;
    const int count = 150;
    std::vector<std::unique_ptr<QProcess>> procs;
    for (int w = 0; w < writers; ++w) {
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(auxPath(),
                 {"contend", "Settings", QStringLiteral("W%1K").arg(w), QString::number(count)});
        QVERIFY(p->waitForStarted());
        procs.push_back(std::move(p));
    }
    for (auto& p : procs) {
        QVERIFY(p->waitForFinished(120000));
        QCOMPARE(p->exitCode(), 0);
        // The first field of each helper's output is its count of failed saves, which must be
        // zero.
        const QList<QByteArray> report = p->readAllStandardOutput().trimmed().split(' ');
        QCOMPARE(report.value(0), QByteArray("0")); // failed saves
    }
    for (int w = 0; w < writers; ++w) {
        // Every key from every writer must hold its value, v<i>; a lost key reads as lost.
        for (int i = 0; i < count; ++i)
            QCOMPARE(Core::Store::get("Settings", QStringLiteral("W%1K%2").arg(w).arg(i), "lost"),
                     QStringLiteral("v%1").arg(i));
    }
}

// A save waits as long as the writer holding the lock makes progress, here
// longer than it would wait for a writer that makes none.
void TestStore::waitsWhileTheWriterAheadProgresses() {
    // The busy helper is given 5 and prints locked once it holds the lock, changing the file while
    // it keeps the lock.
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(auxPath(), {"busy", "5"});
    QVERIFY(p.waitForReadyRead(10000));
    QCOMPARE(p.readLine().trimmed(), QByteArray("locked"));
    QElapsedTimer timer;
    timer.start();
    QVERIFY(Core::Store::save("Settings", "Dock", "1"));
    // More than four seconds shows the save waited for the busy writer instead of taking over its
    // lock as stale.
    QVERIFY2(timer.elapsed() > 4000, qPrintable(QString::number(timer.elapsed())));
    QVERIFY(p.waitForFinished(10000));
    QCOMPARE(p.exitCode(), 0);
    QCOMPARE(getInOtherProcess("Settings", "Dock", "absent"), QStringLiteral("1"));
    // The writer changed the file again and again meanwhile (how often
    // depends on how busy the machine is: every 200 ms plus a flush to disk).
    QVERIFY(getInOtherProcess("Busy", "Tick", "absent").toInt() >= 3);
}

// Keys saved together reach the file together and read back exactly; the
// file is replaced once.
void TestStore::groupSaveIsAllOrNothing() {
    // A key outside the group must survive the group save.
    QVERIFY(Core::Store::save("Modules", "Name5", "stays"));
    // The group mixes a comma, an empty text and an at-sign text, each of which must read back
    // exactly in a fresh process.
    const Core::Store::KeyTexts values = {
        {"Name0", "A, b"}, {"Exe0", "/p/a"}, {"Name1", ""}, {"Exe1", "@x"}};
    QVERIFY(Core::Store::saveAll("Modules", values));
    for (const auto& [key, text] : values)
        QCOMPARE(getInOtherProcess("Modules", key, "absent"), text);
    QCOMPARE(Core::Store::get("Modules", "Name5", "absent"), QStringLiteral("stays"));
    // One empty key makes the whole group fail, so the valid Name0 value B in it must not be
    // written either.
    QVERIFY(!Core::Store::saveAll("Modules", Core::Store::KeyTexts{{"Name0", "B"}, {"", "x"}}));
    QCOMPARE(Core::Store::get("Modules", "Name0", "absent"), QStringLiteral("A, b"));
}

// Builds main with a QCoreApplication and no GUI, then runs every test slot.
QTEST_GUILESS_MAIN(TestStore)
#include "tst_store.moc"
