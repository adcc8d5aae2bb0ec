// A whole skin from a stranger: an INI file and a picture, written to a
// folder, then the steps both programs take with them: the validity test, the
// picture lookup (never out of the skin's folder), the loading and the window
// shape, and the skin reader's window and caption sizes (never above the
// pictures' bounds), within a memory bound.
//
// Input: "<INI bytes>\x01\x01<picture bytes>"; without the separator all of it
// is the INI and the picture file is empty. The picture is written as
// "face.png"; "main.bmp" and "shade.bmp" (Olvo's fixed names) and "pics/link"
// are links to it.
#include "skin/inireader.h"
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

// One picture value as a skin load takes it.
void loadOne(const QString& value, QRgb key) {
    if (value == QLatin1String(Skins::kIniAbsent))
        return;
    const QString path = Skins::picturePath(dir, value);
    // What the skin reader and the preview load: nothing out of the folder.
    if (!Skins::isInsideFolder(dir, path))
        return;
    check(QDir::cleanPath(path).startsWith(QDir::cleanPath(dir) + QLatin1Char('/')));
    const Skins::PictureLoad loaded = Skins::loadPicture(path);
    check(loaded.ok() == !loaded.picture.isNull());
    if (!loaded.ok()) {
        check(!Skins::pictureErrorText(loaded.error).isEmpty());
        return;
    }
    const QImage& picture = loaded.picture;
    check(qint64(picture.width()) * picture.height() <= Skins::PictureLimits::MaxPixels);
    check(picture.sizeInBytes() <= 4 * Skins::PictureLimits::MaxPixels);
    check(picture.format() == QImage::Format_RGB32 ||
          picture.format() == QImage::Format_ARGB32_Premultiplied);
    const QRegion shape = Skins::bitmapToRegion(picture, key);
    check(picture.rect().contains(shape.boundingRect()) || shape.isEmpty());
    // At worst every other pixel of a row is a rectangle of its own.
    check(shape.rectCount() <= (picture.width() + 1) / 2 * picture.height());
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
    const QString file = dir + QStringLiteral("skin.ini");
    const auto value = [&](const char* section, const char* key) {
        return Skins::readIniValue(file, QLatin1String(section), QLatin1String(key));
    };

    // Own and Pendrix formats: magenta is the key.
    const QRgb magenta = 0xff00ff;
    loadOne(value("background", "image"), magenta);
    loadOne(value("background", "hideimage"), magenta);
    loadOne(value("window settings", "SKIN"), magenta);
    // Olvo: fixed names, its own key.
    const QString trans = value("skin", "transcolor");
    const QRgb key = trans == QLatin1String(Skins::kIniAbsent)
                         ? magenta
                         : Skins::colourValueToRgb(Skins::parseTransColour(trans)) & 0xffffffu;
    loadOne(QStringLiteral("main.bmp"), key);
    loadOne(QStringLiteral("SHADE.BMP"), key);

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
