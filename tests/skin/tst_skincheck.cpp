// The skin checker: each small broken skin gives its one finding on its line,
// every sample skin we ship gives none, and the command line's exit codes.
#include "skin/skincheck.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace Dialmere::Skins;

namespace {

// Resolves the source tree from this file's compile-time path, two folders above tests/skin, so
// sampleSkinsPass and commandLine read the committed skins rather than a build copy.
QString sourceDir() {
    return QDir::cleanPath(QFileInfo(QStringLiteral(__FILE__)).absolutePath() + "/../..");
}

// A 40 x 20 picture: white with a magenta corner, or all of one colour.
void writePicture(const QString& path, QRgb fill = 0xFFFFFFFF) {
    // RGB32 has no alpha channel, so every pixel is fully opaque and only colour can mark what is
    // cut.
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(fill);
    // Only the default white fill gets the magenta pixel at (0,0). The "ol colour nowhere" row
    // relies on that pixel being the picture's only non-white colour.
    if (fill == 0xFFFFFFFF)
        image.setPixel(0, 0, 0xFFFF00FF);
    // A QVERIFY inside a helper returns from the helper only. A failed save is recorded, but the
    // calling test goes on to check a skin without its picture.
    QVERIFY(image.save(path));
}

const char* kGoodOwn = "[skin]\n"
                       "name=Test\n"
                       "author=A\n"
                       "email=a@example.org\n"
                       "www=https://example.org\n"
                       "about=x\n"
                       "[background]\n"
                       "image=face.png\n"
                       "hideimage=face.png\n"
                       "width=40\n"
                       "height=20\n"
                       "[clock]\n"
                       "offset=2,2\n"
                       "width=30\n"
                       "height=14\n"
                       "backcolor=-1\n"
                       "fontfamily=DejaVu Sans\n"
                       "fontcolor=255,255,255\n"
                       "fontsize=9\n"
                       "fontbold=1\n"
                       "align=2\n";

} // namespace

// Each slot writes its skins and pictures into a fresh QTemporaryDir, so no case sees files left
// by another.
class TestSkinCheck : public QObject {
    Q_OBJECT

private slots:
    // One change to a good skin, the line it is on, and a piece of the
    // finding's text.
    void findsOneFaultOnItsLine_data() {
        // "from" is replaced by "to" everywhere in kGoodOwn, "line" is where the single finding
        // must be reported, and "says" is a piece of its text. An empty "says" means the skin must
        // pass.
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("says");
        QTest::newRow("good") << ""
                              << "" << 0 << "";
        QTest::newRow("misspelt key") << "fontcolor="
                                      << "fontcolour=" << 18 << "did you mean \"fontcolor\"";
        QTest::newRow("misspelt section") << "[clock]"
                                          << "[clok]" << 12 << "did you mean [clock]";
        QTest::newRow("unknown key") << "align=2"
                                     << "align=2\nshadow=1" << 22 << "unknown key \"shadow\"";
        QTest::newRow("size not a number") << "fontsize=9"
                                           << "fontsize=nine" << 19 << "0 is used";
        QTest::newRow("offset without comma") << "offset=2,2"
                                              << "offset=2" << 13 << "no comma";
        QTest::newRow("colour out of range") << "fontcolor=255,255,255"
                                             << "fontcolor=300,0,0" << 18 << "255,0,0 is used";
        // The leading newline keeps the match off "hideimage=face.png". QString::replace changes
        // every occurrence, so without it both keys would change and give two findings.
        QTest::newRow("picture missing") << "\nimage=face.png"
                                         << "\nimage=nothere.png" << 8 << "cannot be used";
        QTest::newRow("picture a folder") << "\nimage=face.png"
                                          << "\nimage=sub" << 8 << "cannot be used";
        QTest::newRow("no shown picture") << "\nimage=face.png"
                                          << "" << 7 << "no shown picture";
        QTest::newRow("caption outside") << "offset=2,2"
                                         << "offset=60,2" << 13 << "outside the 40 x 20 window";
        // Including the height line makes the match unique to [clock], since [background] has
        // width=40. The finding lands on the offset line, 13, not on the width line.
        QTest::newRow("caption reaches out") << "width=30\nheight=14"
                                             << "width=50\nheight=14" << 13 << "reaches outside";
        // The trailing newline is part of the match, so the height line vanishes entirely and the
        // finding falls on the clock's width line, 14.
        QTest::newRow("width alone") << "width=30\nheight=14\n"
                                     << "width=30\n"
                                     << 14 << "without \"height\"";
        QTest::newRow("font size out of range") << "fontsize=9"
                                                << "fontsize=2000" << 19 << "outside 0.5-1000";
        QTest::newRow("align unknown") << "align=2"
                                       << "align=5" << 21 << "left-aligned";
        QTest::newRow("text cut") << "about=x" << QString("about=" + QString(250, 'y')) << 6
                                  << "only the first 199";
        QTest::newRow("key given twice") << "fontsize=9"
                                         << "fontsize=9\nfontsize=12" << 20 << "given again";
    }
    void findsOneFaultOnItsLine() {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(int, line);
        QFETCH(QString, says);
        QTemporaryDir dir;
        writePicture(dir.filePath("face.png"));
        // The "picture a folder" row points image at this existing folder, which must be reported
        // like a missing file.
        QDir(dir.path()).mkdir("sub");
        QString text = QString::fromLatin1(kGoodOwn);
        if (!from.isEmpty()) {
            // Fails a row whose "from" text no longer occurs, instead of letting it silently check
            // the unchanged good skin.
            QVERIFY2(text.contains(from), qPrintable(from));
            text.replace(from, to);
        }
        QFile file(dir.filePath("skin.ini"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
        file.close();

        const SkinCheck::Report report = SkinCheck::check(file.fileName());
        // An empty error means the file itself was read; the findings are checked separately
        // below.
        QVERIFY2(report.error.isEmpty(), qPrintable(report.error));
        QCOMPARE(report.type, QStringLiteral("dm"));
        QStringList lines;
        for (const SkinCheck::Finding& f : report.findings)
            lines << SkinCheck::formatFinding("skin.ini", f);
        if (says.isEmpty()) {
            QVERIFY2(report.clean(), qPrintable(lines.join('\n')));
            return;
        }
        // Exactly one finding: a change that also sets off a second complaint fails here, with all
        // lines printed.
        QVERIFY2(lines.size() == 1, qPrintable(lines.join('\n')));
        QCOMPARE(report.findings.first().line, line);
        // formatFinding must prefix the name it is given, the line and ": ". For example, the
        // "misspelt key" row must begin "skin.ini:18: ".
        QVERIFY2(lines.first().startsWith(QStringLiteral("skin.ini:%1: ").arg(line)),
                 qPrintable(lines.first()));
        QVERIFY2(lines.first().contains(says), qPrintable(lines.first()));
    }

    // The other two formats, read in their own terms.
    void readsImportedFormats_data() {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("says"); // empty: no finding
        const QByteArray px = "[window settings]\nSKIN=face.png\nSKINUP=face.png\nWIDTH=40\n"
                              "HEIGHT=20\n[clock settings]\nx=2\ny=2\nFONT=DejaVu Sans\n"
                              "ColorR=10\nColorG=20\nColorB=30\nFONT SIZE=9\n";
        QTest::newRow("px good") << px << "px"
                                 << "";
        // px is const, and QByteArray::replace works in place, so each row edits its own copy and
        // later rows still start from the good text.
        QTest::newRow("px colour above 255")
            << QByteArray(px).replace("ColorG=20", "ColorG=300") << "px"
            << "counts as 255";
        const QByteArray ol = "[Info]\nSkinName=T\nauthor=A\nemail=e\nurl=u\ndescription=d\n"
                              "[skin]\ntranscolor=255000255\n[Font]\nOffset=2\nTopOffset=2\n"
                              "font=DejaVu Sans\nfontcolor=00FF00\nfontsize=9\nbold=true\n"
                              "alignment=left\n";
        QTest::newRow("ol good") << ol << "ol"
                                 << "";
        QTest::newRow("ol colour nowhere")
            << QByteArray(ol).replace("255000255", "000255000") << "ol"
            << "occurs nowhere";
        QTest::newRow("ol bad hex colour") << QByteArray(ol).replace("00FF00", "green") << "ol"
                                           << "hexadecimal";
    }
    void readsImportedFormats() {
        QFETCH(QByteArray, ini);
        QFETCH(QString, type);
        QFETCH(QString, says);
        QTemporaryDir dir;
        // The same three pictures are written for every row, so the px and ol texts can name them
        // without each row creating its own files.
        writePicture(dir.filePath("face.png"));
        writePicture(dir.filePath("main.bmp"));
        writePicture(dir.filePath("shade.bmp"));
        QFile file(dir.filePath("skin.ini"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(ini);
        file.close();
        const SkinCheck::Report report = SkinCheck::check(file.fileName());
        // The type is compared before anything else: a format read as the wrong one would give
        // misleading findings.
        QCOMPARE(report.type, type);
        QStringList lines;
        for (const SkinCheck::Finding& f : report.findings)
            lines << SkinCheck::formatFinding("skin.ini", f);
        if (says.isEmpty())
            QVERIFY2(report.clean(), qPrintable(lines.join('\n')));
        else
            QVERIFY2(lines.size() == 1 && lines.first().contains(says),
                     qPrintable(lines.join('\n')));
    }

    // What we ship passes: the checker and the samples agree.
    void sampleSkinsPass() {
        // Walks each folder's INI files directly, so a skin the checker rejects is named by its
        // bare file name in the failure text.
        const QDir skins(sourceDir() + "/skins");
        int checked = 0;
        for (const QString& folder : skins.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            const QDir d(skins.filePath(folder));
            for (const QString& ini : d.entryList({"*.ini"}, QDir::Files)) {
                const SkinCheck::Report report = SkinCheck::check(d.filePath(ini));
                QStringList lines;
                for (const SkinCheck::Finding& f : report.findings)
                    lines << SkinCheck::formatFinding(ini, f);
                // The report's error is appended so that an unreadable file fails with its reason
                // even when it has no findings.
                QVERIFY2(report.clean(), qPrintable(lines.join('\n') + report.error));
                ++checked;
            }
        }
        // Keeps a missing or empty skins folder from passing with nothing checked.
        QVERIFY(checked > 0);
    }

    void suggestsNearNamesOnly_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        // Rows cover a case-only difference, one dropped letter and two swapped letters, each of
        // which must be suggested. A name far from every candidate gives an empty string.
        QTest::newRow("case") << "FONTSIZE"
                              << "fontsize";
        QTest::newRow("one letter") << "fontcolour"
                                    << "fontcolor";
        QTest::newRow("swapped") << "ailgn"
                                 << "align";
        QTest::newRow("far") << "shadow"
                             << "";
    }
    void suggestsNearNamesOnly() {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QCOMPARE(SkinCheck::nearestName(name, {"fontsize", "fontcolor", "align", "offset"}),
                 expected);
    }

    // The clock's command line: findings on standard output, the exit code
    // telling the outcome, and no display needed.
    void commandLine_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("out");
        // A shipped sample, expected to exit 0 with nothing on standard output.
        const QString sample = sourceDir() + "/skins/ember/ember.ini";
        QTest::newRow("clean sample") << QStringList{"--check-skin", sample} << 0 << "";
        QTest::newRow("finding") << QStringList{"--check-skin", "BROKEN"} << 1 << ":10: ";
        // A missing argument, an absent file and a folder all exit with 2 and print nothing on
        // standard output, unlike a skin with findings.
        QTest::newRow("no file named") << QStringList{"--check-skin"} << 2 << "";
        QTest::newRow("absent file")
            << QStringList{"--check-skin", "/nonexistent/x.ini"} << 2 << "";
        QTest::newRow("a folder") << QStringList{"--check-skin", "/tmp"} << 2 << "";
    }
    void commandLine() {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, out);
        QTemporaryDir dir;
        const QString broken = dir.filePath("broken.ini");
        QFile file(broken);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(kGoodOwn).replace("width=40", "width=forty"));
        file.close();
        writePicture(dir.filePath("face.png"));
        arguments.replaceInStrings("BROKEN", broken);

        QProcess clock;
        // Removing the display variables makes the clock start with no display to reach, so the
        // check path must work without one.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("DISPLAY");
        env.remove("WAYLAND_DISPLAY");
        env.remove("QT_QPA_PLATFORM");
        clock.setProcessEnvironment(env);
        // The clock binary is found through DIALMERE_BIN_DIR, so the test runs against whichever
        // build that variable names.
        clock.start(qEnvironmentVariable("DIALMERE_BIN_DIR") + "/Dialmere", arguments);
        QVERIFY(clock.waitForFinished(20000));
        QCOMPARE(clock.exitStatus(), QProcess::NormalExit);
        const QString stdoutText = QString::fromUtf8(clock.readAllStandardOutput());
        // Standard error is shown only on failure, alongside standard output, to explain an
        // unexpected exit code.
        QVERIFY2(clock.exitCode() == exitCode,
                 qPrintable(stdoutText + clock.readAllStandardError()));
        // Finding lines start with the path exactly as given on the command line, followed by the
        // line number, e.g. broken + ":10: ".
        if (!out.isEmpty())
            QVERIFY2(stdoutText.startsWith(broken + out), qPrintable(stdoutText));
        else
            QVERIFY2(stdoutText.isEmpty(), qPrintable(stdoutText));
    }
};

// Runs under a QCoreApplication: the QImage writing and file checks here need no GUI application.
QTEST_GUILESS_MAIN(TestSkinCheck)
#include "tst_skincheck.moc"
