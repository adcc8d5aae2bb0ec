// A whole skin from a stranger: an INI file and a picture, written to a
// folder, then the steps both programs take with them: the validity test, the
// one skin reader (read as each format, and as the format it tells), the
// pictures it loads, their edges and the window shape, the reader's window and caption sizes (never
// above the pictures' bounds) and picture paths (never out of the skin's folder), within a memory
// bound.
//
// Input: "<INI bytes>\x01\x01<picture bytes>"; without the separator all of it
// is the INI and the picture file is empty. The picture is written as
// "face.png"; "main.bmp" and "shade.bmp" (Olvo's fixed names) and "pics/link"
// are links to it.
#include "core/keys.h"
#include "skin/modskin.h"
#include "skin/picture.h"
#include "skin/region.h"
#include "skin/skinfiles.h"
#include "skin/skinreader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>
#include <sys/resource.h>

using namespace Dialmere;

namespace {

void check(bool ok) {
    if (!ok)
        std::abort();
}

// The process's peak: far above what one skin may cost (a few pictures of at
// most 32 MiB and their shapes) plus the fuzzer's and the sanitizers' own
// needs (about 700 MB after ten minutes), far below what unbounded decodes of
// pictures that declare gigapixels would take.
constexpr long kMaxRssKiB = 1536 * 1024;

QTemporaryDir* folder = nullptr;
QString dir; // with a trailing "/"

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    check(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    check(f.write(bytes) == bytes.size());
}

// A picture the reader gave, as the clock and the preview show it.
void checkPicture(const Skins::SkinPicture& face, QRgb key) {
    check(face.loaded() == !face.image.isNull());
    if (!face.loaded()) {
        check(!face.named() || !Skins::pictureErrorText(face.error).isEmpty());
        return;
    }
    const QImage& soft = face.image;
    check(qint64(soft.width()) * soft.height() <= Skins::PictureLimits::MaxPixels);
    check(soft.sizeInBytes() <= 4 * Skins::PictureLimits::MaxPixels);
    const QImage picture = Skins::hardEdges(soft);
    check(picture.size() == soft.size());
    check(picture.format() == QImage::Format_RGB32 ||
          picture.format() == QImage::Format_ARGB32_Premultiplied);
    const QRegion shape = Skins::bitmapToRegion(picture, key);
    check(picture.rect().contains(shape.boundingRect()) || shape.isEmpty());
    // At worst every other pixel of a row is a rectangle of its own.
    check(shape.rectCount() <= (picture.width() + 1) / 2 * picture.height());
    check(Skins::translucentFace(soft, key).size() == soft.size());
}

void checkSkin(const Skins::SkinData& skin) {
    check(skin.transColor >= 0 && skin.transColor <= Skins::kMaxColourValue);
    const QRgb key = Skins::colourValueToRgb(skin.transColor) & 0xffffffu;
    checkPicture(skin.shown, key);
    checkPicture(skin.hidden, key);
    if (skin.hidden.loaded() && skin.hidden.path == skin.shown.path)
        check(skin.hidden.image.constBits() == skin.shown.image.constBits());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static QCoreApplication app(*argc, *argv);
    folder = new QTemporaryDir;
    check(folder->isValid());
    dir = folder->path() + QLatin1Char('/');
    QDir().mkpath(dir + QStringLiteral("pics"));
    writeFile(dir + QStringLiteral("face.png"), QByteArray());
    for (const char* name : {"main.bmp", "shade.bmp", "pics/link"})
        check(QFile::link(dir + QStringLiteral("face.png"), dir + QLatin1String(name)));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype split = input.indexOf("\x01\x01");
    const QByteArray ini = split < 0 ? input : input.left(split);
    const QByteArray picture = split < 0 ? QByteArray() : input.mid(split + 2);
    writeFile(dir + QStringLiteral("skin.ini"), ini);
    writeFile(dir + QStringLiteral("face.png"), picture);

    check(Skins::isValidSkin(dir, QStringLiteral("skin.ini")));
    check(!Skins::isValidSkin(dir, QString()) &&
          !Skins::isValidSkin(QString(), QStringLiteral("skin.ini")));
    const QString name = QStringLiteral("skin.ini");
    for (const char* type :
         {Core::Keys::Skin::TypeOwn, Core::Keys::Skin::TypePendrix, Core::Keys::Skin::TypeOlvo})
        checkSkin(Skins::SkinReader::read(dir, name, QLatin1String(type), 15.0, 15.0));
    // As the skin browser reads it: its own format, one picture at a time.
    const Skins::SkinData any =
        Skins::SkinReader::readAnyFormat(dir, name, 15.0, 15.0, Skins::SkinReader::Pictures::Shown);
    check(!any.type.isEmpty() && !any.hidden.named());
    checkSkin(any);

    // The reader at 15 twips per pixel: a size it keeps is within the bounds.
    for (const char* type : {"dm", "px", "ol"}) {
        const Skins::SkinData data =
            Skins::SkinReader::read(dir, QStringLiteral("skin.ini"), QLatin1String(type), 15, 15);
        if (data.windowTwips)
            check(Skins::withinPictureBounds(data.windowTwips->width() / 15.0 - 1,
                                             data.windowTwips->height() / 15.0 - 1));
        if (data.caption.size == Skins::CaptionStyle::Size::Fixed)
            check(Skins::withinPictureBounds(data.caption.width / 15.0 - 1,
                                             data.caption.height / 15.0 - 1));
        for (const Skins::SkinPicture* p : {&data.shown, &data.hidden})
            check(!p->loaded() || Skins::isInsideFolder(dir, p->path));
    }

    struct rusage usage;
    check(getrusage(RUSAGE_SELF, &usage) == 0);
    check(usage.ru_maxrss <= kMaxRssKiB);
    return 0;
}
