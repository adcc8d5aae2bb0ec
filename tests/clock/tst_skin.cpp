// Skins in the three formats applied to the clock window, the faces and the
// window's outline, and how a load finds its skin (file dialog for imports,
// DMSkinLoad for the own format).
#include "app/keysignal.h"
#include "clock/caption.h"
#include "clock/frmmain.h"
#include "clock/frmmenu.h"
#include "clock/skin.h"
#include "core/keys.h"
#include "core/store.h"
#include "core/twips.h"
#include "skin/modskin.h"
#include "skin/region.h"
#include "tests/clock/skinfixture.h"
#include "tests/support/clockfakes.h"
#include "tests/support/fifowatch.h"
#include "tests/support/testenv.h"

#include <QAction>
#include <QDesktopServices>
#include <QLabel>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace Dialmere;

using namespace Dialmere::Clock;

// Shared by all tests; each init clears its store, so no skin keys carry over.
static TestEnv testEnv;

namespace {

// The caption's colours are read from its palette: text from WindowText, fill from Window.
QColor textColour(const QWidget* l) {
    return l->palette().color(QPalette::WindowText);
}
QColor backColour(const QWidget* l) {
    return l->palette().color(QPalette::Window);
}
// The "<absent>" default tells a skin key never stored from one stored empty.
QString storedSkin(const Core::Keys::Entry<QString>& key) {
    return Core::Store::getText(key, "<absent>");
}
// Two regions cover the same pixels exactly when their symmetric difference is empty, whatever
// rectangles they are built from.
bool sameArea(const QRegion& a, const QRegion& b) {
    return (a ^ b).isEmpty();
}

// Notes every address handed to the desktop.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    // It registers for four schemes, so any address the message box tries to open ends up in
    // opened instead of on the desktop. The destructor removes the same four.
    UrlRecorder() {
        for (const char* scheme : {"file", "http", "https", "mailto"})
            QDesktopServices::setUrlHandler(scheme, this, "open");
    }
    ~UrlRecorder() override {
        for (const char* scheme : {"file", "http", "https", "mailto"})
            QDesktopServices::unsetUrlHandler(scheme);
    }
    // Addresses in the order they were handed over; an empty list after the clicks means no link
    // answered.
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened.append(url); }
};

// A 60 x 30 own-format background naming face.png and small.png, the two files writeFaces saves.
const QString kStandardImage = "[background]\nimage=face.png\nhideimage=small.png\n"
                               "width=60\nheight=30\n";

} // namespace

// Each test gets a new fixture folder and a new clock. init's loadSettings loads the menu form
// that the Skin menu tests trigger. The messages, processes and dialog members record boxes,
// started programs and dialog questions.
class TestSkin : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { quietOffscreenWarnings(); }
    void init();
    void cleanup();

    void ownFormatExample();
    void ownFormatCaption_data();
    void ownFormatCaption();
    void whatASkinLeavesOutStaysAsItWas();
    void pendrixAfterOlvo();
    void olvo_data();
    void olvo();
    void unknownTypeReadsOwnKeysAndAsks();
    void pictureNamesFromOtherSystems();
    void aboutText();
    void aboutSkinShowsMarkupAsText();
    void unloadablePictures_data();
    void unloadablePictures();
    void sizesAboveTheBoundsAreRefused();
    void aProblemIsToldOnce();
    void oneProblemBoxAtATime();
    void faceWithoutPictureIsNeutral();
    void softEdgesAreCutOrOpaque();
    void translucentWindowKeepsSoftEdges();
    void facesAndOutline();
    void oneFileForBothFacesIsKeptOnce_data();
    void oneFileForBothFacesIsKeptOnce();
    void faceWithoutPictureIsARectangle_data();
    void faceWithoutPictureIsARectangle();
    void reloadInHideModeShowsTheShownFace();

    void importAsksWithTheDialog();
    void importRetryAndCancel();
    void ownFormatWaitsForSkinLoad_data();
    void ownFormatWaitsForSkinLoad();
    void cancelMarkerFoundAtStartIsRemoved();
    void loadSkinCommands();
    void skinLoadCancelledKeepsAnImport();

private:
    void writeFaces(const QString& name);
    QString ownSkin(const QString& name, const QString& ini);

    SkinFixture* fixture = nullptr;
    FakeMessages messages;
    FakeProcesses processes;
    FakeFileDialog dialog;
    frmMain* frm = nullptr;
};

void TestSkin::init() {
    testEnv.clearStore();
    fixture = new SkinFixture;
    messages.clear();
    processes.clear();
    dialog.clear();
    frm = new frmMain;
    frm->loadSettings(false); // as at start-up: loads the menu form
    // The window is placed at (40, 30) so tests can check that a skin load changes only its size.
    frm->move(40, 30);
}

void TestSkin::cleanup() {
    // The clock is deleted before the fixture that holds the skin files it loaded.
    delete frm;
    frm = nullptr;
    delete fixture;
}

void TestSkin::writeFaces(const QString& name) {
    // A 60 x 30 shown face and a 20 x 20 hidden face, matching the sizes that kStandardImage
    // names.
    fixture->save(name, "face.png", SkinFixture::picture({60, 30}, Qt::darkBlue));
    fixture->save(name, "small.png", SkinFixture::picture({20, 20}, Qt::darkGreen));
}

// An own-format skin `name`/skin.ini with the two faces, stored as current.
QString TestSkin::ownSkin(const QString& name, const QString& ini) {
    writeFaces(name);
    const QString dir = fixture->write(name, "skin.ini", ini);
    // Type "dm" is the own format; the folder and file name stored with it are what InitSkin reads
    // next.
    SkinFixture::select(dir, "skin.ini", "dm");
    return dir;
}

void TestSkin::ownFormatExample() {
    fixture->save("steel", "steel.png", SkinFixture::picture({150, 40}, Qt::blue));
    fixture->save("steel", "steel_small.png", SkinFixture::picture({40, 40}, Qt::blue));
    const QString dir = fixture->write("steel", "steel.ini",
                                       "[skin]\nname=Steel Blue\nauthor=A. Author\n"
                                       "email=a@example.org\nwww=https://example.org\n"
                                       "about=A plain blue clock.\n"
                                       "[background]\nimage=steel.png\nhideimage=steel_small.png\n"
                                       "width=150\nheight=40\n"
                                       "[clock]\noffset=12,10\nwidth=120\nheight=20\nbackcolor=-1\n"
                                       "fontfamily=DejaVu Sans\nfontcolor=255,255,255\n"
                                       "fontsize=10\nfontbold=1\nalign=2\n");
    SkinFixture::select(dir, "steel.ini", "dm");
    QVERIFY(frm->skin()->InitSkin());

    QCOMPARE(frm->pos(), QPoint(40, 30)); // a load changes the size only
    QCOMPARE(frm->size(), QSize(150, 40));
    // With both width and height given, the caption keeps the fixed 120 x 20 box at 12,10 instead
    // of sizing itself.
    QCOMPARE(frm->lblClock->geometry(), QRect(12, 10, 120, 20));
    QVERIFY(!frm->captionAutoSize());
    // align=2 gives centred; the caption table shows 1 as right and every other value as left.
    QCOMPARE(frm->lblClock->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    // backcolor=-1 leaves the caption without a background fill, so the face shows through it.
    QVERIFY(!frm->lblClock->autoFillBackground());
    QCOMPARE(frm->lblClock->font().family(), QString("DejaVu Sans"));
    QCOMPARE(frm->lblClock->font().pointSizeF(), 10.0);
    QVERIFY(frm->lblClock->font().bold());
    QCOMPARE(textColour(frm->lblClock), QColor(Qt::white));
    QCOMPARE(frm->skin()->infoName, QString("Steel Blue"));
    QCOMPARE(frm->skin()->infoAbout, QString("A plain blue clock."));
    QCOMPARE(storedSkin(Core::Keys::Skin::Dir), dir);
    QCOMPARE(storedSkin(Core::Keys::Skin::Name), QString("steel.ini"));
    QVERIFY(frm->isVisible());
    QVERIFY(!frm->state().hideMode);
    QVERIFY(frm->lblClock->isVisible());
    QCOMPARE(frm->face(), frm->imgShow->picture());
    QCOMPARE(frm->imgShow->size(), QSize(150, 40));
    // The outline is the shown face without its magenta pixels, so clicks on the cut corners fall
    // through the window.
    QVERIFY(sameArea(frm->mask(), Skins::bitmapToRegion(frm->face(), 0xFF00FF)));
    QVERIFY(!frm->mask().contains(QPoint(1, 1))); // magenta corner cut away
    QVERIFY(frm->mask().contains(QPoint(75, 20)));
}

void TestSkin::ownFormatCaption_data() {
    QTest::addColumn<QString>("clock");
    QTest::addColumn<bool>("autoSize");
    QTest::addColumn<QRect>("box"); // size checked only without automatic size
    QTest::addColumn<int>("align");
    QTest::addColumn<QColor>("back"); // invalid: transparent
    QTest::addColumn<QColor>("text");
    const QColor none;
    const QColor black(Qt::black);
    // Without a [clock] section the caption sizes itself at 0,0 with left alignment, no fill and
    // black text.
    QTest::newRow("no clock section") << "" << true << QRect(0, 0, 0, 0) << 0 << none << black;
    // Width without height keeps automatic size, but the offset 3,4 still applies.
    QTest::newRow("width without height") << "offset=3,4\nwidth=120\n"
                                          << true << QRect(3, 4, 0, 0) << 0 << none << black;
    QTest::newRow("height without width") << "height=20\n"
                                          << true << QRect(0, 0, 0, 0) << 0 << none << black;
    QTest::newRow("width -1 with height") << "width=-1\nheight=20\n"
                                          << true << QRect(0, 0, 0, 0) << 0 << none << black;
    // An offset without a comma is ignored as a whole, giving 0,0.
    QTest::newRow("offset without comma") << "offset=7\n"
                                          << true << QRect(0, 0, 0, 0) << 0 << none << black;
    QTest::newRow("fixed box, right, opaque")
        << "offset=5,6\nwidth=40\nheight=12\nalign=1\nbackcolor=10,20,30\nfontcolor=255,128,0\n"
        << false << QRect(5, 6, 40, 12) << 1 << QColor(10, 20, 30) << QColor(255, 128, 0);
    QTest::newRow("alignment outside 0..2 counts as left")
        << "align=7\n"
        << true << QRect(0, 0, 0, 0) << 0 << none << black;
    // Fractions are rounded to pixels: the offset 2.5,3.5 lands at 2,4 and 10.4 x 9.6 becomes 10 x
    // 10.
    QTest::newRow("fractional pixels round") << "offset=2.5,3.5\nwidth=10.4\nheight=9.6\n"
                                             << false << QRect(2, 4, 10, 10) << 0 << none << black;
}

void TestSkin::ownFormatCaption() {
    QFETCH(QString, clock);
    QFETCH(bool, autoSize);
    QFETCH(QRect, box);
    QFETCH(int, align);
    QFETCH(QColor, back);
    QFETCH(QColor, text);
    ownSkin("caption", kStandardImage + "[clock]\n" + clock);
    QVERIFY(frm->skin()->InitSkin());
    QCOMPARE(frm->captionAutoSize(), autoSize);
    QCOMPARE(frm->lblClock->pos(), box.topLeft());
    // A self-sizing caption takes its size hint, so only its position is compared against box.
    if (autoSize)
        QCOMPARE(frm->lblClock->size(), frm->lblClock->sizeHint());
    else
        QCOMPARE(frm->lblClock->size(), box.size());
    const Qt::Alignment expected = align == 1   ? Qt::AlignRight
                                   : align == 2 ? Qt::AlignHCenter
                                                : Qt::AlignLeft;
    QCOMPARE(frm->lblClock->alignment() & Qt::AlignHorizontal_Mask, expected);
    QCOMPARE(frm->lblClock->autoFillBackground(), back.isValid());
    if (back.isValid())
        QCOMPARE(backColour(frm->lblClock), back);
    QCOMPARE(textColour(frm->lblClock), text);
}

void TestSkin::whatASkinLeavesOutStaysAsItWas() {
    const QFont initial = frm->lblClock->font();
    ownSkin("first", kStandardImage + "[clock]\nfontfamily=DejaVu Serif\nfontsize=20\n"
                                      "fontbold=1\nalign=2\nbackcolor=1,2,3\n");
    // The first skin sets a serif font at 20 points, bold, centred, with a fill colour. The second
    // load is checked against these values.
    QVERIFY(frm->skin()->InitSkin());
    QCOMPARE(frm->lblClock->font().family(), QString("DejaVu Serif"));
    const QImage shown = frm->imgShow->picture();
    const QImage hidden = frm->imgHide->picture();

    // Pictures missing or unreadable, no font keys, a size the caption cannot
    // take: all of it stays; what has a default takes it.
    fixture->write("second", "bad.png", "not a picture");
    const QString dir = fixture->write("second", "skin.ini",
                                       "[background]\nimage=bad.png\nhideimage=missing.png\n"
                                       "[clock]\nfontsize=-3\n");
    SkinFixture::select(dir, "skin.ini", "dm");
    QVERIFY(frm->skin()->InitSkin());
    // The unreadable bad.png and the missing hide picture leave both faces exactly as the first
    // skin drew them.
    QCOMPARE(frm->imgShow->picture(), shown);
    QCOMPARE(frm->imgHide->picture(), hidden);
    QCOMPARE(frm->face(), shown);
    QCOMPARE(frm->size(), QSize(201, 31)); // 3015 x 465 twips
    QCOMPARE(frm->lblClock->font().family(), QString("DejaVu Serif"));
    QCOMPARE(frm->lblClock->font().pointSizeF(), 20.0);
    QVERIFY(frm->lblClock->font().bold());
    // Alignment, fill and text colour have defaults, so a skin naming none of them resets them to
    // left, no fill and black. Font family, size and weight have none, so they keep the first
    // skin's values, and the invalid -3 size changes nothing.
    QCOMPARE(frm->lblClock->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    QVERIFY(!frm->lblClock->autoFillBackground());
    QCOMPARE(textColour(frm->lblClock), QColor(Qt::black));
    QVERIFY(initial.pointSizeF() != 20.0);
}

void TestSkin::pendrixAfterOlvo() {
    fixture->save("olvo", "main.bmp", SkinFixture::picture({50, 24}, Qt::gray));
    fixture->save("olvo", "shade.bmp", SkinFixture::picture({24, 24}, Qt::gray));
    QString dir = fixture->write("olvo", "olvo.ini",
                                 "[Info]\nSkinName=Grey\nauthor=B\nemail=c\nurl=d\ndescription=e\n"
                                 "[Font]\nalignment=RIGHT\nfontsize=9\nbold=true\n");
    // An "ol" skin is loaded first so its right alignment, bold weight and 24 x 24 hidden picture
    // can be seen surviving the "px" load.
    SkinFixture::select(dir, "olvo.ini", "ol");
    QVERIFY(frm->skin()->InitSkin());
    QCOMPARE(frm->lblClock->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);

    fixture->save("pendrix", "lcd.bmp", SkinFixture::picture({70, 26}, Qt::darkGray));
    dir = fixture->write("pendrix", "p.ini",
                         "[window settings]\nSKIN=lcd.bmp\nWIDTH=70\nHEIGHT=26\n"
                         "[clock settings]\nx=16\ny=11\nFONT=DejaVu Sans Mono\n"
                         "ColorR=300\nColorB=20\nFONT SIZE=14\n");
    SkinFixture::select(dir, "p.ini", "px");
    QVERIFY(frm->skin()->InitSkin());
    QCOMPARE(frm->size(), QSize(70, 26));
    QCOMPARE(frm->lblClock->pos(), QPoint(16, 11));
    // x and y place the caption but give it no size, so it sizes itself.
    QVERIFY(frm->captionAutoSize());
    // Pendrix sets neither alignment nor weight: both stay.
    QCOMPARE(frm->lblClock->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    QVERIFY(frm->lblClock->font().bold());
    QCOMPARE(frm->lblClock->font().pointSizeF(), 14.0);
    QCOMPARE(textColour(frm->lblClock), QColor(255, 0, 20)); // 300 counts as 255
    QVERIFY(!frm->lblClock->autoFillBackground());
    QCOMPARE(frm->skin()->aboutText(), QString("No info available for this skin."));
    QCOMPARE(frm->skin()->infoName, QString("Grey")); // the texts of the last Olvo skin
    // The hidden picture comes from the Olvo skin before.
    QCOMPARE(frm->imgHide->size(), QSize(24, 24));
}

void TestSkin::olvo_data() {
    QTest::addColumn<QString>("font");
    QTest::addColumn<QString>("trans");
    QTest::addColumn<QRect>("box"); // empty size: automatic size
    QTest::addColumn<int>("align");
    QTest::addColumn<QColor>("text");
    QTest::addColumn<bool>("bold");
    // Offset and TopOffset both apply only with left alignment. bold=1 is not bold, because only
    // the word true counts, in any case.
    QTest::newRow("left, green")
        << "Offset=5\nTopOffset=3\nalignment=left\nfontcolor=00FF00\nbold=1\n"
        << QString() << QRect(5, 3, 0, 0) << 0 << QColor(0, 255, 0) << false;
    // Center and RIGHT ignore Offset and span the window from x 0 at TopOffset, here 50 x 24 for a
    // 50 x 24 main.bmp. fontcolor 0000ff is expected as red and ff0000 as blue.
    QTest::newRow("Center spans the window")
        << "Offset=5\nTopOffset=3\nalignment=Center\nfontcolor=0000ff\nbold=TRUE\n"
        << "000000000" << QRect(0, 3, 50, 24) << 2 << QColor(255, 0, 0) << true;
    QTest::newRow("RIGHT, blue") << "TopOffset=2\nalignment=RIGHT\nfontcolor=ff0000\n"
                                 << "255000255" << QRect(0, 2, 50, 24) << 1 << QColor(0, 0, 255)
                                 << false;
}

void TestSkin::olvo() {
    QFETCH(QString, font);
    QFETCH(QString, trans);
    QFETCH(QRect, box);
    QFETCH(int, align);
    QFETCH(QColor, text);
    QFETCH(bool, bold);
    // A black frame, a magenta middle stripe, grey elsewhere.
    QImage main = SkinFixture::picture({50, 24}, Qt::gray, Qt::black);
    for (int x = 0; x < 50; ++x)
        main.setPixelColor(x, 12, QColor(255, 0, 255));
    fixture->save("olvo", "main.bmp", main);
    fixture->save("olvo", "shade.bmp", SkinFixture::picture({20, 24}, Qt::gray, Qt::black));
    // A null trans leaves out the [skin] section entirely, so the key colour falls back to
    // magenta.
    QString ini = "[Font]\n" + font;
    if (!trans.isNull())
        ini += "[skin]\ntranscolor=" + trans + "\n";
    const QString dir = fixture->write("olvo", "o.ini", ini);
    SkinFixture::select(dir, "o.ini", "ol");
    QVERIFY(frm->skin()->InitSkin());

    QCOMPARE(frm->size(), QSize(50, 24)); // the size of main.bmp
    QCOMPARE(frm->lblClock->pos(), box.topLeft());
    QCOMPARE(frm->captionAutoSize(), box.size().isEmpty());
    if (!box.size().isEmpty())
        QCOMPARE(frm->lblClock->size(), box.size());
    const Qt::Alignment expected = align == 1   ? Qt::AlignRight
                                   : align == 2 ? Qt::AlignHCenter
                                                : Qt::AlignLeft;
    QCOMPARE(frm->lblClock->alignment() & Qt::AlignHorizontal_Mask, expected);
    QCOMPARE(textColour(frm->lblClock), text);
    QCOMPARE(frm->lblClock->font().bold(), bold);

    // The transparent colour cuts the same pixels in both faces.
    const bool blackCut = trans == "000000000";
    // Only "000000000" makes black the key, 0; every other row expects magenta, 0xFF00FF.
    QCOMPARE(frm->skin()->transColor, blackCut ? 0 : 0xFF00FF);
    for (bool hidden : {true, false}) {
        frm->skin()->setHide(hidden);
        // shade.bmp has no magenta stripe, so (10,12) is always inside the hidden face; in the
        // shown face it is cut only while magenta is the key. The black corner (1,1) is cut in
        // both faces only with a black key.
        QCOMPARE(frm->mask().contains(QPoint(1, 1)), !blackCut);            // black corner
        QCOMPARE(frm->mask().contains(QPoint(10, 12)), blackCut || hidden); // magenta stripe
        QVERIFY(frm->mask().contains(QPoint(10, 6)));
    }
}

void TestSkin::unknownTypeReadsOwnKeysAndAsks() {
    ownSkin("own", kStandardImage + "[skin]\nname=Own\n[clock]\noffset=9,9\nfontcolor=0,0,255\n"
                                    "fontbold=1\nalign=1\n");
    QVERIFY(frm->skin()->InitSkin());
    const QString dir =
        fixture->write("odd", "odd.ini",
                       "[skin]\nname=Odd\n[background]\nwidth=33\nheight=22\n"
                       "[clock]\noffset=9,9\nfontcolor=0,0,255\nfontsize=17\nfontbold=0\n");
    // An unknown type with an empty folder makes the load ask with the "Load Skin" dialog. The
    // type "zz" stays stored afterwards.
    Core::Store::saveKey(Core::Keys::Skin::Type, "zz");
    Core::Store::saveKey(Core::Keys::Skin::Dir, "");
    dialog.answer(dir + "odd.ini");
    QVERIFY(frm->skin()->InitSkin());
    QCOMPARE(dialog.asked.size(), 1);
    QCOMPARE(dialog.asked[0].title, QString("Load Skin"));
    QCOMPARE(frm->size(), QSize(33, 22));
    // Of the odd file's keys only the window size and fontsize take effect. Its offset, font
    // colour and fontbold=0 do not, so the caption sizes itself at 0,0 in black, and the earlier
    // right alignment and weight remain.
    QCOMPARE(frm->lblClock->pos(), QPoint(0, 0));
    QVERIFY(frm->captionAutoSize());
    QCOMPARE(textColour(frm->lblClock), QColor(Qt::black));
    QCOMPARE(frm->lblClock->font().pointSizeF(), 17.0);
    QVERIFY(frm->lblClock->font().bold()); // weight and alignment stay
    QCOMPARE(frm->lblClock->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    QCOMPARE(frm->skin()->infoName, QString("Own"));
    QCOMPARE(storedSkin(Core::Keys::Skin::Type), QString("zz"));
}

void TestSkin::pictureNamesFromOtherSystems() {
    // A backslash between folders and another letter case of the file name
    // still find the picture.
    fixture->folder("win/pics");
    fixture->save("win", "pics/face.png", SkinFixture::picture({48, 20}, Qt::darkBlue));
    // The image key uses a backslash and upper case, yet the 48 x 20 pics/face.png is found.
    QString dir = fixture->write("win", "w.ini", "[background]\nimage=pics\\FACE.PNG\n");
    SkinFixture::select(dir, "w.ini", "dm");
    QVERIFY(frm->skin()->InitSkin());
    QCOMPARE(frm->imgShow->size(), QSize(48, 20));
    // An Olvo skin with its fixed names in capitals.
    fixture->save("olvocaps", "MAIN.BMP", SkinFixture::picture({36, 18}, Qt::gray));
    fixture->save("olvocaps", "Shade.Bmp", SkinFixture::picture({18, 18}, Qt::gray));
    dir = fixture->write("olvocaps", "o.ini", "[Font]\n");
    SkinFixture::select(dir, "o.ini", "ol");
    QVERIFY(frm->skin()->InitSkin());
    QCOMPARE(frm->size(), QSize(36, 18));
    QCOMPARE(frm->imgHide->size(), QSize(18, 18));
}

void TestSkin::aboutText() {
    ownSkin("about", kStandardImage + "[skin]\nname=N\nauthor=A\nwww=W\nabout=Text\n");
    QVERIFY(frm->skin()->InitSkin());
    frm->aboutSkin();
    QCOMPARE(messages.shown.size(), 1);
    QCOMPARE(messages.shown.first().title, QString("About Skin"));
    QCOMPARE(messages.shown.first().icon, QMessageBox::Information);
    // Lines come in this order: name, author, email, www, a blank line, then about. The missing
    // email key shows as ERROR.
    QCOMPARE(messages.shown.first().text, QString("N\nA\nERROR\nW\n\nText"));
}

void TestSkin::aboutSkinShowsMarkupAsText() {
    // Texts that, taken as rich text, read a FIFO and offer a local file.
    FifoWatch fifo(fixture->folder("markup") + "pipe");
    QVERIFY(fifo.made());
    // The www text is a long link, forty W characters wide, so the click grid below cannot miss
    // it. The about text is an img tag pointing at the FIFO.
    ownSkin("markup", kStandardImage +
                          "[skin]\nname=<b>Bold</b>\n"
                          "www=<a href=\"file:///etc/passwd\">" +
                          QString(40, 'W') + "</a>\nabout=<img src=\"" + fixture->folder("markup") +
                          "pipe\">\n");
    QVERIFY(frm->skin()->InitSkin());
    UrlRecorder urls;
    QString shownText;
    Qt::TextFormat format = Qt::AutoText;
    {
        // Until the block ends the real message box replaces the recording one, so a real
        // QMessageBox with its label appears.
        App::Seams::Scoped<App::Seams::Messages> realBox(App::Seams::real<App::Seams::Messages>());
        // Queued with a zero delay, so it runs inside the box's modal loop once the label exists.
        QTimer::singleShot(0, frm, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            auto* label = box->findChild<QLabel*>("qt_msgbox_label");
            QVERIFY(label);
            shownText = label->text();
            format = label->textFormat();
            // Click all over the text: no link may answer.
            for (int y = 2; y < label->height(); y += 4)
                for (int x = 2; x < label->width(); x += 10)
                    QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(x, y));
            // Ending the box after the click grid, which runs every 10 px across and 4 px down,
            // lets aboutSkin return. The scoped seam then goes back to recording.
            box->done(QMessageBox::Ok);
        });
        frm->aboutSkin();
    }
    // Plain text format is what leaves the img unread and the link inert. The shown text also
    // equals aboutText exactly.
    QVERIFY2(!fifo.opened(), "the picture a text names was read");
    QCOMPARE(urls.opened, QList<QUrl>());
    QCOMPARE(format, Qt::PlainText);
    QCOMPARE(shownText, frm->skin()->aboutText());
    QVERIFY(shownText.startsWith("<b>Bold</b>\n"));
}

void TestSkin::unloadablePictures_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("kind");
    QTest::newRow("missing") << "dm"
                             << "missing";
    QTest::newRow("not a picture") << "dm"
                                   << "text";
    QTest::newRow("FIFO") << "dm"
                          << "fifo";
    QTest::newRow("link to a FIFO") << "dm"
                                    << "link to fifo";
    QTest::newRow("5000x5000 picture") << "dm"
                                       << "huge";
    QTest::newRow("Olvo main.bmp a FIFO") << "ol"
                                          << "fifo";
    QTest::newRow("a picture beside the skin's folder") << "dm"
                                                        << "outside";
}

// A picture that cannot or must not be loaded: the load ends at once, the
// earlier picture stays, and one box names the file.
void TestSkin::unloadablePictures() {
    QFETCH(QString, type);
    QFETCH(QString, kind);
    ownSkin("first", kStandardImage);
    QVERIFY(frm->skin()->InitSkin());
    const QImage shown = frm->imgShow->picture();
    // Boxes from the first load are dropped, so the single expected box belongs to the second
    // load.
    messages.shown.clear();

    const bool olvo = type == "ol";
    const QString dir = fixture->folder("second");
    // "ol" always reads main.bmp, so that file is the broken one. "dm" names bad.png, or in the
    // outside case a path leading out of the skin folder. For that path the box must name the
    // resolved file, not the path as written.
    QString file = olvo ? "main.bmp" : "bad.png";
    QString named = dir + file; // as the message names it
    std::unique_ptr<FifoWatch> fifo;
    if (kind == "text") {
        fixture->write("second", file, "not a picture");
    } else if (kind == "fifo") {
        fifo = std::make_unique<FifoWatch>(dir + file);
    } else if (kind == "link to fifo") {
        fifo = std::make_unique<FifoWatch>(dir + "pipe");
        QVERIFY(QFile::link(dir + "pipe", dir + file));
    } else if (kind == "huge") {
        // 5000 x 5000 pixels in a few kilobytes: one colour, deflated.
        QImage huge(5000, 5000, QImage::Format_Mono);
        huge.fill(0);
        fixture->save("second", "huge.png", huge);
        QVERIFY(QFile::rename(dir + "huge.png", dir + file));
    } else if (kind == "outside") {
        // A good picture, but not the skin's own.
        fixture->save("elsewhere", "face.png", SkinFixture::picture({60, 30}, Qt::red));
        file = "../elsewhere/face.png";
        named = fixture->folder("elsewhere") + "face.png";
    }
    if (fifo)
        QVERIFY(fifo->made());
    // A good shade.bmp makes main.bmp the only problem in the "ol" case.
    if (olvo)
        fixture->save("second", "shade.bmp", SkinFixture::picture({20, 20}, Qt::gray));
    const QString ini = olvo ? "[Font]\n" : "[background]\nimage=" + file + "\n";
    fixture->write("second", "skin.ini", ini);
    SkinFixture::select(dir, "skin.ini", type);

    // A load blocked on a FIFO would exceed the 2000 ms limit. InitSkin still returns true,
    // keeping the earlier face visible.
    QElapsedTimer timer;
    timer.start();
    QVERIFY(frm->skin()->InitSkin());
    QVERIFY(timer.elapsed() < 2000);
    if (fifo)
        QVERIFY2(!fifo->opened(), "the FIFO was opened");
    QCOMPARE(frm->imgShow->picture(), shown);
    QCOMPARE(frm->face(), shown);
    QVERIFY(frm->isVisible());
    QCOMPARE(messages.shown.size(), 1);
    QCOMPARE(messages.shown.first().icon, QMessageBox::Warning);
    // The box must name the file as resolved; for the outside case that is elsewhere/face.png.
    QVERIFY2(messages.shown.first().text.contains(named), qPrintable(messages.shown.first().text));
}

// A window or caption size above the pictures' bounds is refused and named
// in the box: the window takes its picture's size instead of 16384 x 16384.
void TestSkin::sizesAboveTheBoundsAreRefused() {
    ownSkin("huge", "[background]\nimage=face.png\nhideimage=small.png\nwidth=65535\n"
                    "height=65535\n[clock]\nwidth=1e30\nheight=20\n");
    QVERIFY(frm->skin()->InitSkin());
    // The refused window size falls back to face.png's 60 x 30, and the refused caption width
    // brings back automatic size.
    QCOMPARE(frm->size(), QSize(60, 30));
    QVERIFY(frm->captionAutoSize());
    // A single box covers both refused sizes. The caption width 1e30 is printed as 1e+30, and the
    // bound 8388608 is named in the text.
    QCOMPARE(messages.titles(), QStringList{"Skin Picture"});
    const QString text = messages.shown.first().text;
    QVERIFY2(text.contains("window size 65535 x 65535") && text.contains("1e+30 x 20") &&
                 text.contains("8388608"),
             qPrintable(text));
}

// Reloads of a skin with the same problem tell it once; another problem is
// told, and after a load without problems the old one is told again.
void TestSkin::aProblemIsToldOnce() {
    const QString dir = ownSkin("broken", "[background]\nimage=gone.png\n");
    // Sixty reloads with the same missing gone.png still give one box.
    for (int i = 0; i < 60; ++i)
        QVERIFY(frm->skin()->InitSkin());
    QCOMPARE(messages.shown.size(), 1);
    fixture->write("broken", "skin.ini", "[background]\nimage=other.png\n");
    QVERIFY(frm->skin()->InitSkin());
    // The changed problem, other.png, is told on the first of these two reloads only, for two
    // boxes in all.
    QVERIFY(frm->skin()->InitSkin());
    QCOMPARE(messages.shown.size(), 2);
    QVERIFY(messages.shown.last().text.contains(dir + "other.png"));
    fixture->write("broken", "skin.ini", kStandardImage);
    // A clean load clears the remembered problem, so the next other.png failure becomes the third
    // box.
    QVERIFY(frm->skin()->InitSkin());
    fixture->write("broken", "skin.ini", "[background]\nimage=other.png\n");
    QVERIFY(frm->skin()->InitSkin());
    QCOMPARE(messages.shown.size(), 3);
}

// With the real boxes: however many failed reloads, one box is up, and it
// tells the newest problem.
void TestSkin::oneProblemBoxAtATime() {
    // Forwards tell to the real boxes while every other recorder member stays as it is.
    struct RealBoxes : FakeMessages {
        QWidget* tell(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                      const QString& text) override {
            return App::Seams::real<App::Seams::Messages>().tell(parent, icon, title, text);
        }
    } real;
    // Counts the visible QMessageBox windows among the top-level widgets.
    const auto boxes = [] {
        QList<QMessageBox*> up;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
                up << box;
        return up;
    };
    const QString dir = ownSkin("flapping", "[background]\nimage=a.png\n");
    for (int i = 0; i < 20; ++i) {
        // Alternates between b.png and a.png, so every reload brings a new problem; the last
        // round, i = 19, names a.png.
        fixture->write("flapping", "skin.ini",
                       QString("[background]\nimage=%1.png\n").arg(i % 2 ? "a" : "b"));
        QVERIFY(frm->skin()->InitSkin());
        // Posted deletes are run before counting, so a box already scheduled for deletion no
        // longer counts as shown.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(boxes().size(), 1);
    }
    QVERIFY(boxes().first()->text().contains(dir + "a.png"));
    // The remaining box is deleted so it does not outlive this test.
    qDeleteAll(boxes());
}

void TestSkin::faceWithoutPictureIsNeutral() {
    const QString dir = fixture->write("none", "skin.ini",
                                       "[background]\nimage=nothere.png\nwidth=60\nheight=30\n");
    SkinFixture::select(dir, "skin.ini", "dm");
    QVERIFY(frm->skin()->InitSkin());
    QVERIFY(frm->face().isNull());
    const QImage seen = frm->grab().toImage();
    // A pixel near the bottom-right corner of a face without a picture must show the palette's
    // window colour, not magenta.
    const QColor corner = seen.pixelColor(seen.width() - 2, seen.height() - 2);
    QVERIFY2(corner != QColor(255, 0, 255), "the face shows the key colour");
    QCOMPARE(corner, frm->palette().color(QPalette::Window));
    QCOMPARE(messages.shown.size(), 1);
    QVERIFY(messages.shown.first().text.contains(dir + "nothere.png"));
}

// Without a compositor a pixel is in or out: below half alpha it is cut, the
// rest is drawn in its own colour, never blended with the key colour.
void TestSkin::softEdgesAreCutOrOpaque() {
    QImage soft(60, 30, QImage::Format_ARGB32);
    soft.fill(qRgba(0, 0, 200, 255));
    for (int y = 0; y < 30; ++y) {
        // Column 40 has alpha 100 and column 55 has alpha 0, both under half, so both are cut.
        // Column 50, at alpha 200, stays and is drawn as opaque (0,160,0).
        soft.setPixel(40, y, qRgba(250, 0, 0, 100));
        soft.setPixel(50, y, qRgba(0, 160, 0, 200));
        soft.setPixel(55, y, qRgba(0, 0, 0, 0));
    }
    fixture->save("soft", "face.png", soft);
    const QString dir =
        fixture->write("soft", "skin.ini", "[background]\nimage=face.png\nwidth=60\nheight=30\n");
    SkinFixture::select(dir, "skin.ini", "dm");
    QVERIFY(frm->skin()->InitSkin());
    const QRegion shape = frm->mask();
    QVERIFY(!shape.contains(QPoint(40, 27)));
    QVERIFY(!shape.contains(QPoint(55, 27)));
    QVERIFY(shape.contains(QPoint(50, 27)));
    QVERIFY(shape.contains(QPoint(30, 27)));
    const QImage seen = frm->grab().toImage();
    QCOMPARE(seen.pixelColor(50, 27), QColor(0, 160, 0));
    QCOMPARE(seen.pixelColor(30, 27), QColor(0, 0, 200));
    QCOMPARE(messages.shown.size(), 0);
}

// With a compositor the window is translucent: soft pixels keep their alpha,
// the key colour is never drawn, and the outline holds every pixel that shows.
void TestSkin::translucentWindowKeepsSoftEdges() {
    QImage soft(60, 30, QImage::Format_ARGB32);
    soft.fill(qRgba(0, 0, 200, 255));
    for (int y = 0; y < 30; ++y) {
        soft.setPixel(40, y, qRgba(250, 0, 0, 100));
        // Column 45 is opaque magenta, the key colour, which must be cut even in a translucent
        // window.
        soft.setPixel(45, y, qRgba(255, 0, 255, 255));
        soft.setPixel(55, y, qRgba(0, 0, 0, 0));
    }
    fixture->save("soft", "face.png", soft);
    // The hidden face is only 50 wide, so column 57 lies inside the shown outline but outside the
    // hidden one.
    fixture->save("soft", "small.png", soft.copy(0, 0, 50, 30));
    const QString dir =
        fixture->write("soft", "skin.ini",
                       "[background]\nimage=face.png\nhideimage=small.png\nwidth=60\nheight=30\n");
    SkinFixture::select(dir, "skin.ini", "dm");
    bool compositor = true;
    // The probe is asked at each load, so setting compositor to false later makes the next
    // InitSkin build a shaped window.
    frm->setCompositorProbe([&] { return compositor; });
    QVERIFY(frm->skin()->InitSkin());
    QVERIFY(frm->translucent());
    for (bool hidden : {false, true, false}) {
        frm->skin()->setHide(hidden);
        const QRegion shape = frm->mask();
        QVERIFY(shape.contains(QPoint(40, 27)));
        QVERIFY(shape.contains(QPoint(30, 27)));
        QVERIFY(!shape.contains(QPoint(45, 27)));
        QCOMPARE(shape.contains(QPoint(55, 27)), false);
        QCOMPARE(shape.contains(QPoint(57, 27)), !hidden);
        const QImage seen = frm->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(seen.pixelColor(30, 27), QColor(0, 0, 200));
        const QColor edge = seen.pixelColor(40, 27);
        // The soft edge keeps alpha 100, and its red stays within 3 of 250 to allow for rounding
        // in the grabbed image.
        QCOMPARE(edge.alpha(), 100);
        QVERIFY2(qAbs(edge.red() - 250) <= 3 && edge.green() == 0 && edge.blue() == 0,
                 qPrintable(edge.name(QColor::HexArgb)));
        QCOMPARE(seen.pixelColor(45, 27).alpha(), 0); // no magenta, ever
        QCOMPARE(seen.pixelColor(55, 27).alpha(), 0);
    }
    // The compositor has gone: the next load cuts and thresholds again.
    compositor = false;
    QVERIFY(frm->skin()->InitSkin());
    QVERIFY(frm->isVisible());
    QCOMPARE(frm->face(), frm->imgShow->picture());
    QVERIFY(!frm->mask().contains(QPoint(40, 27)));
    const QImage seen = frm->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(seen.pixelColor(30, 27), QColor(0, 0, 200));
    QVERIFY(!frm->mask().contains(QPoint(45, 27)));
    QCOMPARE(messages.shown.size(), 0);
}

void TestSkin::facesAndOutline() {
    ownSkin("faces", kStandardImage);
    QVERIFY(frm->skin()->InitSkin());
    const QRegion shown = frm->mask();
    // toggleHide switches to the hidden face, hides the caption and sets the outline from the
    // hidden picture.
    frm->toggleHide();
    QCOMPARE(frm->face(), frm->imgHide->picture());
    QVERIFY(!frm->lblClock->isVisible());
    QVERIFY(sameArea(frm->mask(), Skins::bitmapToRegion(frm->imgHide->picture(), 0xFF00FF)));
    frm->skin()->setHide(false);
    QVERIFY(frm->state().hideMode); // setHide leaves the flag to its callers
    QVERIFY(frm->lblClock->isVisible());
    QVERIFY(sameArea(frm->mask(), shown));
}

// A big skin costs one picture: the faces of one file, and the face on
// display, share their pixels, drawn hard-edged or translucent.
void TestSkin::oneFileForBothFacesIsKeptOnce_data() {
    QTest::addColumn<bool>("translucent");
    QTest::newRow("shaped window") << false;
    QTest::newRow("translucent window") << true;
}

void TestSkin::oneFileForBothFacesIsKeptOnce() {
    QFETCH(bool, translucent);
    QImage soft(60, 30, QImage::Format_ARGB32);
    soft.fill(qRgba(0, 0, 200, 255));
    soft.setPixel(3, 3, qRgba(250, 0, 0, 100));
    fixture->save("once", "face.png", soft);
    // hideimage names the same file in another letter case, FACE.png, which resolves to face.png.
    const QString dir =
        fixture->write("once", "skin.ini", "[background]\nimage=face.png\nhideimage=FACE.png\n");
    SkinFixture::select(dir, "skin.ini", "dm");
    frm->setCompositorProbe([&] { return translucent; });
    QVERIFY(frm->skin()->InitSkin());
    QCOMPARE(frm->translucent(), translucent);
    // Equal constBits pointers show that both faces, and the face on display, use one pixel
    // buffer, before toggling and after.
    QCOMPARE(frm->imgHide->picture().constBits(), frm->imgShow->picture().constBits());
    QCOMPARE(frm->face().constBits(), frm->imgShow->picture().constBits());
    frm->toggleHide();
    QCOMPARE(frm->face().constBits(), frm->imgShow->picture().constBits());
    QCOMPARE(frm->mask().contains(QPoint(3, 3)), translucent); // soft pixel: cut or kept
    QCOMPARE(messages.shown.size(), 0);
}

void TestSkin::faceWithoutPictureIsARectangle_data() {
    QTest::addColumn<bool>("allMagenta");
    QTest::newRow("no hidden picture") << false;
    QTest::newRow("all transparent picture") << true;
}

void TestSkin::faceWithoutPictureIsARectangle() {
    QFETCH(bool, allMagenta);
    fixture->save("plain", "face.png", SkinFixture::picture({60, 30}, Qt::darkBlue));
    // An all-magenta hidden face has every pixel cut; the other row has no small.png at all.
    if (allMagenta)
        fixture->save("plain", "small.png", SkinFixture::picture({60, 30}, QColor(255, 0, 255)));
    const QString dir = fixture->write("plain", "skin.ini",
                                       "[background]\nimage=face.png\nhideimage=small.png\n"
                                       "width=60\nheight=30\n");
    SkinFixture::select(dir, "skin.ini", "dm");
    QVERIFY(frm->skin()->InitSkin());
    // Both rows end with the full 60 x 30 rectangle as the hidden outline.
    frm->skin()->setHide(true);
    // Never an empty shape: the clock would be invisible and unreachable.
    QVERIFY(sameArea(frm->mask(), QRegion(0, 0, 60, 30)));
}

void TestSkin::reloadInHideModeShowsTheShownFace() {
    ownSkin("f2", kStandardImage);
    QVERIFY(frm->skin()->InitSkin());
    frm->toggleHide();
    // F2 reloads the skin, and a reload in hide mode comes back on the shown face with the caption
    // visible.
    frm->keyDown(App::KeySignal::F2);
    QVERIFY(!frm->state().hideMode);
    QVERIFY(frm->lblClock->isVisible());
    QCOMPARE(frm->face(), frm->imgShow->picture());
}

void TestSkin::importAsksWithTheDialog() {
    fixture->save("imp", "main.bmp", SkinFixture::picture({30, 20}, Qt::gray));
    const QString dir = fixture->write("imp", "any name.ini", "[Font]\n");
    // For type "ol" the load asks with the dialog, which opens in the skins folder with an .ini
    // filter. The chosen file's folder, name and type are then stored.
    Core::Store::saveKey(Core::Keys::Skin::Type, "ol");
    dialog.answer(dir + "any name.ini");
    QVERIFY(frm->skin()->InitSkin());
    QCOMPARE(dialog.asked.size(), 1);
    QCOMPARE(dialog.asked[0].title, QString("Load Skin"));
    QCOMPARE(dialog.asked[0].directory, QCoreApplication::applicationDirPath() + "/skins");
    QCOMPARE(dialog.asked[0].filter, QString("Skins (*.ini)"));
    QCOMPARE(storedSkin(Core::Keys::Skin::Dir), dir); // with its final separator
    QCOMPARE(storedSkin(Core::Keys::Skin::Name), QString("any name.ini"));
    QCOMPARE(storedSkin(Core::Keys::Skin::Type), QString("ol"));
    QVERIFY(frm->isVisible());
}

void TestSkin::importRetryAndCancel() {
    fixture->save("imp", "main.bmp", SkinFixture::picture({30, 20}, Qt::gray));
    fixture->save("imp", "shade.bmp", SkinFixture::picture({20, 20}, Qt::gray));
    const QString dir = fixture->write("imp", "o.ini", "[Font]\n");
    Core::Store::saveKey(Core::Keys::Skin::Type, "ol");
    // Cancelled, then a file that does not exist, then the skin.
    for (const QString& answer : {QString(), dir + "nothing.ini", dir + "o.ini"})
        dialog.answer(answer);
    // Two OK answers, one after the cancelled dialog and one after the missing file, each lead to
    // asking again, three dialogs in all.
    messages.answers << QMessageBox::Ok << QMessageBox::Ok;
    QVERIFY(frm->skin()->InitSkin());
    QCOMPARE(dialog.asked.size(), 3);
    QCOMPARE(messages.shown.size(), 2);
    QCOMPARE(messages.shown.first().title, QString("Error"));
    QCOMPARE(messages.shown.first().icon, QMessageBox::NoIcon);
    QCOMPARE(messages.shown.first().text,
             QString("You have not chosen a skin. Press OK to try again or Cancel to quit."));

    // Cancel in the retry box ends the program as Quit does.
    Core::Store::saveKey(Core::Keys::Skin::Dir, "");
    // Dir was cleared just above, so this load asks again. Here the answer is cancel followed by
    // Cancel in the retry box.
    QSignalSpy ending(frm, &frmMain::programEnding);
    dialog.answer(QString());
    messages.answers << QMessageBox::Cancel;
    QVERIFY(!frm->skin()->InitSkin());
    QCOMPARE(ending.size(), 1);
    QVERIFY(frm->isQuitting());
    QVERIFY(!frm->isVisible());
    // Ending this way stores the settings as Quit does: OnTop False, LeftStart 600 and an empty
    // Name0 end pair. The type stays "ol".
    QCOMPARE(Core::Store::get("Settings", "OnTop", "<absent>"), QString("False"));
    QCOMPARE(Core::Store::get("Settings", "LeftStart", "<absent>"), QString("600"));
    QCOMPARE(Core::Store::get("Modules", "Name0", "<absent>"), QString(""));
    QCOMPARE(storedSkin(Core::Keys::Skin::Type), QString("ol")); // the next start asks again
}

void TestSkin::ownFormatWaitsForSkinLoad_data() {
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<bool>("loaded");
    QTest::newRow("a skin is chosen") << "skin" << true;
    QTest::newRow("an imported skin is chosen") << "pendrix" << true;
    QTest::newRow("cancel marker") << "cancel" << false;
    QTest::newRow("DMSkinLoad ends without a word") << "ended" << false;
    QTest::newRow("DMSkinLoad cannot be started") << "missing" << false;
    QTest::newRow("F10 while waiting") << "F10" << false;
}

void TestSkin::ownFormatWaitsForSkinLoad() {
    QFETCH(QString, outcome);
    QFETCH(bool, loaded);
    writeFaces("wait");
    const QString dir = fixture->write("wait", "skin.ini", kStandardImage);
    fixture->write("wait", "pendrix.ini",
                   "[window settings]\nSKIN=small.png\nWIDTH=20\nHEIGHT=20\n"
                   "[clock settings]\nx=5\ny=6\nColorR=255\n");
    // refuse makes the start of DMSkinLoad fail, which gives the "missing" outcome.
    processes.refuse = outcome == "missing";
    processes.onStart = [&] {
        // DMSkinLoad's part, a little later; an F2 in between is ignored.
        QTimer::singleShot(50, frm, [&] { frm->keyDown(App::KeySignal::F2); });
        // The F2 at 50 ms falls inside the wait and must not start a second DMSkinLoad. At 300 ms
        // the outcome arrives: skin keys stored, the "cancel" marker in Dir, the process reported
        // ended, or F10.
        QTimer::singleShot(300, frm, [&] {
            if (outcome == "skin") {
                Core::Store::save("Skin", "Dir", dir);
                Core::Store::save("Skin", "Name", "skin.ini");
                Core::Store::save("Skin", "Type", "dm");
            } else if (outcome == "pendrix") {
                Core::Store::save("Skin", "Dir", dir);
                Core::Store::save("Skin", "Name", "pendrix.ini");
                Core::Store::save("Skin", "Type", "px");
            } else if (outcome == "cancel") {
                Core::Store::save("Skin", "Dir", "cancel");
            } else if (outcome == "ended") {
                processes.running = false;
            } else if (outcome == "F10") {
                frm->keyDown(App::KeySignal::F10);
            }
        });
    };
    QSignalSpy ending(frm, &frmMain::programEnding);
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(frm->skin()->InitSkin(), loaded);
    // Each outcome must end the wait within 5000 ms.
    QVERIFY(timer.elapsed() < 5000);
    QCOMPARE(processes.started.size(), 1); // the F2 did not start a second load
    QVERIFY(processes.started.first().first().endsWith("/modules/DMSkinLoad"));
    // A wait that loads nothing hides the clock and emits programEnding once.
    QCOMPARE(frm->isVisible(), loaded);
    QCOMPARE(ending.size(), loaded ? 0 : 1);
    if (outcome == "pendrix") {
        // Read with the table of the type the browser stored.
        QCOMPARE(frm->size(), QSize(20, 20));
        QCOMPARE(frm->lblClock->pos(), QPoint(5, 6));
        QCOMPARE(textColour(frm->lblClock), QColor(255, 0, 0));
    }
    if (outcome == "missing") {
        QCOMPARE(messages.shown.size(), 1);
        QVERIFY(messages.shown.first().text.contains("/modules/DMSkinLoad"));
    }
    // Ending still stores the settings, as TopStart 450 and the empty Exe0 end pair show.
    if (!loaded) {
        QCOMPARE(Core::Store::get("Settings", "TopStart", "<absent>"), QString("450"));
        QCOMPARE(Core::Store::get("Modules", "Exe0", "<absent>"), QString(""));
    }
}

void TestSkin::cancelMarkerFoundAtStartIsRemoved() {
    Core::Store::save("Skin", "Dir", "cancel");
    // The leftover "cancel" in Dir has already been cleared by the time DMSkinLoad is started, so
    // it cannot end this wait at once.
    processes.onStart = [&] { QCOMPARE(storedSkin(Core::Keys::Skin::Dir), QString("")); };
    processes.running = false; // ends at the first look
    QVERIFY(!frm->skin()->InitSkin());
    // One start only, and the load reports failure because the process ended without a choice.
    QCOMPARE(processes.started.size(), 1);
}

void TestSkin::loadSkinCommands() {
    const QString dir = ownSkin("cmd", kStandardImage);
    QVERIFY(frm->skin()->InitSkin());
    // "dm": DMSkinLoad is started and the clock goes on showing its skin.
    frm->loadSkin("dm");
    QCOMPARE(processes.started.size(), 1);
    QVERIFY(frm->isVisible());
    QCOMPARE(storedSkin(Core::Keys::Skin::Dir), dir);
    // "px": the stored skin is forgotten and the dialog asks.
    fixture->save("px", "lcd.bmp", SkinFixture::picture({44, 22}, Qt::gray));
    const QString pxDir = fixture->write("px", "p.ini", "[window settings]\nSKIN=lcd.bmp\n");
    dialog.answer(pxDir + "p.ini");
    frm->loadSkin("px");
    QCOMPARE(dialog.asked.size(), 1);
    QCOMPARE(storedSkin(Core::Keys::Skin::Type), QString("px"));
    QCOMPARE(storedSkin(Core::Keys::Skin::Dir), pxDir);
    QCOMPARE(frm->imgShow->size(), QSize(44, 22));

    // "dm" again, and the browser closed without a choice: the imported skin
    // keeps its type, so the next load still reads it in its own format.
    frm->loadSkin("dm");
    QCOMPARE(processes.started.size(), 2);
    QCOMPARE(storedSkin(Core::Keys::Skin::Type), QString("px"));
    QVERIFY(frm->skin()->InitSkin());
    QCOMPARE(frm->skin()->aboutText(), QString("No info available for this skin."));
    // With no valid skin stored there is nothing to keep: "dm" is stored.
    Core::Store::save("Skin", "Name", "gone.ini");
    // gone.ini does not exist in the stored folder, which makes the stored skin invalid.
    frm->loadSkin("dm");
    QCOMPARE(storedSkin(Core::Keys::Skin::Type), QString("dm"));
}

// Skin > "Load..." while a Pendrix skin is in use, and DMSkinLoad closed
// without a choice (it stores nothing then): the next load reads the same
// Pendrix skin with its own keys, not as a bare own-format window.
void TestSkin::skinLoadCancelledKeepsAnImport() {
    fixture->save("px", "lcd.bmp", SkinFixture::picture({70, 26}, Qt::darkGray));
    const QString dir = fixture->write("px", "p.ini",
                                       "[window settings]\nSKIN=lcd.bmp\nWIDTH=70\nHEIGHT=26\n"
                                       "[clock settings]\nx=16\ny=11\n");
    SkinFixture::select(dir, "p.ini", "px");
    QVERIFY(frm->skin()->InitSkin());
    QCOMPARE(frm->size(), QSize(70, 26));

    // Starting DMSkinLoad leaves all three px keys as they were.
    frm->menu()->mnuSkinLoad->trigger();
    QCOMPARE(processes.started.size(), 1);
    QVERIFY(processes.started[0][0].endsWith("/modules/DMSkinLoad"));
    QCOMPARE(storedSkin(Core::Keys::Skin::Type), QString("px"));
    QCOMPARE(storedSkin(Core::Keys::Skin::Dir), dir);
    QCOMPARE(storedSkin(Core::Keys::Skin::Name), QString("p.ini"));

    // F2 reloads from those keys, bringing back the 70 x 26 px skin with its caption at 16,11.
    frm->keyDown(App::KeySignal::F2);
    QVERIFY(frm->isVisible());
    QCOMPARE(frm->size(), QSize(70, 26));
    QCOMPARE(frm->imgShow->size(), QSize(70, 26));
    QCOMPARE(frm->lblClock->pos(), QPoint(16, 11));
    QCOMPARE(storedSkin(Core::Keys::Skin::Type), QString("px"));
}

QTEST_MAIN(TestSkin)
#include "tst_skin.moc"
