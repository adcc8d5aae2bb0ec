// The watch of a skin's files: a save is one change however the editor
// writes it (in place, in pieces, or a new file renamed over the old one),
// and a change that leaves the skin's files as they were is none.
#include "clock/skinwatch.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>

using namespace Dialmere::Clock;

namespace {

void write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// How an editor that keeps a backup saves: a new file, renamed over the old.
void replace(const QString& path, const QByteArray& bytes) {
    const QString temp = path + QStringLiteral(".new");
    write(temp, bytes);
    QVERIFY(std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(path).constData()) ==
            0);
}

// Long enough for a change that was going to be told to be told: the settle
// time and the file system's notice, well within what a person waits.
constexpr int QuietMs = SkinWatch::SettleMs + 700;

} // namespace

class TestSkinWatch : public QObject {
    Q_OBJECT

private slots:
    void oneSaveIsOneChange_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("in place") << "in place";
        QTest::newRow("in pieces") << "in pieces";
        QTest::newRow("renamed over") << "renamed over";
        QTest::newRow("picture renamed over") << "picture";
        QTest::newRow("removed and back") << "removed and back";
    }
    void oneSaveIsOneChange() {
        QFETCH(QString, how);
        QTemporaryDir dir;
        const QString ini = dir.filePath("skin.ini"), face = dir.filePath("face.png");
        write(ini, "[skin]\nname=A\n");
        write(face, "picture");
        SkinWatch watch;
        watch.watch({ini, face, QString()});
        QSignalSpy changed(&watch, &SkinWatch::changed);

        for (int save = 1; save <= 2; ++save) {
            const QByteArray text = "[skin]\nname=B" + QByteArray::number(save) + "\n";
            if (how == QLatin1String("in place")) {
                write(ini, text);
            } else if (how == QLatin1String("in pieces")) {
                write(ini, QByteArray());
                write(ini, text.left(5));
                write(ini, text);
            } else if (how == QLatin1String("renamed over")) {
                replace(ini, text);
            } else if (how == QLatin1String("picture")) {
                replace(face, "picture " + QByteArray::number(save));
            } else {
                QVERIFY(QFile::remove(ini));
                QTest::qWait(50);
                write(ini, text);
            }
            QTRY_COMPARE_WITH_TIMEOUT(changed.size(), save, 2000);
            // Told once, not once per write: nothing more comes of this save.
            QTest::qWait(QuietMs);
            QCOMPARE(changed.size(), save);
        }
    }

    void otherFilesAreNoChange() {
        QTemporaryDir dir;
        const QString ini = dir.filePath("skin.ini");
        write(ini, "[skin]\n");
        SkinWatch watch;
        watch.watch({ini});
        QSignalSpy changed(&watch, &SkinWatch::changed);
        // An editor's swap file beside the skin, written again and again.
        for (int i = 0; i < 3; ++i)
            write(dir.filePath(".skin.ini.swp"), QByteArray::number(i));
        // Nothing is told within a bound that a change would have needed.
        QTest::qWait(QuietMs);
        QCOMPARE(changed.size(), 0);
    }

    void stopsWhenAskedTo() {
        QTemporaryDir dir;
        const QString ini = dir.filePath("skin.ini");
        write(ini, "[skin]\n");
        SkinWatch watch;
        watch.watch({ini});
        watch.watch({});
        QSignalSpy changed(&watch, &SkinWatch::changed);
        write(ini, "[skin]\nname=changed\n");
        QTest::qWait(QuietMs);
        QCOMPARE(changed.size(), 0);
    }
};

QTEST_GUILESS_MAIN(TestSkinWatch)
#include "tst_skinwatch.moc"
