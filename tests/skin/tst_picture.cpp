// The skin picture loader: which files it refuses without blocking or
// decoding them, and the hard edges of what it loads.
#include "skin/picture.h"
#include "tests/support/fifowatch.h"
#include "tests/support/testenv.h"

#include <QBuffer>
#include <QImageWriter>
#include <QtEndian>
#include <QtTest>

#include <memory>

using namespace Dialmere;

static TestEnv testEnv;

// These declarations let QTest data columns and QFETCH carry the loader's error enum and
// QImage::Format values.
Q_DECLARE_METATYPE(Skins::PictureError)
Q_DECLARE_METATYPE(QImage::Format)

namespace {

// Bitwise CRC-32 with the reflected polynomial 0xEDB88320, the checksum PNG chunks carry. 0u -
// (crc & 1u) is all ones when the low bit is set and zero otherwise, so the polynomial is XORed in
// without a branch.
quint32 crc32(const QByteArray& bytes) {
    quint32 crc = 0xffffffffu;
    for (char c : bytes) {
        crc ^= quint8(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A PNG chunk is a big-endian length of the data alone, the four-letter type, the data, and a CRC
// over type and data, so each chunk built here is well formed.
QByteArray pngChunk(const QByteArray& type, const QByteArray& data) {
    QByteArray chunk(4, '\0');
    qToBigEndian<quint32>(quint32(data.size()), chunk.data());
    chunk += type + data;
    QByteArray crc(4, '\0');
    qToBigEndian<quint32>(crc32(type + data), crc.data());
    return chunk + crc;
}

// The head of an RGBA PNG that declares `size`, with no pixel data after it:
// only a reader that trusts the header before decoding sees the size.
QByteArray pngHeader(QSize size) {
    // IHDR holds width, height, bit depth and colour type; its last three bytes, compression,
    // filter and interlace, stay 0.
    QByteArray ihdr(13, '\0');
    qToBigEndian<quint32>(quint32(size.width()), ihdr.data());
    qToBigEndian<quint32>(quint32(size.height()), ihdr.data() + 4);
    ihdr[8] = 8; // bits per sample
    ihdr[9] = 6; // RGBA
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", ihdr) +
           pngChunk("IDAT", QByteArray("\x78\x9c\x03\x00", 4));
}

// The head of a 24-bit BMP that declares `size`, again without pixels.
QByteArray bmpHeader(QSize size) {
    // Fields sit at their BMP offsets: file size, pixel data offset 54, a 40-byte info header,
    // width, height, one plane and 24 bits per pixel. Only 16 bytes of pixels follow, far fewer
    // than any size under test declares, so only the header can decide these rows.
    QByteArray b(54, '\0');
    b[0] = 'B';
    b[1] = 'M';
    qToLittleEndian<quint32>(54 + 16, b.data() + 2);
    qToLittleEndian<quint32>(54, b.data() + 10);
    qToLittleEndian<quint32>(40, b.data() + 14);
    qToLittleEndian<qint32>(size.width(), b.data() + 18);
    qToLittleEndian<qint32>(size.height(), b.data() + 22);
    qToLittleEndian<quint16>(1, b.data() + 26);
    qToLittleEndian<quint16>(24, b.data() + 28);
    return b + QByteArray(16, '\0');
}

// A progressive JPEG of `size` whose last scan is repeated `repeats` more
// times: each repeat is more decoding work for as many bytes.
QByteArray progressiveJpeg(QSize size, int repeats) {
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb(x * 8, y * 8, (x ^ y) * 8));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(true);
    writer.write(image);
    // The copy runs from the last start-of-scan marker (FF DA) up to the end-of-image marker (FF
    // D9), and the copies are inserted before that end marker.
    const qsizetype lastScan = bytes.lastIndexOf("\xff\xda");
    const qsizetype end = bytes.size() - 2; // the end-of-image marker
    // An empty result means the encoder gave no progressive stream of this shape; the caller
    // checks for it.
    if (lastScan < 0 || !bytes.endsWith("\xff\xd9"))
        return QByteArray();
    // With repeats 0 this returns the encoded bytes unchanged.
    return bytes.left(end) + bytes.mid(lastScan, end - lastScan).repeated(repeats) + bytes.mid(end);
}

// Truncates, so a row can overwrite a file an earlier step created.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Encodes in memory, so rows can write the bytes to a file or feed them straight to decodePicture.
QByteArray encoded(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

} // namespace

class TestPicture : public QObject {
    Q_OBJECT
private slots:
    void refusedFiles_data();
    void refusedFiles();
    void hardEdges_data();
    void hardEdges();
    void translucentFace_data();
    void translucentFace();
    void sampleSkinPictures();

private:
    // One temporary directory for the object; each refusedFiles row works in a subdirectory named
    // after its data tag so files from different rows never meet.
    QTemporaryDir m_dir;
};

// Each kind names how the file at "picture" is made. Loaded rows expect RGB32 at the image's size;
// refused rows expect 0×0 and the named error.
void TestPicture::refusedFiles_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<Skins::PictureError>("error");
    QTest::addColumn<QSize>("size"); // of a loaded picture
    using E = Skins::PictureError;
    QTest::newRow("png") << "png" << E::None << QSize(30, 20);
    QTest::newRow("24-bit bmp") << "bmp" << E::None << QSize(30, 20);
    QTest::newRow("link to a picture") << "link to png" << E::None << QSize(30, 20);
    QTest::newRow("at the pixel bound") << "4096x2048" << E::None << QSize(4096, 2048);
    QTest::newRow("progressive JPEG") << "jpeg" << E::None << QSize(30, 20);
    QTest::newRow("JPEG of too many scans") << "jpeg scans" << E::TooManyScans << QSize(0, 0);
    QTest::newRow("missing") << "missing" << E::Missing << QSize(0, 0);
    QTest::newRow("dangling link") << "dangling link" << E::Missing << QSize(0, 0);
    QTest::newRow("folder") << "folder" << E::NotRegularFile << QSize(0, 0);
    QTest::newRow("FIFO") << "fifo" << E::NotRegularFile << QSize(0, 0);
    QTest::newRow("link to a FIFO") << "link to fifo" << E::NotRegularFile << QSize(0, 0);
    QTest::newRow("link to /dev/zero") << "link to zero" << E::NotRegularFile << QSize(0, 0);
    QTest::newRow("above the file bound") << "sparse" << E::FileTooLarge << QSize(0, 0);
    QTest::newRow("5000x5000 declared") << "png 5000" << E::TooManyPixels << QSize(0, 0);
    QTest::newRow("a side above the bound") << "bmp wide" << E::TooManyPixels << QSize(0, 0);
    // 4096×2048 loads and 4097×2048 does not, pinning the pixel bound between those two counts.
    QTest::newRow("one pixel above the bound")
        << "bmp 4097x2048" << E::TooManyPixels << QSize(0, 0);
    QTest::newRow("text") << "text" << E::NotAPicture << QSize(0, 0);
    QTest::newRow("empty file") << "empty" << E::NotAPicture << QSize(0, 0);
    QTest::newRow("vector picture") << "svg" << E::NotAPicture << QSize(0, 0);
}

void TestPicture::refusedFiles() {
    QFETCH(QString, kind);
    QFETCH(Skins::PictureError, error);
    QFETCH(QSize, size);
    const QString dir = m_dir.path() + "/" + QTest::currentDataTag() + "/";
    QVERIFY(QDir().mkpath(dir));
    const QString path = dir + "picture";
    const QImage small = [] {
        QImage img(30, 20, QImage::Format_RGB32);
        img.fill(Qt::darkBlue);
        return img;
    }();
    // Held for the whole row so the watch is still alive after the load and can report whether the
    // FIFO was opened.
    std::unique_ptr<FifoWatch> fifo;
    if (kind == "png" || kind == "link to png") {
        writeFile(dir + "real.png", encoded(small, "PNG"));
        if (kind == "png")
            QVERIFY(QFile::rename(dir + "real.png", path));
        else
            QVERIFY(QFile::link(dir + "real.png", path));
    } else if (kind == "bmp") {
        writeFile(path, encoded(small, "BMP"));
    } else if (kind == "4096x2048") {
        // A one-bit image keeps the BMP small on disk while its pixel count sits at the bound.
        QImage mono(4096, 2048, QImage::Format_Mono);
        mono.fill(1);
        writeFile(path, encoded(mono, "BMP"));
    } else if (kind == "jpeg" || kind == "jpeg scans") {
        // 2000 extra copies of the last scan must trip TooManyScans; with 0 the same picture loads
        // normally.
        const QByteArray jpeg = progressiveJpeg({30, 20}, kind == "jpeg" ? 0 : 2000);
        QVERIFY(!jpeg.isEmpty());
        writeFile(path, jpeg);
    } else if (kind == "dangling link") {
        QVERIFY(QFile::link(dir + "gone.png", path));
    } else if (kind == "folder") {
        QVERIFY(QDir().mkpath(path));
    } else if (kind == "fifo" || kind == "link to fifo") {
        // The FIFO is made at path itself, or at "pipe" with path linked to it. Opening a FIFO for
        // reading blocks until a writer appears, so the loader must tell its type without opening
        // it.
        const QString target = kind == "fifo" ? path : dir + "pipe";
        fifo = std::make_unique<FifoWatch>(target);
        QVERIFY(fifo->made());
        if (kind == "link to fifo")
            QVERIFY(QFile::link(target, path));
    } else if (kind == "link to zero") {
        // /dev/zero is a character device whose reads never end, so it has to be refused by type
        // before any read.
        QVERIFY(QFile::link("/dev/zero", path));
    } else if (kind == "sparse") {
        // The PNG at the front is valid, so only the size check can refuse this file.
        writeFile(path, encoded(small, "PNG"));
        QFile f(path);
        QVERIFY(f.resize(Skins::PictureLimits::MaxFileBytes + 1)); // sparse: costs no disk
    } else if (kind == "png 5000") {
        // Only the header is present, so the 5000×5000 size can be seen only by reading the header
        // before decoding.
        writeFile(path, pngHeader({5000, 5000}));
    } else if (kind == "bmp wide") {
        writeFile(path, bmpHeader({Skins::PictureLimits::MaxSide + 1, 1}));
    } else if (kind == "bmp 4097x2048") {
        writeFile(path, bmpHeader({4097, 2048}));
    } else if (kind == "text") {
        writeFile(path, "[skin]\nname=not a picture\n");
    } else if (kind == "empty") {
        writeFile(path, QByteArray());
    } else if (kind == "svg") {
        writeFile(path, "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"30\" height=\"20\">"
                        "<rect width=\"30\" height=\"20\" fill=\"blue\"/></svg>\n");
    }

    // The 5-second limit catches a load that blocks on a FIFO or device or spends long decoding.
    QElapsedTimer timer;
    timer.start();
    const Skins::PictureLoad loaded = Skins::loadPicture(path);
    QVERIFY(timer.elapsed() < 5000);
    QCOMPARE(loaded.error, error);
    QCOMPARE(loaded.ok(), error == Skins::PictureError::None);
    QCOMPARE(loaded.picture.size(), size);
    if (loaded.ok())
        QCOMPARE(loaded.picture.format(), QImage::Format_RGB32);
    else
        QVERIFY(!Skins::pictureErrorText(error).isEmpty());
    if (fifo)
        QVERIFY2(!fifo->opened(), "the FIFO was opened");
}

// Alpha below 128 becomes fully transparent and the rest turns opaque in its unpremultiplied
// colour. Pictures without alpha come back as RGB32 unchanged, while an indexed picture with a
// transparent palette entry is treated as having alpha.
void TestPicture::hardEdges_data() {
    QTest::addColumn<QImage>("input");
    QTest::addColumn<QImage::Format>("format");
    QTest::addColumn<QList<QRgb>>("expected"); // the pixels of the first row
    // Builds a one-pixel-high image in the given format from a list of ARGB values.
    const auto row = [](QImage::Format format, const QList<QRgb>& pixels) {
        QImage img(int(pixels.size()), 1, format);
        for (int x = 0; x < pixels.size(); ++x)
            img.setPixel(x, 0, pixels[x]);
        return img;
    };
    // Alpha 0, 127 and 128, 200 and 255: cut, cut, kept opaque in its own colour.
    QTest::newRow("straight alpha")
        << row(QImage::Format_ARGB32, {0x00ff0000, 0x7f00ff00, 0x800000ff, 0xc8102030, 0xffff00ff})
        << QImage::Format_ARGB32_Premultiplied
        << QList<QRgb>{0, 0, 0xff0000ff, 0xff102030, 0xffff00ff};
    // 0x80800000 is premultiplied red 0x80 at alpha 128, which unpremultiplies to 0xff, so it
    // comes out 0xffff0000.
    QTest::newRow("premultiplied alpha")
        << row(QImage::Format_ARGB32_Premultiplied, {qPremultiply(0x7fff0000), 0x80800000})
        << QImage::Format_ARGB32_Premultiplied << QList<QRgb>{0, 0xffff0000};
    QTest::newRow("no alpha channel")
        << row(QImage::Format_RGB888, {0xff010203, 0xffff00ff}) << QImage::Format_RGB32
        << QList<QRgb>{0xff010203, 0xffff00ff};
    QImage indexed(2, 1, QImage::Format_Indexed8);
    indexed.setColorTable({0x00000000, 0xff00ff00});
    indexed.setPixel(0, 0, 0);
    indexed.setPixel(1, 0, 1);
    QTest::newRow("transparent palette entry")
        << indexed << QImage::Format_ARGB32_Premultiplied << QList<QRgb>{0, 0xff00ff00};
}

void TestPicture::hardEdges() {
    QFETCH(QImage, input);
    QFETCH(QImage::Format, format);
    QFETCH(QList<QRgb>, expected);
    const QImage out = Skins::hardEdges(input);
    QCOMPARE(out.format(), format);
    QList<QRgb> pixels;
    for (int x = 0; x < out.width(); ++x)
        pixels.append(out.pixel(x, 0));
    QCOMPARE(pixels, expected);

    // What the loader gives from a file is the same.
    QBuffer file;
    file.setData(encoded(input, "PNG"));
    file.open(QIODevice::ReadOnly);
    const Skins::PictureLoad loaded = Skins::decodePicture(&file);
    QVERIFY(loaded.ok());
    QCOMPARE(loaded.picture, out);
}

void TestPicture::translucentFace_data() {
    QTest::addColumn<QImage>("input");
    QTest::addColumn<QList<QRgb>>("expected"); // the first row, unpremultiplied
    const auto row = [](QImage::Format format, const QList<QRgb>& pixels) {
        QImage img(int(pixels.size()), 1, format);
        for (int x = 0; x < pixels.size(); ++x)
            img.setPixel(x, 0, pixels[x]);
        return img;
    };
    // Soft alpha is kept; the key colour goes whatever its alpha.
    QTest::newRow("straight alpha")
        << row(QImage::Format_ARGB32, {0x00ff0000, 0x40102030, 0x80ffffff, 0xffff00ff, 0x80ff00ff})
        << QList<QRgb>{0, 0x40102030, 0x80ffffff, 0, 0};
    QTest::newRow("no alpha channel")
        << row(QImage::Format_RGB888, {0xff010203, 0xffff00ff, 0xffff00fe})
        << QList<QRgb>{0xff010203, 0, 0xffff00fe};
}

void TestPicture::translucentFace() {
    QFETCH(QImage, input);
    QFETCH(QList<QRgb>, expected);
    // What the loader keeps of a file with soft edges.
    QBuffer file;
    file.setData(encoded(input, "PNG"));
    file.open(QIODevice::ReadOnly);
    // Edges::Soft keeps partial alpha, which the default hard edges would cut or make opaque.
    const Skins::PictureLoad loaded = Skins::decodePicture(&file, Skins::Edges::Soft);
    QVERIFY(loaded.ok());
    // Every pixel of the key colour 0xffff00ff is cleared whatever its alpha, 0x80ff00ff included,
    // while 0xffff00fe, one off in blue, stays. The result is premultiplied, so it is converted
    // back before comparing.
    const QImage out = Skins::translucentFace(loaded.picture, 0xffff00ff);
    QCOMPARE(out.format(), QImage::Format_ARGB32_Premultiplied);
    const QImage plain = out.convertToFormat(QImage::Format_ARGB32);
    QList<QRgb> pixels;
    for (int x = 0; x < plain.width(); ++x)
        pixels.append(plain.pixel(x, 0));
    QCOMPARE(pixels.size(), expected.size());
    for (int x = 0; x < pixels.size(); ++x) { // premultiplying rounds the colour of soft pixels
        QCOMPARE(qAlpha(pixels[x]), qAlpha(expected[x]));
        // Colour is checked only at alpha 0x40 and above, within 4 per channel; below that,
        // premultiplying keeps too little of the colour to compare.
        if (qAlpha(expected[x]) >= 0x40)
            QVERIFY2(qAbs(qRed(pixels[x]) - qRed(expected[x])) <= 4 &&
                         qAbs(qGreen(pixels[x]) - qGreen(expected[x])) <= 4 &&
                         qAbs(qBlue(pixels[x]) - qBlue(expected[x])) <= 4,
                     qPrintable(QString::number(pixels[x], 16)));
    }
    // A null picture gives a null result.
    QVERIFY(Skins::translucentFace(QImage(), 0xffff00ff).isNull());
}

// Every picture we ship passes the loader with its pixels as drawn; the soft
// edge and shadow of one are cut at half opacity, the rest drawn opaque.
void TestPicture::sampleSkinPictures() {
    // The skins folder is found from this source file's path, so the test reads the source tree
    // and not an installed copy.
    const QString skins = QFileInfo(QStringLiteral(__FILE__)).absolutePath() + "/../../skins";
    QDirIterator it(skins, {"*.png", "*.bmp"}, QDir::Files, QDirIterator::Subdirectories);
    int pictures = 0;
    while (it.hasNext()) {
        const QString path = it.next();
        const Skins::PictureLoad loaded = Skins::loadPicture(path);
        QVERIFY2(loaded.ok(), qPrintable(path));
        // Qt's own reader is the reference: alpha below 128 becomes 0 and the rest is forced
        // opaque, the rule hardEdges applies.
        QImage plain = QImage(path).convertToFormat(QImage::Format_ARGB32);
        plain.setDevicePixelRatio(1); // Qt reads "@2x" in a file name as a ratio
        for (int y = 0; y < plain.height(); ++y) {
            for (int x = 0; x < plain.width(); ++x) {
                const QRgb c = plain.pixel(x, y);
                plain.setPixel(x, y, qAlpha(c) < 128 ? 0u : (c | 0xff000000u));
            }
        }
        QCOMPARE(loaded.picture.convertToFormat(QImage::Format_ARGB32), plain);
        ++pictures;
    }
    // Stops a wrong path or an empty folder from passing without any picture checked.
    QVERIFY(pictures > 0);
}

QTEST_MAIN(TestPicture)
#include "tst_picture.moc"
