/*
 * Checks the skin INI reader against files written to a temporary folder and against the same
 * bytes handed over in memory. Every lookup names a section and a key and gets back a trimmed
 * text, with "ERROR" standing for anything absent, empty or unreadable. The data rows cover name
 * matching, quote and blank handling, line endings, comments, duplicates and character sets.
 * Further slots cover the length cut on values, paths that cannot be read as ordinary files, and
 * inputs larger than the read limit or full of arbitrary bytes.
 */
#include "skin/inireader.h"
#include "tests/support/testenv.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using namespace Dialmere;

static TestEnv testEnv;

class TstIniReader : public QObject {
    Q_OBJECT

private:
    // Holds every file the tests write; by default a QTemporaryDir removes itself and its contents
    // when destroyed.
    QTemporaryDir m_dir;
    // Numbers the files so each call to writeFile gets a name no earlier call used.
    int m_count = 0;

    // Writes the bytes to a new file named f1.ini, f2.ini and so on, and returns its path.
    QString writeFile(const QByteArray& bytes) {
        const QString path = m_dir.filePath(QStringLiteral("f%1.ini").arg(++m_count));
        QFile f(path);
        // A failed open or short write stops the whole run, since a test reading a partial file
        // would fail for the wrong reason.
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

private slots:
    void readsValues_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");

        // Empty and Blank look present, but as the rows below show, a value that is empty or only
        // blanks reads the same as a missing key.
        const QByteArray skin = "[Skin]\nName=Brass\nEmpty=\nBlank=   \n";
        QTest::newRow("plain") << skin << "Skin"
                               << "Name"
                               << "Brass";
        QTest::newRow("missing section") << skin << "Info"
                                         << "Name"
                                         << "ERROR";
        QTest::newRow("missing key") << skin << "Skin"
                                     << "Author"
                                     << "ERROR";
        // No key name matches the line "=x", whether it is asked for as empty or as blanks that
        // trim to empty.
        QTest::newRow("empty key name") << QByteArray("[Skin]\n=x\n") << "Skin"
                                        << ""
                                        << "ERROR";
        QTest::newRow("blank key name") << QByteArray("[Skin]\n=x\n") << "Skin"
                                        << "  "
                                        << "ERROR";
        QTest::newRow("empty value") << skin << "Skin"
                                     << "Empty"
                                     << "ERROR";
        QTest::newRow("value of blanks") << skin << "Skin"
                                         << "Blank"
                                         << "ERROR";
        QTest::newRow("empty file") << QByteArray() << "Skin"
                                    << "Name"
                                    << "ERROR";

        // Names: case-free, without surrounding blanks on either side.
        QTest::newRow("case-free names") << QByteArray("[sKIN]\nnAME=x\n") << "SKIN"
                                         << "name"
                                         << "x";
        QTest::newRow("blanks around names")
            << QByteArray("  [ Skin\t]  \n\t Name  =x\n") << " Skin "
            << "Name\t"
            << "x";
        QTest::newRow("blank inside name counts") << QByteArray("[Skin]\nPic ture=x\n") << "Skin"
                                                  << "Picture"
                                                  << "ERROR";

        // Values: trimmed, one pair of quotes removed, leading spaces removed.
        QTest::newRow("blanks around value") << QByteArray("[S]\nk=  \t two words \t \n") << "S"
                                             << "k"
                                             << "two words";
        QTest::newRow("double quotes") << QByteArray("[S]\nk=\"quoted\"\n") << "S"
                                       << "k"
                                       << "quoted";
        QTest::newRow("single quotes") << QByteArray("[S]\nk='quoted'\n") << "S"
                                       << "k"
                                       << "quoted";
        QTest::newRow("quoted, leading spaces") << QByteArray("[S]\nk=\"   x  \"\n") << "S"
                                                << "k"
                                                << "x  ";
        // Quotes come off first and leading spaces after, so three spaces inside quotes give an
        // empty text, while empty quotes read as absent.
        QTest::newRow("quoted spaces only") << QByteArray("[S]\nk=\"   \"\n") << "S"
                                            << "k"
                                            << "";
        QTest::newRow("empty quotes") << QByteArray("[S]\nk=\"\"\n") << "S"
                                      << "k"
                                      << "ERROR";
        // Only the outermost pair goes, so the inner quotes stay.
        QTest::newRow("one pair only") << QByteArray("[S]\nk=\"\"x\"\"\n") << "S"
                                       << "k"
                                       << "\"x\"";
        QTest::newRow("mismatched quotes") << QByteArray("[S]\nk=\"x'\n") << "S"
                                           << "k"
                                           << "\"x'";
        QTest::newRow("lone quote") << QByteArray("[S]\nk=\"\n") << "S"
                                    << "k"
                                    << "\"";
        QTest::newRow("equals in value") << QByteArray("[S]\nk=a=b\n") << "S"
                                         << "k"
                                         << "a=b";
        QTest::newRow("semicolon in value") << QByteArray("[S]\nk=a ; b\n") << "S"
                                            << "k"
                                            << "a ; b";
        // A stored ERROR cannot be told apart from a missing value.
        QTest::newRow("literal ERROR") << QByteArray("[S]\nk=ERROR\n") << "S"
                                       << "k"
                                       << "ERROR";

        // Line structure.
        QTest::newRow("CRLF") << QByteArray("[S]\r\nk=v\r\nm=w\r\n") << "S"
                              << "m"
                              << "w";
        QTest::newRow("CRLF value has no CR") << QByteArray("[S]\r\nk=v\r\n") << "S"
                                              << "k"
                                              << "v";
        QTest::newRow("lone CR") << QByteArray("[S]\rk=v\rm=w") << "S"
                                 << "m"
                                 << "w";
        QTest::newRow("no final line end") << QByteArray("[S]\nk=v") << "S"
                                           << "k"
                                           << "v";
        QTest::newRow("semicolon comment") << QByteArray("[S]\n;k=c\nk=v\n") << "S"
                                           << "k"
                                           << "v";
        QTest::newRow("hash comment") << QByteArray("[S]\n  # k=c\nk=v\n") << "S"
                                      << "k"
                                      << "v";
        QTest::newRow("line without equals") << QByteArray("[S]\nk\nk=v\n") << "S"
                                             << "k"
                                             << "v";
        // A key above the first header belongs to no section, and a key under the next header is
        // not part of S.
        QTest::newRow("key before any section") << QByteArray("k=v\n[S]\n") << "S"
                                                << "k"
                                                << "ERROR";
        QTest::newRow("key of the next section") << QByteArray("[S]\na=1\n[T]\nk=v\n") << "S"
                                                 << "k"
                                                 << "ERROR";
        // A header without its closing bracket still opens section S, and text after a closing
        // bracket is ignored.
        QTest::newRow("unclosed section header") << QByteArray("[S\nk=v\n") << "S"
                                                 << "k"
                                                 << "v";
        QTest::newRow("text after bracket") << QByteArray("[S] junk\nk=v\n") << "S"
                                            << "k"
                                            << "v";
        QTest::newRow("duplicate key: first wins") << QByteArray("[S]\nk=first\nk=second\n") << "S"
                                                   << "k"
                                                   << "first";
        QTest::newRow("duplicate section: first wins")
            << QByteArray("[S]\nk=first\n[T]\n[s]\nk=second\n") << "S"
            << "k"
            << "first";
        // Only the first section of a name is searched, so k under the second [S] is never found;
        // in the row above, [s] repeats [S] because case does not matter.
        QTest::newRow("duplicate section: later one unread")
            << QByteArray("[S]\na=1\n[S]\nk=v\n") << "S"
            << "k"
            << "ERROR";
        // The explicit length of 12 keeps the NUL and "cd" in the array; without it the byte array
        // would stop at the NUL.
        QTest::newRow("NUL ends the line") << QByteArray("[S]\nk=ab\0cd\n", 12) << "S"
                                           << "k"
                                           << "ab";

        // Character sets.
        QTest::newRow("UTF-8 BOM") << QByteArray("\xEF\xBB\xBF[Skin]\nName=x\n") << "Skin"
                                   << "Name"
                                   << "x";
        QTest::newRow("UTF-8 value") << QByteArray("[S]\nk=Z\xC3\xBCrich \xE2\x82\xAC\n") << "S"
                                     << "k" << QString::fromUtf8("Z\u00FCrich \u20AC");
        QTest::newRow("Latin-1 value") << QByteArray("[S]\nk=Z\xFCrich\n") << "S"
                                       << "k" << QString::fromUtf8("Z\u00FCrich");
        // One byte that is not valid UTF-8 anywhere in the file makes the reader take the whole
        // file as Latin-1, so the valid UTF-8 pair under m becomes two characters.
        QTest::newRow("Latin-1 elsewhere, ASCII value")
            << QByteArray("[S]\nk=Cr\xE8me\nm=\xC3\xBC\n") << "S"
            << "m" << QString::fromUtf8("\u00C3\u00BC");
        QTest::newRow("BOM, then Latin-1") << QByteArray("\xEF\xBB\xBF[S]\nk=\xFC\n") << "S"
                                           << "k" << QString::fromUtf8("\u00FC");
        // The no-break space is not trimmed as a blank.
        QTest::newRow("Latin-1 no-break space kept") << QByteArray("[S]\nk=\xA0x\xA0\n") << "S"
                                                     << "k" << QString::fromUtf8("\u00A0x\u00A0");
        // The section name matches a differently cased non-ASCII spelling, so case is folded
        // beyond ASCII too.
        QTest::newRow("case-free non-ASCII names")
            << QByteArray("[\xC3\x84ra]\nk=v\n") << QString::fromUtf8("\u00E4RA") << "k"
            << "v";
        // The length of 16 covers the two BOM bytes and seven two-byte characters, embedded NULs
        // included.
        QTest::newRow("UTF-16LE with BOM")
            << QByteArray("\xFF\xFE[\0S\0]\0\n\0k\0=\0v\0", 16) << "S"
            << "k"
            << "v";
    }
    void readsValues() {
        QFETCH(QByteArray, content);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        // Both entry points must give the same answer for every row: one reads the file from disk,
        // the other reads the bytes in memory.
        QCOMPARE(Skins::readIniValue(writeFile(content), section, key), expected);
        QCOMPARE(Skins::readIniValueFromBytes(content, section, key), expected);
    }

    void cutsLongValues_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");
        // Values longer than 199 characters are cut to their first 199.
        const QString x250(250, u'x');
        QTest::newRow("250 characters") << x250 << x250.left(199);
        QTest::newRow("199 characters") << x250.left(199) << x250.left(199);
        // Quotes come off before the cut, so 250 quoted x still give 199 x. In the next row the
        // cut leaves 150 spaces and 49 x, and dropping the spaces leaves 49 x.
        QTest::newRow("quoted 250") << "\"" + x250 + "\"" << x250.left(199);
        // Cut first, then leading spaces go: 150 spaces inside quotes.
        QTest::newRow("quoted spaces, then text")
            << "\"" + QString(150, u' ') + x250 + "\"" << x250.left(49);
        // 199 characters outside the 16-bit range are 398 code units; none is split.
        const QString face = QString::fromUtf8("\xF0\x9F\x98\x80");
        // The limit counts characters, not 16-bit units: 250 such characters come back as 199,
        // which is 398 code units, with no pair split.
        QTest::newRow("no split surrogate") << face.repeated(250) << face.repeated(199);
        // 198 x and two of these characters make 200; the cut keeps 198 x and one whole character,
        // 199 in all.
        QTest::newRow("pair at the cut")
            << x250.left(198) + face.repeated(2) << x250.left(198) + face;
    }
    void cutsLongValues() {
        QFETCH(QString, value);
        QFETCH(QString, expected);
        const QByteArray content = "[S]\nk=" + value.toUtf8() + "\n";
        QCOMPARE(Skins::readIniValue(writeFile(content), "S", "k"), expected);
    }

    void unreadableFiles() {
        // A missing file, an empty path and a directory all read as absent.
        QCOMPARE(Skins::readIniValue(m_dir.filePath("missing.ini"), "S", "k"), QString("ERROR"));
        QCOMPARE(Skins::readIniValue(QString(), "S", "k"), QString("ERROR"));
        QCOMPARE(Skins::readIniValue(m_dir.path(), "S", "k"), QString("ERROR"));
        // A FIFO would block a reader forever: it must not be opened.
        const QString fifo = m_dir.filePath("fifo.ini");
        // mkfifo returns 0 on success. The FIFO has no writer, so opening it for reading would
        // wait forever.
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(Skins::readIniValue(fifo, "S", "k"), QString("ERROR"));
        // Returning within a second shows the FIFO was refused rather than read.
        QVERIFY(timer.elapsed() < 1000);
        // A device whose content never ends also reads as absent.
        QCOMPARE(Skins::readIniValue("/dev/zero", "S", "k"), QString("ERROR"));
    }

    void hugeAndBinaryFiles() {
        // A large file: values found quickly, a missing one reads as absent,
        // and the part beyond the read limit is ignored.
        QByteArray big = "[S]\nk=v\n";
        const QByteArray junkLine = QByteArray(1000, 'j') + '\n';
        // Each junk line is 1001 bytes. Lines are added until the file passes the read limit by at
        // least 4096 bytes.
        while (big.size() < Skins::kIniFileMaxBytes + 4096)
            big += junkLine;
        // This section lies wholly beyond the limit, so k under T must read as absent.
        big += "[T]\nk=late\n";
        const QString path = writeFile(big);
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(Skins::readIniValue(path, "S", "k"), QString("v"));
        QCOMPARE(Skins::readIniValue(path, "S", "absent"), QString("ERROR"));
        QCOMPARE(Skins::readIniValue(path, "T", "k"), QString("ERROR"));
        QVERIFY2(timer.elapsed() < 10000, qPrintable(QString::number(timer.elapsed())));

        // Every byte value, then an ordinary section.
        QByteArray junk;
        // Because 7 is odd, b * 7 modulo 256 runs through all 256 byte values once per round;
        // adding round shifts the order, and 64 rounds give 16384 bytes.
        for (int round = 0; round < 64; ++round)
            for (int b = 0; b < 256; ++b)
                junk += static_cast<char>((b * 7 + round) & 0xFF);
        junk += "\n[S]\nk=v\n";
        QCOMPARE(Skins::readIniValueFromBytes(junk, "S", "k"), QString("v"));
        // The first 16384 bytes are only the junk, without the section that follows it, so nothing
        // is found.
        QCOMPARE(Skins::readIniValueFromBytes(junk.left(16384), "S", "k"), QString("ERROR"));
    }
};

// The reader needs no widgets, so the tests run on a QCoreApplication.
QTEST_GUILESS_MAIN(TstIniReader)
#include "tst_inireader.moc"
