// Telling a skin file's format by its sections, and the values outside the key
// table that the clock and the skin browser both read the same way.
#include "skin/inireader.h"
#include "skin/skinformat.h"
#include "tests/support/testenv.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace Dialmere;

static TestEnv testEnv;

namespace {
// Resolves the shipped skins folder from this source file's own location, two levels up, so the
// sample tests read the skins from the source tree whatever folder the test runs in.
QString sourceSkins() {
    return QDir::cleanPath(QFileInfo(QStringLiteral(__FILE__)).absolutePath() + "/../../skins");
}
} // namespace

class TestSkinFormat : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_tmp;
    // Writes each row's text over one file in the temporary folder, truncating what an earlier row
    // left; on a failed open it only warns and still returns the path, so that row then fails on
    // its comparison.
    QString write(const QString& name, const QByteArray& text) {
        QFile f(m_tmp.filePath(name));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            qWarning("cannot write %s", qPrintable(name));
        f.write(text);
        return f.fileName();
    }

private slots:
    // Rows pair a file's bytes with the type code expected back, "dm", "px" or "ol", or an empty
    // string where no format is recognised.
    void recognise_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("type");
        QTest::newRow("own, full") << QByteArray("[skin]\nname=A\n[background]\nimage=a.png\n"
                                                 "[clock]\noffset=1,2\nfontcolor=1,2,3\n")
                                   << "dm";
        QTest::newRow("own, picture only") << QByteArray("[background]\nimage=a.png\n") << "dm";
        QTest::newRow("own, texts only") << QByteArray("[skin]\nname=Texts\n") << "dm";
        QTest::newRow("pendrix") << QByteArray("[window settings]\nSKIN=a.bmp\nWIDTH=10\n"
                                               "[clock settings]\nx=1\nColorR=3\n")
                                 << "px";
        QTest::newRow("pendrix, names in other case")
            << QByteArray("[WINDOW SETTINGS]\nskin=a.bmp\n") << "px";
        // Its [skin] section (the transparent colour) is no own-format section.
        QTest::newRow("olvo") << QByteArray("[Info]\nSkinName=O\nauthor=me\n[skin]\n"
                                            "transcolor=000255000\n[Font]\nOffset=3\nbold=true\n")
                              << "ol";
        QTest::newRow("olvo, font only") << QByteArray("[font]\nfontsize=9\n") << "ol";
        // Two own-format keys (name, author) stand against one Olvo key (font), so the own format
        // wins the count.
        QTest::newRow("more own keys than olvo keys")
            << QByteArray("[skin]\nname=A\nauthor=B\n[Font]\nfont=Serif\n") << "dm";
        // One own key and one Olvo key: the tie goes to the own format.
        QTest::newRow("as many: own first")
            << QByteArray("[background]\nimage=a.png\n[Info]\nSkinName=O\n") << "dm";
        QTest::newRow("other program's settings")
            << QByteArray("[Desktop Entry]\nName=Editor\nExec=editor\n") << "";
        // A transcolor key alone counts for neither format: it is no own key, and on its own it is
        // not enough to tell an Olvo skin.
        QTest::newRow("olvo transparent colour alone")
            << QByteArray("[skin]\ntranscolor=1\n") << "";
        // Section headers alone count for nothing; a format is told only by keys that carry
        // values.
        QTest::newRow("sections without keys")
            << QByteArray("[skin]\n[background]\n[clock]\n[Font]\n") << "";
        QTest::newRow("keys with empty values") << QByteArray("[background]\nimage=\n") << "";
        QTest::newRow("empty file") << QByteArray() << "";
        // The explicit length of 16 keeps the embedded NUL bytes, which the C-string constructor
        // would stop at.
        QTest::newRow("not text") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) << "";
        // Only the head of a file is read: a skin says what it is at once.
        const QByteArray comments =
            QByteArray("; a comment line of a large file\n").repeated(32768);
        // The repeated line is 33 bytes, so the block is 32768 × 33 = 1,081,344 bytes; the keys
        // before it still decide the type.
        QTest::newRow("a skin, then a megabyte of comments")
            << QByteArray("[background]\nimage=a.png\n") + comments << "dm";
        // The same keys placed after that block lie past the read bound, so nothing is seen.
        QTest::newRow("its sections beyond the read bound")
            << comments + QByteArray("[background]\nimage=a.png\n") << "";
        // RecogniseMaxBytes - 10 newlines leave 10 bytes inside the bound, fewer than the 13 of
        // "[background]\n" alone, so no whole key is read and the type stays empty.
        QTest::newRow("a key cut by the read bound")
            << QByteArray(Skins::SkinFormat::RecogniseMaxBytes - 10, '\n') +
                   QByteArray("[background]\nimage=a.png\n")
            << "";
    }
    void recognise() {
        QFETCH(QByteArray, text);
        QFETCH(QString, type);
        QCOMPARE(Skins::SkinFormat::recogniseType(write("skin.ini", text)), type);
    }

    // A folder, a missing file and an empty path all give an empty type rather than an error.
    void recogniseNoRegularFile() {
        QCOMPARE(Skins::SkinFormat::recogniseType(m_tmp.path()), QString());
        QCOMPARE(Skins::SkinFormat::recogniseType(m_tmp.filePath("absent.ini")), QString());
        QCOMPARE(Skins::SkinFormat::recogniseType(QString()), QString());
    }

    // Each sample skin we ship is told as the format it was drawn in.
    void sampleSkins_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("type");
        QTest::newRow("almanac") << "almanac/almanac.ini"
                                 << "dm";
        QTest::newRow("ember") << "ember/ember.ini"
                               << "dm";
        QTest::newRow("marshlight") << "marshlight/marshlight.ini"
                                    << "px";
        QTest::newRow("tidewater") << "tidewater/tidewater.ini"
                                   << "dm";
        QTest::newRow("verdigris") << "verdigris/verdigris.ini"
                                   << "ol";
    }
    // Each row's relative path is joined to sourceSkins(), so the file is read where it lies in
    // the source tree.
    void sampleSkins() {
        QFETCH(QString, file);
        QFETCH(QString, type);
        QCOMPARE(Skins::SkinFormat::recogniseType(sourceSkins() + "/" + file), type);
    }

    // Besides the type, rows give the shown and hidden picture values and the transparent colour
    // as an RGB integer; 0xFF00FF is what comes back when no colour is named, and "ERROR" where an
    // own skin names no picture.
    void picturesAndTransparentColour_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("hidden");
        QTest::addColumn<qint32>("transparent");
        QTest::newRow("own") << QByteArray("[background]\nimage=a.png\nhideimage=b.png\n") << "dm"
                             << "a.png"
                             << "b.png" << 0xFF00FF;
        QTest::newRow("own, none named") << QByteArray("[skin]\nname=A\n") << "dm"
                                         << "ERROR"
                                         << "ERROR" << 0xFF00FF;
        QTest::newRow("pendrix") << QByteArray("[window settings]\nSKIN=a.bmp\nSKINUP=b.bmp\n")
                                 << "px"
                                 << "a.bmp"
                                 << "b.bmp" << 0xFF00FF;
        // Olvo pictures come back as main.bmp and shade.bmp whatever the text holds, and this row
        // expects transcolor=000255000 as 0x00FF00.
        QTest::newRow("olvo, green cut away")
            << QByteArray("[skin]\ntranscolor=000255000\n[Font]\nfont=x\n") << "ol"
            << "main.bmp"
            << "shade.bmp" << 0x00FF00;
        QTest::newRow("olvo, no colour named") << QByteArray("[Font]\nfont=x\n") << "ol"
                                               << "main.bmp"
                                               << "shade.bmp" << 0xFF00FF;
        // Only an Olvo skin names its transparent colour.
        QTest::newRow("own with a transcolor key")
            << QByteArray("[skin]\ntranscolor=000255000\n[background]\nimage=a.png\n") << "dm"
            << "a.png"
            << "ERROR" << 0xFF00FF;
    }
    // The recognised type is checked first and then passed on to pictureValue and transColour, so
    // a wrong recognition shows up as the first failing comparison.
    void picturesAndTransparentColour() {
        QFETCH(QByteArray, text);
        QFETCH(QString, type);
        QFETCH(QString, shown);
        QFETCH(QString, hidden);
        QFETCH(qint32, transparent);
        const QString file = write("pictures.ini", text);
        QCOMPARE(Skins::SkinFormat::recogniseType(file), type);
        QCOMPARE(Skins::SkinFormat::pictureValue(file, type, false), shown);
        QCOMPARE(Skins::SkinFormat::pictureValue(file, type, true), hidden);
        QCOMPARE(Skins::SkinFormat::transColour(file, type), transparent);
    }
};

QTEST_MAIN(TestSkinFormat)
#include "tst_skinformat.moc"
