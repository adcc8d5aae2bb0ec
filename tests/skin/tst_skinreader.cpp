// The skin reader apart from any window: what each format's keys give, what a
// skin leaves out, and the pictures it names (a file named twice is decoded
// once).
#include "core/keys.h"
#include "skin/skinreader.h"
#include "tests/support/openwatch.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace Dialmere;

using namespace Dialmere::Skins;
using Pictures = Dialmere::Skins::SkinReader::Pictures;

namespace {

// The factors of a 96 dpi screen, so pixels read as 15 twips.
constexpr double kTwips = 15.0;

// Each opt overload prints an absent value as "-", so a key left out is told apart from a default;
// a bool prints as 1 or 0.
QString opt(const std::optional<int>& v) {
    return v ? QString::number(*v) : QStringLiteral("-");
}
QString opt(const std::optional<double>& v) {
    return v ? QString::number(*v) : QStringLiteral("-");
}
QString opt(const std::optional<bool>& v) {
    return v ? QString::number(*v) : QStringLiteral("-");
}
QString opt(const std::optional<QString>& v) {
    return v.value_or(QStringLiteral("-"));
}
// Colours print as #rrggbb through QColor::name, so alpha never shows in the description.
QString colour(const std::optional<QRgb>& v) {
    return v ? QColor::fromRgb(*v).name() : QStringLiteral("-");
}

// What the reader gave, in one line: the caption's place and size, its
// alignment, background, text colour, font face, size and weight, the
// window's size, the first information text.
QString describe(const Skins::SkinData& d) {
    const Skins::CaptionStyle& c = d.caption;
    // The caption size prints as "auto", "window" or WxH in twips, the last only for a fixed size.
    const QString size = c.size == Skins::CaptionStyle::Size::Auto ? QStringLiteral("auto")
                         : c.size == Skins::CaptionStyle::Size::Window
                             ? QStringLiteral("window")
                             : QStringLiteral("%1x%2").arg(c.width).arg(c.height);
    // An absent windowTwips means the window takes its picture's size, printed as "picture".
    const QString window =
        d.windowTwips
            ? QStringLiteral("%1x%2").arg(d.windowTwips->width()).arg(d.windowTwips->height())
            : QStringLiteral("picture");
    return QStringList{QStringLiteral("%1,%2").arg(c.x).arg(c.y),
                       size,
                       opt(c.alignment),
                       colour(c.background),
                       colour(c.textColour),
                       opt(c.fontFace),
                       opt(c.fontSize),
                       opt(c.bold),
                       window,
                       d.info ? d.info->name : QStringLiteral("-")}
        .join(QLatin1Char(' '));
}

} // namespace

class TestSkinReader : public QObject {
    Q_OBJECT
private slots:
    void formats_data();
    void formats();
    void pictures_data();
    void pictures();
    void sizesWithinPictureBounds_data();
    void sizesWithinPictureBounds();
    void anyFormat_data();
    void anyFormat();

private:
    // Writes into the temporary folder and returns the folder with a trailing slash, which read()
    // takes apart from the file name; a failed open leaves the file unwritten without notice.
    QString write(const QString& file, const QByteArray& bytes) {
        QFile f(m_dir.path() + '/' + file);
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
        return m_dir.path() + '/';
    }
    QTemporaryDir m_dir;
};

// With kTwips at 15, offset=12,10 gives 180,150, a 120x20 caption 1800x300 and a 150x40 background
// 2250x600, while backcolor=10,20,30 prints as #0a141e.
void TestSkinReader::formats_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("ini");
    QTest::addColumn<QString>("expected");
    QTest::newRow("own, every key")
        << "dm"
        << "[skin]\nname=Steel\n[background]\nwidth=150\nheight=40\n"
           "[clock]\noffset=12,10\nwidth=120\nheight=20\nbackcolor=10,20,30\n"
           "fontfamily=DejaVu Sans\nfontcolor=255,128,0\nfontsize=10.5\nfontbold=1\nalign=2\n"
        << "180,150 1800x300 2 #0a141e #ff8000 DejaVu Sans 10.5 1 2250x600 Steel";
    // An empty own skin gives no caption size, alignment 0, black text and the reader's default
    // window of 3015x465 twips; "ERROR" is the info name read when [skin] has none.
    QTest::newRow("own, empty: defaults") << "dm"
                                          << ""
                                          << "0,0 auto 0 - #000000 - - - 3015x465 ERROR";
    // Width without height leaves the size "auto", backcolor=-1 leaves the background absent,
    // align=7 passes through unchanged and fontbold=0 prints 0.
    QTest::newRow("own, width without height, -1 background, odd alignment")
        << "dm"
        << "[clock]\nwidth=120\nbackcolor=-1\nalign=7\nfontbold=0\n"
        << "0,0 auto 7 - #000000 - - 0 3015x465 ERROR";
    // fontsize=0.2 is dropped, so the font size stays absent rather than being raised to some
    // limit.
    QTest::newRow("own, font size out of range keeps the size")
        << "dm"
        << "[clock]\nfontsize=0.2\n"
        << "0,0 auto 0 - #000000 - - - 3015x465 ERROR";
    // x=16,y=11 scale to 240,165 and WIDTH/HEIGHT 70x26 to 1050x390; ColorR=300 clamps to ff,
    // ColorG=-4 to 00 and ColorB=20 is 14, giving #ff0014.
    QTest::newRow("pendrix: parts clamped, no alignment, weight or texts")
        << "px"
        << "[window settings]\nWIDTH=70\nHEIGHT=26\n[clock settings]\nx=16\ny=11\n"
           "ColorR=300\nColorG=-4\nColorB=20\nFONT=Serif\nFONT SIZE=14\n"
        << "240,165 auto - - #ff0014 Serif 14 - 1050x390 -";
    // Offset=5 and TopOffset=3 give 75,45; a left-aligned caption keeps the automatic size, and
    // the window has no size of its own.
    QTest::newRow("olvo, left: its own size comes from the picture")
        << "ol"
        << "[Info]\nSkinName=Grey\n[Font]\nOffset=5\nTopOffset=3\nalignment=left\n"
           "fontcolor=00FF00\nbold=1\n"
        << "75,45 auto 0 - #00ff00 - - 0 picture Grey";
    // A centred caption gets x 0 and spans the window while keeping y 45; bold=TRUE reads as 1
    // despite its letter case.
    QTest::newRow("olvo, centred: spans the window")
        << "ol"
        << "[Font]\nOffset=5\nTopOffset=3\nalignment=Center\nbold=TRUE\n"
        << "0,45 window 2 - - - - 1 picture ERROR";
    // An unknown alignment word reads as centred (2, window-wide), not as absent.
    QTest::newRow("olvo, \"error\" is no absent value") << "ol"
                                                        << "[Font]\nalignment=error\n"
                                                        << "0,0 window 2 - - - - - picture ERROR";
    // For an unknown type code only the font size comes through; offset and colour fall back to
    // 0,0 and black, and no info text is read.
    QTest::newRow("another type: own keys, caption at 0,0 in black")
        << "zz"
        << "[skin]\nname=Odd\n[clock]\noffset=9,9\nfontcolor=0,0,255\nfontsize=17\n"
        << "0,0 auto - - #000000 - 17 - 3015x465 -";
}

void TestSkinReader::formats() {
    QFETCH(QString, type);
    QFETCH(QString, ini);
    QFETCH(QString, expected);
    const QString dir = write("skin.ini", ini.toUtf8());
    // The watch is set up after the file is written and before read(), so only the reader's opens
    // are counted.
    OpenWatch watch(dir + "skin.ini");
    QVERIFY(watch.watching());
    QCOMPARE(describe(Skins::SkinReader::read(dir, "skin.ini", type, kTwips, kTwips)), expected);
    QCOMPARE(watch.opens(), 1); // one read for every key, the transparent colour too
}

// The pictures a skin names, each loaded or refused on its own; the same file
// for both faces is decoded once and its pixels shared.
void TestSkinReader::pictures_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("ini");
    QTest::addColumn<QString>("expected"); // shown, hidden: size, "none" or "refused"
    QTest::addColumn<bool>("shared");
    QTest::addColumn<int>("which"); // the pictures asked for
    QTest::newRow("two files") << "dm"
                               << "[background]\nimage=a.png\nhideimage=b.png\n"
                               << "30x20 10x10" << false << int(Pictures::Both);
    // hideimage=A.PNG differs from image=a.png only in letter case, yet both faces expect the same
    // 30x20 image and one shared pixel buffer.
    QTest::newRow("one file for both faces") << "dm"
                                             << "[background]\nimage=a.png\nhideimage=A.PNG\n"
                                             << "30x20 30x20" << true << int(Pictures::Both);
    QTest::newRow("none named") << "dm"
                                << "[background]\nwidth=5\n"
                                << "none none" << false << int(Pictures::Both);
    // A file that does not decode is refused on its own, and the other face still loads.
    QTest::newRow("one not a picture") << "dm"
                                       << "[background]\nimage=bad.png\nhideimage=b.png\n"
                                       << "refused 10x10" << false << int(Pictures::Both);
    // The Olvo text names no pictures; the reader takes main.bmp and shade.bmp, which the test
    // writes as a valid picture and as junk.
    QTest::newRow("olvo's fixed names") << "ol"
                                        << "[Font]\n"
                                        << "30x20 refused" << false << int(Pictures::Both);
    // The face not asked for prints "none": it is left unnamed as well as unloaded.
    QTest::newRow("two files, the shown one asked for")
        << "dm"
        << "[background]\nimage=a.png\nhideimage=b.png\n"
        << "30x20 none" << false << int(Pictures::Shown);
    // Only the hidden face loads, so shared is false, since the check needs the shown face loaded.
    QTest::newRow("one file for both faces, the hidden one asked for")
        << "dm"
        << "[background]\nimage=a.png\nhideimage=a.png\n"
        << "none 30x20" << false << int(Pictures::Hidden);
}

void TestSkinReader::pictures() {
    QFETCH(QString, type);
    QFETCH(QString, ini);
    QFETCH(QString, expected);
    QFETCH(bool, shared);
    QFETCH(int, which);
    // The pictures a (30x20) and b (10x10) differ in size, so the expected strings show which file
    // each face got.
    QImage a(30, 20, QImage::Format_RGB32);
    a.fill(Qt::darkBlue);
    QImage b(10, 10, QImage::Format_RGB32);
    b.fill(Qt::darkGreen);
    const QString dir = write("skin.ini", ini.toUtf8());
    a.save(dir + "a.png");
    // The same picture saved as main.bmp serves the Olvo row; the .bmp suffix picks the file
    // format.
    a.save(dir + "main.bmp");
    b.save(dir + "b.png");
    // bad.png and shade.bmp hold text, so decoding them fails.
    write("bad.png", "not a picture");
    write("shade.bmp", "not a picture either");
    const Skins::SkinData data =
        Skins::SkinReader::read(dir, "skin.ini", type, kTwips, kTwips, Pictures(which));
    auto state = [](const Skins::SkinPicture& p) {
        // A named picture that failed to load yet holds a non-null image would print "?", which no
        // row expects.
        if (!p.named())
            return QStringLiteral("none");
        if (!p.loaded())
            return p.image.isNull() ? QStringLiteral("refused") : QStringLiteral("?");
        return QStringLiteral("%1x%2").arg(p.image.width()).arg(p.image.height());
    };
    QCOMPARE(state(data.shown) + ' ' + state(data.hidden), expected);
    // Equal constBits means one shared pixel buffer; requiring the shown face loaded keeps two
    // null images from counting as shared.
    QCOMPARE(data.shown.loaded() && data.shown.image.constBits() == data.hidden.image.constBits(),
             shared);
}

// A window or caption is bounded as a picture is (8 Mi pixels, 16384 on a
// side): a larger size is refused and named, and the window takes its
// picture's size, the caption its text's.
void TestSkinReader::sizesWithinPictureBounds_data() {
    QTest::addColumn<QString>("ini");
    QTest::addColumn<QString>("expected"); // window, caption, refused window, refused caption
    QTest::newRow("a usual clock") << "[background]\nwidth=150\nheight=40\n"
                                      "[clock]\nwidth=120\nheight=20\n"
                                   << "2250x600 1800x300 - -";
    // 16384 × 512 is exactly 8388608 pixels, and 16384 is the side bound, so both sizes pass; × 15
    // gives 245760 and 7680.
    QTest::newRow("16384 x 512: at both bounds")
        << "[background]\nwidth=16384\nheight=512\n[clock]\nwidth=512\nheight=16384\n"
        << "245760x7680 7680x245760 - -";
    // 65535 is past the 16384 side bound although 65535 × 40 pixels is under the count, so the
    // window is refused and takes its picture's size.
    QTest::newRow("65535 wide") << "[background]\nwidth=65535\nheight=40\n"
                                << "picture auto 65535x40 -";
    // The refused size is kept as given and prints as 1e+30.
    QTest::newRow("1e30 on both sides") << "[background]\nwidth=1e30\nheight=1e30\n"
                                        << "picture auto 1e+30x1e+30 -";
    // 4097 × 2048 = 8390656 pixels, 2048 more than 8388608, so the window is refused.
    QTest::newRow("4097 x 2048: one pixel row too many")
        << "[background]\nwidth=4097\nheight=2048\n"
        << "picture auto 4097x2048 -";
    // A refused caption falls back to "auto" while the window is kept.
    QTest::newRow("caption 65535 x 20")
        << "[background]\nwidth=150\nheight=40\n[clock]\nwidth=65535\nheight=20\n"
        << "2250x600 auto - 65535x20";
    // Negative values are scaled as they are, -5 × 15 = -75 and -99999 × 15 = -1499985, and
    // nothing is refused.
    QTest::newRow("negative sizes are no bound's concern")
        << "[background]\nwidth=-5\nheight=-99999\n"
        << "-75x-1499985 auto - -";
}

void TestSkinReader::sizesWithinPictureBounds() {
    QFETCH(QString, ini);
    QFETCH(QString, expected);
    const QString dir = write("skin.ini", ini.toUtf8());
    const Skins::SkinData d = Skins::SkinReader::read(dir, "skin.ini", "dm", kTwips, kTwips);
    // Formats any value with width() and height(), so it serves the twip sizes and the refused
    // sizes alike.
    auto size = [](auto s) { return QStringLiteral("%1x%2").arg(s.width()).arg(s.height()); };
    const Skins::CaptionStyle& c = d.caption;
    const QStringList got{d.windowTwips ? size(*d.windowTwips) : QStringLiteral("picture"),
                          c.size == Skins::CaptionStyle::Size::Fixed
                              ? size(QSize(c.width, c.height))
                              : QStringLiteral("auto"),
                          d.refusedWindow ? size(*d.refusedWindow) : QStringLiteral("-"),
                          d.refusedCaption ? size(*d.refusedCaption) : QStringLiteral("-")};
    QCOMPARE(got.join(' '), expected);
    // The refusal message for a window must name the pixel bound 8388608.
    if (d.refusedWindow)
        QVERIFY(Skins::refusedWindowText(*d.refusedWindow).contains("8388608"));
}

// A skin of a format not known yet reads as the format its sections tell, as
// the skin browser recognises it, from one read of the file.
void TestSkinReader::anyFormat_data() {
    QTest::addColumn<QString>("ini");
    QTest::addColumn<QString>("type");
    QTest::newRow("own") << "[skin]\nname=Steel\n[clock]\noffset=12,10\nalign=2\n"
                         << "dm";
    QTest::newRow("pendrix") << "[window settings]\nWIDTH=70\n[clock settings]\nx=16\n"
                             << "px";
    QTest::newRow("olvo") << "[Info]\nSkinName=Grey\n[skin]\ntranscolor=000255000\n"
                             "[Font]\nalignment=right\n"
                          << "ol";
    // When no section tells a format, readAnyFormat falls back to the own format "dm".
    QTest::newRow("no skin keys: own") << "[other]\nkey=1\n"
                                       << "dm";
    QTest::newRow("empty file: own") << ""
                                     << "dm";
}

void TestSkinReader::anyFormat() {
    QFETCH(QString, ini);
    QFETCH(QString, type);
    const QString dir = write("skin.ini", ini.toUtf8());
    OpenWatch watch(dir + "skin.ini");
    QVERIFY(watch.watching());
    // Recognising and reading must share one open of the file, which the watch counts.
    const Skins::SkinData any = Skins::SkinReader::readAnyFormat(dir, "skin.ini", kTwips, kTwips);
    QCOMPARE(watch.opens(), 1);
    QCOMPARE(any.type, type);
    // Reading the same file with the recognised type must give the same description and the same
    // transparent colour.
    const Skins::SkinData typed = Skins::SkinReader::read(dir, "skin.ini", type, kTwips, kTwips);
    QCOMPARE(describe(any), describe(typed));
    QCOMPARE(any.transColor, typed.transColor);
}

QTEST_GUILESS_MAIN(TestSkinReader)
#include "tst_skinreader.moc"
