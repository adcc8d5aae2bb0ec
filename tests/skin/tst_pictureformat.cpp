// Pictures are decoded with their format named from their first bytes: a
// PNG or BMP skin loads no image plugin at all, each format is told by its
// signature, and the other formats still decode through their own plugin.
#include "skin/picture.h"
#include "skin/pictureformat.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QtTest>

using namespace Dialmere::Skins;

namespace {

// Draws a 12 x 8 solid picture and encodes it in memory with Qt's own writer for `format`. Writing
// goes through Qt's image plugins, so no test may call this before builtInFormatsLoadNoPlugin has
// run; Qt runs the slots in the order they are declared.
QByteArray encoded(const char* format) {
    QImage img(12, 8, QImage::Format_RGB32);
    img.fill(QColor(10, 120, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, format);
    return bytes;
}

// Takes the bytes by value because QBuffer needs a modifiable QByteArray. The buffer lives only
// for this call, so decodePicture has to finish reading before it returns.
PictureLoad decoded(QByteArray bytes) {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return decodePicture(&buffer);
}

// Reads the process's memory map. Each mapped file under an imageformats directory adds its name,
// from the last '/' on, once, followed by a space. An empty result means no image plugin is
// mapped. If the map cannot be read, the result is "?", so the emptiness checks fail rather than
// pass.
QByteArray mappedImagePlugins() {
    QFile maps("/proc/self/maps");
    if (!maps.open(QIODevice::ReadOnly))
        return "?";
    QByteArray found;
    for (const QByteArray& line : maps.readAll().split('\n'))
        if (line.contains("/imageformats/") && !found.contains(line.mid(line.lastIndexOf('/'))))
            found += line.mid(line.lastIndexOf('/')) + ' ';
    return found;
}

} // namespace

class TestPictureFormat : public QObject {
    Q_OBJECT
private slots:
    void builtInFormatsLoadNoPlugin();
    void signatures_data();
    void signatures();
    void pluginFormatsStillDecode_data();
    void pluginFormatsStillDecode();
};

// First, before anything in this process has loaded a plugin (writing a
// picture would: Qt asks every plugin whether it writes the format), with
// the sample skins' own pictures.
void TestPictureFormat::builtInFormatsLoadNoPlugin() {
    const QString skins = QFileInfo(QStringLiteral(__FILE__)).absolutePath() + "/../../skins/";
    // The message lists any plugins already mapped.
    QVERIFY2(mappedImagePlugins().isEmpty(), mappedImagePlugins().constData());
    // Between them, the three sample pictures cover both formats that need no plugin, PNG and BMP.
    for (const char* name : {"ember/face.png", "marshlight/lcd.bmp", "verdigris/main.bmp"}) {
        const PictureLoad load = loadPicture(skins + name);
        QVERIFY2(load.ok(), name);
    }
    // Checked again after the loads, so that a plugin mapped by the loads themselves fails the
    // test.
    QVERIFY2(mappedImagePlugins().isEmpty(), mappedImagePlugins().constData());
}

void TestPictureFormat::signatures_data() {
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<QByteArray>("format");
    // Signatures that hold NUL bytes need an explicit length; without one, QByteArray stops at the
    // first NUL. The BMP row below relies on that and keeps only "BM6".
    QTest::newRow("png") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\r", 12) << QByteArray("png");
    QTest::newRow("bmp") << QByteArray("BM6\0\0\0") << QByteArray("bmp");
    QTest::newRow("gif") << QByteArray("GIF89a\1\0") << QByteArray("gif");
    QTest::newRow("jpeg") << QByteArray("\xff\xd8\xff\xe0\0\x10JFIF") << QByteArray("jpeg");
    QTest::newRow("ico") << QByteArray("\0\0\1\0\1\0", 6) << QByteArray("ico");
    QTest::newRow("pbm") << QByteArray("P4\n8 8\n") << QByteArray("pbm");
    QTest::newRow("pgm") << QByteArray("P2\n8 8\n") << QByteArray("pgm");
    QTest::newRow("ppm") << QByteArray("P6\n8 8\n") << QByteArray("ppm");
    QTest::newRow("tiff") << QByteArray("II*\0\x08\0", 6) << QByteArray("tiff");
    QTest::newRow("webp") << QByteArray("RIFF\0\0\0\0WEBPVP8 ", 16) << QByteArray("webp");
    // A RIFF container is named webp only by its form type; any other RIFF kind gets an empty
    // format.
    QTest::newRow("riff, not webp") << QByteArray("RIFF\0\0\0\0WAVEfmt ", 16) << QByteArray();
    QTest::newRow("svg") << QByteArray("<svg xmlns=") << QByteArray();
    // A 'P' followed by a digit other than those of the three kinds above gets no format.
    QTest::newRow("P without a kind") << QByteArray("P7\n") << QByteArray();
    QTest::newRow("nothing") << QByteArray() << QByteArray();
}

void TestPictureFormat::signatures() {
    QFETCH(QByteArray, head);
    QFETCH(QByteArray, format);
    QCOMPARE(pictureFormat(head), format);
}

void TestPictureFormat::pluginFormatsStillDecode_data() {
    QTest::addColumn<QByteArray>("format");
    // The names are upper case on purpose. The skip check lowers them because
    // supportedImageFormats lists lower-case names.
    for (const char* f : {"JPEG", "GIF", "ICO"})
        QTest::newRow(f) << QByteArray(f);
}

void TestPictureFormat::pluginFormatsStillDecode() {
    QFETCH(QByteArray, format);
    // Some Qt builds have no writer plugin for one of these formats.
    if (!QImageWriter::supportedImageFormats().contains(format.toLower()))
        QSKIP("Qt here cannot write this format");
    const QByteArray bytes = encoded(format.constData());
    QVERIFY(!bytes.isEmpty());
    const PictureLoad load = decoded(bytes);
    QVERIFY(load.ok());
    // The encoded picture is 12 x 8, so a decode that drops or rescales pixels fails here.
    QCOMPARE(load.picture.size(), QSize(12, 8));
}

QTEST_GUILESS_MAIN(TestPictureFormat)
#include "tst_pictureformat.moc"
