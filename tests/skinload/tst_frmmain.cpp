// The skin browser window: its controls, its load from the store, the buttons
// and the close box against the store and a listening clock, the preview, the
// double-click mode, the link colours and the link clicks.
#include "app/keysignal.h"
#include "app/keysignalreceiver.h"
#include "core/store.h"
#include "skin/region.h"
#include "skinload/filelists.h"
#include "skinload/frmmain.h"
#include "skinload/previewbox.h"
#include "tests/skinload/skinfixture.h"
#include "tests/support/fifowatch.h"
#include "tests/support/layoutcheck.h"
#include "tests/support/openwatch.h"
#include "tests/support/testenv.h"

#include <QGroupBox>
#include <QLabel>
#include <QPaintEngine>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace Dialmere;

using namespace Dialmere::SkinLoad;

// Tests the skin browser window frmMain by driving it with QtTest. initTestCase writes a temporary
// tree of skin files once, and each slot then builds its own window over that tree. The slot works
// the window's list boxes, buttons, keys and mouse, then checks its labels, preview box, the
// Core::Store "Skin" group and any key signal it sends. init empties the store before every slot,
// so each test saves Dir, Name and Type before it constructs the window, which reads them as it is
// built. ListeningClock catches the window's key signal and snapshots the store at that moment,
// which lets tests check that all writes came first. TextRecorder collects the texts a widget
// really paints.
static TestEnv testEnv;

namespace {

// Sentinel that stored() returns for a key the store lacks, so a missing key is told apart from an
// empty one; data rows also use it to mean "leave this key unsaved".
const QString Absent = QStringLiteral("<absent>");

// Reads one key of the "Skin" group, giving Absent when the key has never been saved or the store
// was cleared by init().
QString stored(const char* key) {
    return Core::Store::get("Skin", key, Absent);
}

// Stands in for the running clock: listens for key signals and notes what the
// store held when each key came.
class ListeningClock {
public:
    // Members are built in declaration order, so m_window exists before m_receiver is given its
    // address; listen() runs last and its result is kept so a test can QVERIFY the clock is up
    // before pressing anything.
    ListeningClock()
        : m_receiver(&m_window, [this](int key) {
              // Each key is appended in arrival order and the store is read right then, so
              // storeAtKey shows Dir, Name and Type as they stood when the signal arrived; a
              // second key would overwrite the snapshot.
              keys.append(key);
              storeAtKey = QStringList{stored("Dir"), stored("Name"), stored("Type")};
          }) {
        listening = m_receiver.listen();
    }
    // Every key code received, oldest first; buttons() expects at most one.
    QList<int> keys;
    // Dir, Name and Type as read at the latest key, in the same order as the store column of
    // buttons_data.
    QStringList storeAtKey;
    // What listen() returned; false means no key could ever arrive, so tests check it before
    // relying on the clock.
    bool listening = false;

private:
    // Host widget for the receiver; declared before m_receiver so it is destroyed after it, and
    // the receiver never outlives the widget it was given.
    QWidget m_window;
    App::KeySignalReceiver m_receiver;
};

// A paint device that notes the texts drawn on it: what the user reads.
class TextRecorder : public QPaintDevice {
public:
    // Renders the widget and its children onto a throwaway recorder sized like the widget and
    // returns every text item the engine received, in draw order; pictures, polygons and paths are
    // dropped, so only what a reader sees as text remains.
    static QStringList textsOf(QWidget* widget) {
        TextRecorder recorder(widget->size());
        widget->render(&recorder, QPoint(), QRegion(), QWidget::DrawChildren);
        return recorder.m_engine.texts;
    }
    // QPaintDevice requires a const paintEngine() returning a non-const engine, which is why
    // m_engine is mutable.
    QPaintEngine* paintEngine() const override { return &m_engine; }

protected:
    // Reports the widget's size in pixels at a fixed 96 dots per inch and a pixel ratio of 1; the
    // millimetre sizes follow from that, e.g. a 96-pixel width gives 96 * 254 / 960 = 25 mm after
    // integer division.
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
        case PdmWidth:
            return m_size.width();
        case PdmHeight:
            return m_size.height();
        case PdmWidthMM:
            return m_size.width() * 254 / 960;
        case PdmHeightMM:
            return m_size.height() * 254 / 960;
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return INT_MAX;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            // With a ratio of 1 the scaled ratio is just the scale factor itself.
            return int(devicePixelRatioFScale());
        // The remaining metrics, the logical and physical dots per inch, get 96, the figure the
        // millimetre arithmetic above assumes.
        default: // the dots per inch
            return 96;
        }
    }

private:
    // A paint engine that accepts every begin and end and ignores all drawing but text, so
    // rendering costs nothing and never fails.
    class Engine : public QPaintEngine {
    public:
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawPath(const QPainterPath&) override {}
        // Each text item QPainter lays out arrives here; its characters are kept as drawn, so an
        // elided row would show up shortened.
        void drawTextItem(const QPointF&, const QTextItem& item) override { texts << item.text(); }
        Type type() const override { return QPaintEngine::User; }
        QStringList texts;
    };
    // Private, so recorders come only from textsOf and never outlive the render call that uses
    // them.
    explicit TextRecorder(QSize size) : m_size(size) {}

    QSize m_size;
    // Mutable because paintEngine() is const yet must hand out a pointer the painter writes
    // through.
    mutable Engine m_engine;
};

} // namespace

// QTest runs the private slots in declaration order; initTestCase builds the shared file tree,
// init clears the store, and each test makes its own frmMain on the stack so no window state leaks
// between slots.
class TestFrmMain : public QObject {
    Q_OBJECT

private:
    // The temporary folder is removed with the test object, taking the whole fixture tree with it.
    QTemporaryDir m_tmp;
    // Cleaned once so the paths built from it compare equal to the cleaned paths the lists report.
    QString m_root;
    QString m_skins;   // <root>/skins: the test skins
    QString m_work;    // <root>/work: the working folder
    QString m_drive2;  // <root>/drive2: a second drive
    QString m_imports; // <root>/imports: one skin of each format, and other INI files
    // initTestCase makes the working folder current, which is where the lists open when no valid
    // skin is stored; the previous directory is kept to be restored at the end.
    QString m_oldCwd;
    // Holds the three drives set in initTestCase; the third is marked not ready, which
    // walkDrivesAndFolders picks as index 2.
    FakeVolumes m_volumes;
    FakePlaces m_places; // none: the lists start on the working folder

    // Finds a control by object name and warns when it is missing, so the test log names the
    // control; the caller gets null in that case.
    template <typename T> static T* child(const frmMain& w, const char* name) {
        T* found = w.findChild<T*>(QLatin1String(name));
        if (!found)
            qWarning("no child %s", name);
        return found;
    }

    // Walks the lists to the test skins (or `folder`) and selects `name`.
    void selectFile(const frmMain& w, const QString& name, QString folder = QString()) {
        // An empty folder means the test skins folder; setting the folder list's path is what
        // moves the file list, which follows it.
        if (folder.isEmpty())
            folder = m_skins;
        child<DirListBox>(w, "dirSkin")->setPath(folder);
        auto* files = child<FileListBox>(w, "filSkin");
        // Compares every row exactly; with no match nothing is selected and the QCOMPARE below
        // records the failure.
        for (int row = 0; row < files->listCount(); ++row)
            if (files->list(row) == name)
                files->setListIndex(row);
        QCOMPARE(files->fileName(), name);
    }

    // Converts to RGB32 so a PNG, a BMP and the box's own picture are compared in one pixel
    // format.
    static QImage image(const QString& path) {
        return QImage(path).convertToFormat(QImage::Format_RGB32);
    }

    // The preview shows `path`'s picture, cut to its outline.
    static bool previewShows(const frmMain& w, const QString& path, QRgb transparent = 0xFF00FF) {
        // Checks two things: that the box's picture equals the file's picture pixel for pixel, and
        // that its shape is the region bitmapToRegion cuts from that picture with the given
        // transparent colour. The XOR of two regions is empty only when they cover the same
        // pixels, so one stray pixel on either side fails.
        const auto* box = child<PreviewBox>(w, "imgPreview");
        const QImage expected = image(path);
        const bool same = box->picture().convertToFormat(QImage::Format_RGB32) == expected;
        const bool shaped = (box->shape() ^ Skins::bitmapToRegion(expected, transparent)).isEmpty();
        if (!same || !shaped)
            qWarning("preview is not %s (picture %d, shape %d)", qPrintable(path), same, shaped);
        return same && shaped;
    }

    // The five texts in the fixed order name, author, email, web, about, which every captions data
    // row follows.
    static QStringList captions(const frmMain& w) {
        QStringList texts;
        for (const char* name : {"lblName", "lblAuthor", "lblEmail", "lblWeb", "lblAbout"})
            texts.append(child<QLabel>(w, name)->text());
        return texts;
    }

    // Sends a button-less move at the widget's centre straight to the widget; sendEvent is
    // synchronous, so any hover handling is done before the next line runs.
    static void mouseMove(QWidget* widget) {
        const QPoint at = widget->rect().center();
        QMouseEvent move(QEvent::MouseMove, at, widget->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(widget, &move);
    }

    // Double-clicks the preview box at a fixed point near its top-left corner with the left button
    // and no modifiers.
    static void doubleClickPreview(const frmMain& w) {
        QTest::mouseDClick(child<PreviewBox>(w, "imgPreview"), Qt::LeftButton, {}, QPoint(15, 15));
    }

private slots:
    void initTestCase() {
        // Everything below writes into the temporary folder; a failed creation would leave no tree
        // to test against.
        QVERIFY(m_tmp.isValid());
        m_root = QDir::cleanPath(m_tmp.path());
        m_skins = m_root + "/skins";
        m_work = m_root + "/work";
        m_drive2 = m_root + "/drive2";
        m_oldCwd = QDir::currentPath();

        // Alpha and Beta get different picture sizes, so a preview of one can never pass for the
        // other; Gamma sits two folders deep on the second drive for the walking test.
        Fixture::writeFullSkin(m_skins, "Alpha", {90, 40}, {30, 30});
        Fixture::writeFullSkin(m_skins, "Beta", {60, 50}, {40, 20});
        Fixture::writeFullSkin(m_drive2 + "/deep/skins", "Gamma");
        // A skin with every text but no picture, used to show that a missing picture keeps the
        // earlier one.
        Fixture::writeFile(
            m_skins + "/NoImage.ini",
            Fixture::skinText({"skin/name=No Image", "skin/author=Someone",
                               "skin/email=n@example.org", "skin/www=https://example.org/n",
                               "skin/about=Texts only"}));
        // Lacks the author key, so its author label shows ERROR, and borrows Alpha's picture.
        Fixture::writeFile(m_skins + "/NoAuthor.ini",
                           Fixture::skinText({"skin/name=No Author", "skin/email=a@example.org",
                                              "skin/www=https://example.org/a", "skin/about=x",
                                              "background/image=Alpha.png"}));
        // Names a picture file that does not exist.
        Fixture::writeFile(m_skins + "/Missing.ini",
                           Fixture::skinText({"skin/name=Missing", "background/image=none.png"}));
        // Names the INI file itself as its picture, which exists but cannot be read as an image.
        Fixture::writeFile(m_skins + "/Broken.ini",
                           Fixture::skinText({"skin/name=Broken", "background/image=Broken.ini"}));
        // Has a shown picture but no hidden one, so the double-click flips the mode without
        // changing the picture.
        Fixture::writeFile(m_skins + "/NoHide.ini",
                           Fixture::skinText({"skin/name=No Hide", "background/image=Beta.png"}));
        // A 190-character about text, far wider than the frame, used by longAboutRunsOnOneLine.
        Fixture::writeFile(m_skins + "/Long.ini",
                           Fixture::skinText({"skin/about=" + QString(190, 'W')}));
        // Markup in the name and a local file as the web address: the label must show the markup
        // literally and a click must not open the file.
        Fixture::writeFile(
            m_skins + "/Hostile.ini",
            Fixture::skinText({"skin/name=<b>Bold</b>", "skin/www=file:///etc/passwd"}));
        // A 600x400 picture, larger than the preview box, used to check the picture is cropped to
        // the box.
        Fixture::writePicture(m_skins + "/Big.png", Fixture::picture({600, 400}, Qt::darkGreen));
        Fixture::writeFile(m_skins + "/Big.ini", Fixture::skinText({"background/image=Big.png"}));
        // Filled wholly with the default transparent colour of previewShows, so no pixel is left
        // opaque.
        QImage blank(40, 20, QImage::Format_RGB32);
        blank.fill(QColor(255, 0, 255));
        Fixture::writePicture(m_skins + "/Blank.png", blank);
        Fixture::writeFile(m_skins + "/Blank.ini",
                           Fixture::skinText({"background/image=Blank.png"}));
        // Does not match the *.ini pattern, so the file list never shows it; loadWithoutValidSkin
        // stores it as a valid but unlisted name.
        Fixture::writeFile(m_skins + "/notes.txt", "not a skin");
        // The only skin in the working folder, where the lists open when no valid skin is stored.
        Fixture::writeFullSkin(m_work, "Work");

        // One skin of each format plus two INI files that are not skins; importedFormats expects
        // only the three skins listed, sorted by name.
        m_imports = m_root + "/imports";
        Fixture::writeFullSkin(m_imports, "Own");
        Fixture::writePicture(m_imports + "/lcd.png", Fixture::picture({70, 30}, Qt::darkCyan));
        Fixture::writePicture(m_imports + "/lcdup.png", Fixture::picture({20, 30}, Qt::cyan));
        // Keys of the Pendrix format: its shown and hidden pictures are named in the file itself.
        Fixture::writeFile(
            m_imports + "/Pendrix.ini",
            Fixture::skinText({"window settings/SKIN=lcd.png", "window settings/SKINUP=lcdup.png",
                               "window settings/WIDTH=70", "clock settings/x=3"}));
        // An Olvo skin's pictures have fixed names; this one cuts away green.
        for (const auto& [name, size] :
             {std::pair{"main.bmp", QSize(80, 36)}, std::pair{"shade.bmp", QSize(24, 24)}}) {
            // Each Olvo picture is green with a magenta ellipse inset by 2 pixels on every side.
            QImage olvo(size, QImage::Format_RGB32);
            olvo.fill(QColor(0, 255, 0));
            QPainter painter(&olvo);
            // Magenta, transparent for the other formats, must survive in this format's outline.
            painter.setBrush(QColor(255, 0, 255)); // magenta is opaque here
            painter.setPen(Qt::NoPen);
            painter.drawEllipse(QRect(QPoint(0, 0), size).adjusted(2, 2, -2, -2));
            painter.end();
            olvo.save(m_imports + "/" + name, "BMP");
        }
        // The Olvo texts live under Info, and its cut-away colour is given in the file.
        Fixture::writeFile(
            m_imports + "/Olvo.ini",
            Fixture::skinText({"Info/SkinName=Olvo Skin", "Info/author=O. Author",
                               "Info/email=o@example.org", "Info/url=https://example.org/o",
                               "Info/description=An imported skin", "skin/transcolor=000255000",
                               "Font/Offset=4"}));
        // An INI with no skin keys and an empty file: neither may be offered by the browser.
        Fixture::writeFile(m_imports + "/desktop.ini",
                           "[.ShellClassInfo]\nIconResource=folder.ico\n");
        Fixture::writeFile(m_imports + "/empty.ini", "");

        // Root, a labelled second drive, and a folder that does not exist, flagged not ready.
        m_volumes.drives = {
            {"/", "", true}, {m_drive2, "Second", true}, {m_root + "/absent", "", false}};
        // Done last, after every file is written, so the lists' starting folder is the working
        // folder.
        QDir::setCurrent(m_work);
    }
    // Puts back the current directory saved in initTestCase.
    void cleanupTestCase() { QDir::setCurrent(m_oldCwd); }
    // Runs before every slot; rows named "empty store" rely on it, and any saves a slot makes stay
    // local to it.
    void init() { testEnv.clearStore(); }

    // -----------------------------------------------------------------------
    // The window

    void controls_data() {
        // One row per control: its object name and the caption it must show; an empty caption
        // marks controls whose text is not checked.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::newRow("fraAbout") << "fraAbout"
                                  << "About Skin";
        QTest::newRow("imgPreview") << "imgPreview"
                                    << "";
        QTest::newRow("filSkin") << "filSkin"
                                 << "";
        QTest::newRow("dirSkin") << "dirSkin"
                                 << "";
        QTest::newRow("drvSkin") << "drvSkin"
                                 << "";
        QTest::newRow("lblName") << "lblName"
                                 << "Name";
        QTest::newRow("lblAuthor") << "lblAuthor"
                                   << "Author";
        QTest::newRow("lblEmail") << "lblEmail"
                                  << "you@example.org";
        QTest::newRow("lblWeb") << "lblWeb"
                                << "https://example.org/";
        QTest::newRow("lblAbout") << "lblAbout"
                                  << "About the skin.";
        QTest::newRow("cmdApply") << "cmdApply"
                                  << "&Apply";
        QTest::newRow("cmdCancel") << "cmdCancel"
                                   << "&Cancel";
        QTest::newRow("cmdOK") << "cmdOK"
                               << "&OK";
    }
    // Every control must use the 8.25-point MS Sans Serif font; labels, buttons and the frame also
    // have their text checked, and other controls only their font.
    void controls() {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        frmMain w;
        auto* control = w.findChild<QWidget*>(name);
        QVERIFY(control);
        QCOMPARE(control->font().family(), QString("MS Sans Serif"));
        QCOMPARE(control->font().pointSizeF(), 8.25);
        if (auto* label = qobject_cast<QLabel*>(control)) {
            QCOMPARE(label->text(), caption);
            // A size equal to the size hint means the label is neither clipped nor padded around
            // its text.
            QCOMPARE(label->size(), label->sizeHint()); // sized to its text
            QCOMPARE(label->parentWidget(), w.findChild<QWidget*>("fraAbout"));
            // Of the tabled labels, only the name is bold and only the email and web labels are
            // underlined and blue.
            QCOMPARE(label->font().bold(), name == "lblName");
            const bool link = name == "lblEmail" || name == "lblWeb";
            QCOMPARE(label->font().underline(), link);
            if (link)
                QCOMPARE(frmMain::labelColour(label), frmMain::LinkBlue);
        } else if (auto* button = qobject_cast<QPushButton*>(control)) {
            QCOMPARE(button->text(), caption);
            // No button may be the default, so Enter elsewhere in the window presses nothing;
            // keyboard() depends on this.
            QVERIFY(!button->isDefault());
        } else if (auto* frame = qobject_cast<QGroupBox*>(control)) {
            QCOMPARE(frame->title(), caption);
        }
    }

    void window() {
        frmMain w;
        // The object name is checked too, since tests and child lookups go by names.
        QCOMPARE(w.objectName(), QString("frmMain"));
        QCOMPARE(w.windowTitle(), QString("Load Skin"));
        QVERIFY(!w.windowIcon().isNull());
        // Equal minimum and maximum sizes mean the user cannot resize the window.
        QCOMPARE(w.minimumSize(), w.maximumSize()); // fixed border
        // Laid out so a person sees it all: inside the window, nothing
        // covering anything else, every caption whole.
        const QStringList faults = LayoutCheck::faults(&w);
        // The faults are joined into the failure message so a failed run lists each layout
        // problem.
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join("; ")));
        QVERIFY(w.windowFlags() & Qt::WindowCloseButtonHint);
        QVERIFY(!(w.windowFlags() & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(w.windowFlags() & Qt::WindowMaximizeButtonHint));
        // The file list filters on *.ini, which is why notes.txt never appears.
        QCOMPARE(child<FileListBox>(w, "filSkin")->pattern(), QString("*.ini"));
        QCOMPARE(child<PreviewBox>(w, "imgPreview")->toolTip(),
                 QString("Double click to change modes."));
        // Until a skin is chosen the preview holds no picture.
        QVERIFY(child<PreviewBox>(w, "imgPreview")->picture().isNull());
    }

    // Tab walks the lists, then the buttons as they stand, left to right, and
    // comes round again.
    void tabOrder() {
        frmMain w;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        // Focus starts on the file list; six Tab presses then visit seven entries, the last of
        // which must be the first again to prove the order wraps.
        child<QWidget>(w, "filSkin")->setFocus();
        QStringList order{QApplication::focusWidget()->objectName()};
        for (int i = 0; i < 6; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            order.append(QApplication::focusWidget()->objectName());
        }
        QCOMPARE(order, (QStringList{"filSkin", "dirSkin", "drvSkin", "cmdOK", "cmdCancel",
                                     "cmdApply", "filSkin"}));
        // Entries 3 to 5 of the order are the three buttons; each must stand strictly right of the
        // one before, and starting from -1 lets the first button sit at x = 0.
        int left = -1;
        for (const QString& name : order.mid(3, 3)) {
            const int x = child<QWidget>(w, qPrintable(name))->x();
            QVERIFY2(x > left, qPrintable(name + " stands left of the button before it"));
            left = x;
        }
    }

    // Enter presses only the focused button (Escape is Cancel: see buttons()).
    void keyboard() {
        // Catches message boxes instead of showing them, keeping each one's title, text and icon
        // for the checks.
        FakeMessages messages;
        frmMain w;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        child<QWidget>(w, "filSkin")->setFocus();
        // Return in the file list with no default button shows no message, so no button was
        // pressed.
        QTest::keyClick(child<QWidget>(w, "filSkin"), Qt::Key_Return);
        QCOMPARE(messages.shown.size(), 0);
        child<QWidget>(w, "cmdApply")->setFocus();
        // Return on the focused Apply presses it; with nothing chosen it warns.
        QTest::keyClick(child<QWidget>(w, "cmdApply"), Qt::Key_Return);
        QCOMPARE(messages.shown.size(), 1); // Apply with nothing chosen
        QCOMPARE(messages.shown.first().text, QString("Please choose a skin first."));
    }

    // -----------------------------------------------------------------------
    // Load

    void loadValidStoredSkin_data() {
        // Dir is stored with its trailing separator; the drive column is the drive the drive list
        // must show afterwards.
        QTest::addColumn<QString>("dir");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("drive");
        QTest::newRow("same drive") << m_skins + "/"
                                    << "Beta.ini"
                                    << "/";
        QTest::newRow("other drive") << m_drive2 + "/deep/skins/"
                                     << "Gamma.ini" << m_drive2;
        // The window must clean the stored folder: "<root>/skins/../skins//" becomes
        // "<root>/skins".
        QTest::newRow("unclean folder") << m_skins + "/../skins//"
                                        << "Beta.ini"
                                        << "/";
    }
    void loadValidStoredSkin() {
        QFETCH(QString, dir);
        QFETCH(QString, name);
        QFETCH(QString, drive);
        // Saved before the window is built, since it reads the store while it is constructed.
        Core::Store::save("Skin", "Dir", dir);
        Core::Store::save("Skin", "Name", name);
        frmMain w;
        QVERIFY(w.isSkinSelected());
        // The expected folder is the cleaned Dir, which drops the trailing separator and any dot
        // segments.
        const QString folder = QDir::cleanPath(dir);
        QCOMPARE(child<DriveListBox>(w, "drvSkin")->drive(), drive);
        QCOMPARE(child<DirListBox>(w, "dirSkin")->path(), folder);
        auto* files = child<FileListBox>(w, "filSkin");
        QCOMPARE(files->path(), folder);
        QCOMPARE(files->fileName(), name);
        // Strips ".ini", e.g. "Beta.ini" to "Beta", from which the fixture's captions and picture
        // name are derived.
        const QString skin = name.chopped(4);
        QCOMPARE(captions(w), (QStringList{skin + " Skin", skin + " Author", skin + "@example.org",
                                           "https://example.org/" + skin, "About " + skin}));
        QVERIFY(previewShows(w, folder + "/" + skin + ".png"));
        // A freshly loaded skin starts in shown-picture mode.
        QVERIFY(!w.hiddenPictureMode());
    }

    void loadWithoutValidSkin_data() {
        // Each row is a stored setting that must not count as a valid skin; folder is where the
        // lists must open instead.
        QTest::addColumn<QString>("dir");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("folder"); // where the lists open
        QTest::newRow("empty store") << Absent << Absent << m_work;
        QTest::newRow("empty Dir") << ""
                                   << "Beta.ini" << m_work;
        QTest::newRow("empty Name") << m_skins + "/"
                                    << "" << m_work;
        QTest::newRow("no such file") << m_skins + "/"
                                      << "Gone.ini" << m_work;
        // A Dir without its trailing separator is not accepted, even though the folder exists.
        QTest::newRow("Dir without separator") << m_skins << "Beta.ini" << m_work;
        // Names are matched with their exact letter case, so "beta.ini" does not find Beta.ini.
        QTest::newRow("letter case differs") << m_skins + "/"
                                             << "beta.ini" << m_work;
        // "cancel" in Dir is the marker Cancel writes, and it counts as no valid skin.
        QTest::newRow("cancel marker") << "cancel"
                                       << "Beta.ini" << m_work;
        // Valid, but no row shows it: the lists move, nothing is selected.
        QTest::newRow("valid, not listed") << m_skins + "/"
                                           << "notes.txt" << m_skins;
    }
    void loadWithoutValidSkin() {
        QFETCH(QString, dir);
        QFETCH(QString, name);
        QFETCH(QString, folder);
        // Absent rows leave the key unsaved rather than saving the sentinel text.
        if (dir != Absent)
            Core::Store::save("Skin", "Dir", dir);
        if (name != Absent)
            Core::Store::save("Skin", "Name", name);
        frmMain w;
        QCOMPARE(child<DirListBox>(w, "dirSkin")->path(), folder);
        QCOMPARE(child<FileListBox>(w, "filSkin")->path(), folder);
        // An index of -1 means no file is selected.
        QCOMPARE(child<FileListBox>(w, "filSkin")->listIndex(), -1);
        // With nothing loaded, the labels keep the design captions that controls() checks.
        QCOMPARE(captions(w), (QStringList{"Name", "Author", "you@example.org",
                                           "https://example.org/", "About the skin."}));
        QVERIFY(child<PreviewBox>(w, "imgPreview")->picture().isNull());
    }

    // The user walks drives and folders; the lists follow each other.
    void walkDrivesAndFolders() {
        FakeMessages messages;
        // The lists start in the working folder, where Work.ini is the first row.
        frmMain w;
        auto* drives = child<DriveListBox>(w, "drvSkin");
        auto* dirs = child<DirListBox>(w, "dirSkin");
        auto* files = child<FileListBox>(w, "filSkin");
        QCOMPARE(files->path(), m_work);
        QCOMPARE(files->list(0), QString("Work.ini"));

        // Another drive: the folder list goes to its current folder (its root).
        drives->setCurrentIndex(1);
        // Setting the index and emitting activated together stand for a user picking the second
        // drive from the list.
        emit drives->activated(1);
        QCOMPARE(dirs->path(), m_drive2);
        QCOMPARE(files->path(), m_drive2);
        // The row after the current folder is its first subfolder, so opening it steps one level
        // down.
        QVERIFY(dirs->openRow(dirs->currentRow() + 1)); // "deep"
        QVERIFY(dirs->openRow(dirs->currentRow() + 1)); // "skins"
        QCOMPARE(files->path(), m_drive2 + "/deep/skins");
        QCOMPARE(files->list(0), QString("Gamma.ini"));
        files->setListIndex(0);
        QCOMPARE(child<QLabel>(w, "lblName")->text(), QString("Gamma Skin"));

        // Up the folder list out of the drive: the drive list shows "/".
        QVERIFY(dirs->openRow(0));
        // The drive list follows the folder list out of the second drive, and leaving the selected
        // skin's folder clears the file selection.
        QCOMPARE(drives->drive(), QString("/"));
        QCOMPARE(files->path(), QString("/"));
        QCOMPARE(files->listIndex(), -1);

        // Back to the second drive: the folder list moves to it.
        drives->setCurrentIndex(1);
        emit drives->activated(1);
        QCOMPARE(dirs->path(), m_drive2);
        QVERIFY(dirs->openRow(dirs->currentRow() + 1)); // "deep"

        // A drive that is not ready: a message, the lists stay.
        drives->setCurrentIndex(2);
        emit drives->activated(2);
        // Choosing the not-ready third drive brings one "Drive Not Ready" message, and the drive
        // and folder lists keep their earlier place.
        QCOMPARE(dirs->path(), m_drive2 + "/deep");
        QCOMPARE(drives->drive(), m_drive2);
        QCOMPARE(messages.shown.size(), 1);
        QCOMPARE(messages.shown.first().title, QString("Drive Not Ready"));
    }

    // A first start (no valid skin stored) opens on the samples: the first
    // folder that holds a skin, its first skin chosen and previewed, so OK
    // alone stores it. A valid stored skin wins over the samples.
    void firstStartOpensOnFirstSample_data() {
        QTest::addColumn<QString>("dir");
        // folder is the subfolder of the samples where the lists must open; name is the skin that
        // must be preselected there.
        QTest::addColumn<QString>("folder"); // where the lists open, below the samples
        QTest::addColumn<QString>("name");
        QTest::newRow("empty store") << Absent << "b-first"
                                     << "First.ini";
        QTest::newRow("cancel marker") << "cancel"
                                       << "b-first"
                                       << "First.ini";
        QTest::newRow("valid stored skin") << "c-second/"
                                           << "c-second"
                                           << "Second.ini";
    }
    // Each run writes the same samples tree; its setup is repeated in every data row.
    void firstStartOpensOnFirstSample() {
        QFETCH(QString, dir);
        QFETCH(QString, folder);
        QFETCH(QString, name);
        const QString samples = m_root + "/samples";
        // "a-empty" sorts first but holds no skin, and ".hidden" holds one but is hidden, so the
        // first folder with a skin is b-first, where First.ini sorts before Later.ini.
        QDir().mkpath(samples + "/a-empty");
        QDir().mkpath(samples + "/.hidden");
        Fixture::writeFullSkin(samples + "/.hidden", "Hidden");
        Fixture::writeFullSkin(samples + "/b-first", "First");
        Fixture::writeFullSkin(samples + "/b-first", "Later");
        Fixture::writeFullSkin(samples + "/c-second", "Second");
        // The three places; the second is the samples folder, which the drive list shows as
        // "Sample skins".
        FakePlaces places({m_root + "/mine", samples, m_root});
        // Only the valid row saves both Dir and Name; the marker row saves Dir alone, leaving Name
        // unsaved.
        if (dir == "c-second/") {
            Core::Store::save("Skin", "Dir", samples + "/" + dir);
            Core::Store::save("Skin", "Name", name);
        } else if (dir != Absent) {
            Core::Store::save("Skin", "Dir", dir);
        }
        FakePublisher publisher;
        publisher.toStore = true;
        frmMain w;
        w.show();
        QCOMPARE(child<DriveListBox>(w, "drvSkin")->currentText(), QString("Sample skins"));
        QCOMPARE(child<DirListBox>(w, "dirSkin")->path(), samples + "/" + folder);
        auto* files = child<FileListBox>(w, "filSkin");
        QCOMPARE(files->fileName(), name);
        const QString skin = name.chopped(4);
        QCOMPARE(child<QLabel>(w, "lblName")->text(), skin + " Skin");
        QVERIFY(previewShows(w, samples + "/" + folder + "/" + skin + ".png"));

        // OK with no further choice stores the preselected skin: the folder with its trailing
        // separator, and the file name.
        QTest::mouseClick(child<QPushButton>(w, "cmdOK"), Qt::LeftButton);
        QVERIFY(!w.isVisible());
        QCOMPARE(Core::Store::get("Skin", "Dir", ""), samples + "/" + folder + "/");
        QCOMPARE(Core::Store::get("Skin", "Name", ""), name);
    }

    // The places lead the folder list to the user's skins, hidden as their
    // folder is, and back to the samples; hidden folders stay hidden.
    void placesReachTheUsersSkins() {
        const QString samples = m_root + "/samples";
        // The user's skins sit below a hidden ".local" folder, so they can only be reached through
        // their place.
        const QString mine = m_root + "/home/.local/share/dialmere/skins";
        Fixture::writeFullSkin(samples + "/b-first", "First");
        Fixture::writeFullSkin(mine + "/Mine", "Mine");
        QDir().mkpath(mine + "/.cache");
        // Places in the order My skins, Sample skins, Home, matching the names looked up below.
        FakePlaces places({mine, samples, m_root + "/home"});
        frmMain w;
        auto* drives = child<DriveListBox>(w, "drvSkin");
        auto* dirs = child<DirListBox>(w, "dirSkin");
        auto* files = child<FileListBox>(w, "filSkin");

        const int home = drives->findText("Home");
        drives->setCurrentIndex(home);
        emit drives->activated(home);
        QCOMPARE(dirs->path(), m_root + "/home");
        // No row stands below the current folder, so home lists no subfolder: ".local" is hidden.
        QCOMPARE(dirs->count(), dirs->currentRow() + 1); // ".local" is not listed

        const int my = drives->findText("My skins");
        drives->setCurrentIndex(my);
        emit drives->activated(my);
        QCOMPARE(dirs->path(), mine);
        // Exactly one subfolder row, "Mine", is listed, and ".cache" is hidden.
        QCOMPARE(dirs->count(), dirs->currentRow() + 2); // "Mine", not ".cache"
        QVERIFY(dirs->openRow(dirs->currentRow() + 1));
        // Opening a folder inside a place keeps the place's name in the drive list.
        QCOMPARE(drives->currentText(), QString("My skins"));
        QCOMPARE(files->list(0), QString("Mine.ini"));

        const int sampleSkins = drives->findText("Sample skins");
        drives->setCurrentIndex(sampleSkins);
        emit drives->activated(sampleSkins);
        QCOMPARE(dirs->path(), samples);
    }

    // -----------------------------------------------------------------------
    // The buttons and the close box

    void buttons_data() {
        // Each row gives the action, whether a file is selected, whether a valid skin is stored
        // beforehand, and whether a clock listens. It then gives the expected message, the store
        // afterwards, whether F2 was sent, and whether the window stays open.
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("fileSelected");
        QTest::addColumn<bool>("validStored");
        QTest::addColumn<bool>("clockRuns");
        QTest::addColumn<QString>("message");   // "title|text|icon", or empty
        QTest::addColumn<QStringList>("store"); // Dir, Name, Type afterwards
        QTest::addColumn<bool>("signalled");
        QTest::addColumn<bool>("open");

        // Icons are QMessageBox::Icon values: 2 is Warning, 3 is Critical.
        const QString warn = "No Skin Selected|Please choose a skin first.|2";
        const QString error = "No Skin Selected|No skin was selected. Dialmere will now be shut "
                              "down if it is running.|3";
        // What OK and Apply write when Beta is selected: the folder with its separator, the name
        // and the own-format type.
        const QStringList chosen{m_skins + "/", "Beta.ini", "dm"};
        const QStringList before{m_skins + "/", "Alpha.ini", "px"}; // a valid skin
        // The "no valid skin" setup: no Dir is saved, so stored("Dir") gives Absent.
        const QStringList none{Absent, "Old.ini", "px"};            // no valid skin
        // Cancel, the close box and Escape write this marker when no valid skin is stored.
        const QStringList marker{"cancel", "Old.ini", "px"};

        // OK closes and Apply stays open; F2 goes out only when a clock listens; with nothing
        // selected both warn and leave the store as it was.
        QTest::newRow("OK, clock runs")
            << "ok" << true << true << true << "" << chosen << true << false;
        QTest::newRow("OK, no clock")
            << "ok" << true << false << false << "" << chosen << false << false;
        QTest::newRow("OK, nothing selected")
            << "ok" << false << true << true << warn << before << false << true;
        QTest::newRow("Apply, clock runs")
            << "apply" << true << false << true << "" << chosen << true << true;
        QTest::newRow("Apply, no clock")
            << "apply" << true << true << false << "" << chosen << false << true;
        QTest::newRow("Apply, nothing selected")
            << "apply" << false << false << true << warn << none << false << true;
        // Cancel, the close box and Escape leave a valid stored skin untouched and send nothing;
        // without one they show the error and write the marker.
        QTest::newRow("Cancel, valid skin stored")
            << "cancel" << true << true << true << "" << before << false << false;
        QTest::newRow("Cancel, no valid skin")
            << "cancel" << true << false << true << error << marker << false << false;
        QTest::newRow("close box, valid skin stored")
            << "close" << false << true << true << "" << before << false << false;
        QTest::newRow("close box, no valid skin")
            << "close" << false << false << false << error << marker << false << false;
        QTest::newRow("Escape, valid skin stored")
            << "escape" << true << true << true << "" << before << false << false;
        QTest::newRow("Escape, no valid skin")
            << "escape" << true << false << true << error << marker << false << false;
    }
    void buttons() {
        QFETCH(QString, action);
        QFETCH(bool, fileSelected);
        QFETCH(bool, validStored);
        QFETCH(bool, clockRuns);
        QFETCH(QString, message);
        QFETCH(QStringList, store);
        QFETCH(bool, signalled);
        QFETCH(bool, open);

        // Dir is saved only for a valid setup, while Name and Type are always saved, so invalid
        // rows have a name but no folder.
        if (validStored)
            Core::Store::save("Skin", "Dir", m_skins + "/");
        Core::Store::save("Skin", "Name", validStored ? "Alpha.ini" : "Old.ini");
        Core::Store::save("Skin", "Type", "px");
        // The clock is started before the window so it already listens when a button is pressed.
        std::unique_ptr<ListeningClock> clock;
        if (clockRuns) {
            clock = std::make_unique<ListeningClock>();
            QVERIFY(clock->listening);
        }
        FakeMessages messages;
        QString dirWhileAsking;
        // Runs when a message box is asked, recording Dir at that moment to check whether the
        // store was written before or after the box.
        messages.onAsk = [&] { dirWhileAsking = stored("Dir"); };

        frmMain w;
        w.show();
        // With no file selected the selection is cleared explicitly, since a valid stored skin
        // would otherwise be preselected.
        if (fileSelected)
            selectFile(w, "Beta.ini");
        else
            child<FileListBox>(w, "filSkin")->setListIndex(-1);

        if (action == "close") {
            w.close();
        } else if (action == "escape") {
            // Escape must reach the focused widget of the active window, so the test waits for
            // activation first.
            QVERIFY(QTest::qWaitForWindowActive(&w));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        } else {
            const char* button = action == "ok"      ? "cmdOK"
                                 : action == "apply" ? "cmdApply"
                                                     : "cmdCancel";
            QTest::mouseClick(child<QPushButton>(w, button), Qt::LeftButton);
        }

        QStringList shown;
        // Builds the same "title|text|icon" strings the data rows use.
        for (const auto& m : messages.shown)
            shown.append(m.title + "|" + m.text + "|" + QString::number(m.icon));
        QCOMPARE(shown, message.isEmpty() ? QStringList() : QStringList{message});
        if (!message.isEmpty() && action != "ok" && action != "apply")
            QCOMPARE(dirWhileAsking, validStored ? m_skins + "/" : Absent); // marker after the box
        QCOMPARE((QStringList{stored("Dir"), stored("Name"), stored("Type")}), store);
        QCOMPARE(w.isVisible(), open);
        if (clock) {
            // QTRY_COMPARE spins the event loop until the count matches or times out, so a key
            // delivered through the event loop is still counted.
            QTRY_COMPARE(clock->keys.size(), signalled ? 1 : 0);
            if (signalled) {
                QCOMPARE(clock->keys.first(), int(App::KeySignal::F2));
                // The snapshot taken when the key arrived equals the final store, so every write
                // came before the key.
                QCOMPARE(clock->storeAtKey, store); // every write came before the key
            }
        }
    }

    // A failed save ends OK's and Apply's steps with a warning and the window
    // stays open, without F2; a failed signal (no clock running) is silent,
    // and OK still closes.
    void failedStep_data() {
        // failingStep is the index of the publisher step made to fail: 0 the store write, 1 the F2
        // signal, -1 none.
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("failingStep");
        // done lists the steps attempted; a failure stops later steps, so a failed write lists
        // only the write.
        QTest::addColumn<QStringList>("done");
        QTest::addColumn<bool>("open");
        QTest::addColumn<bool>("warned");
        const QString choice = "Dir+Name+Type"; // one write
        QTest::newRow("OK, the write fails") << "cmdOK" << 0 << QStringList{choice} << true << true;
        QTest::newRow("OK, signal fails")
            << "cmdOK" << 1 << QStringList{choice, "F2"} << false << false;
        QTest::newRow("Apply, the write fails")
            << "cmdApply" << 0 << QStringList{choice} << true << true;
        QTest::newRow("Apply, all work")
            << "cmdApply" << -1 << QStringList{choice, "F2"} << true << false;
    }
    void failedStep() {
        QFETCH(QString, button);
        QFETCH(int, failingStep);
        QFETCH(QStringList, done);
        QFETCH(bool, open);
        QFETCH(bool, warned);
        FakeMessages messages;
        FakePublisher publisher;
        publisher.failAt = failingStep;
        frmMain w;
        w.show();
        // Work.ini in the working folder is selected, so the click always has a choice to publish.
        selectFile(w, "Work.ini", m_work);
        QTest::mouseClick(child<QPushButton>(w, qPrintable(button)), Qt::LeftButton);
        QCOMPARE(publisher.stepKeys(), done);
        QCOMPARE(w.isVisible(), open);
        QCOMPARE(messages.shown.size(), warned ? 1 : 0);
        if (warned) {
            QCOMPARE(messages.shown[0].icon, QMessageBox::Warning);
            // The warning names the store's file path so the user can find what could not be
            // saved.
            QVERIFY(messages.shown[0].text.contains(Core::Store::filePath()));
        }
    }

    // With a store that cannot be written (its folder is a file), OK warns,
    // stays open with the choice, sends nothing and the store is unchanged.
    void okWithUnwritableStore() {
        FakeMessages messages;
        // Replacing the store's folder with a plain file of the same name means the store file can
        // be neither created nor written.
        const QString folder = QFileInfo(testEnv.storeFile()).absolutePath();
        QDir(folder).removeRecursively();
        {
            // The QFile closes when this block ends, leaving an empty file in place of the folder.
            QFile blocker(folder);
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }
        FakePublisher publisher;
        publisher.toStore = true;
        frmMain w;
        w.show();
        selectFile(w, "Work.ini", m_work);
        QTest::mouseClick(child<QPushButton>(w, "cmdOK"), Qt::LeftButton);
        // The results are read before the blocking file is removed, and checked only after, so a
        // failed check never leaves the blocker behind for later tests.
        const bool visible = w.isVisible();
        const QString selected = child<FileListBox>(w, "filSkin")->fileName();
        QVERIFY(QFile::remove(folder));
        QVERIFY(visible);
        QVERIFY(publisher.keys.isEmpty());
        QCOMPARE(selected, QStringLiteral("Work.ini"));
        QCOMPARE(messages.shown.size(), 1);
        // The message shows the store path with the platform's native separators.
        QVERIFY(messages.shown[0].text.contains(QDir::toNativeSeparators(testEnv.storeFile())));
        // A default other than Absent is given, and getting it back proves Dir was never written.
        QCOMPARE(Core::Store::get("Skin", "Dir", "absent"), QStringLiteral("absent"));
    }

    // -----------------------------------------------------------------------
    // The preview

    void previewLabels_data() {
        // A missing key shows ERROR in its label; a file that cannot be read shows ERROR in all
        // five.
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("captions");
        QTest::newRow("all keys") << "Alpha.ini"
                                  << QStringList{"Alpha Skin", "Alpha Author", "Alpha@example.org",
                                                 "https://example.org/Alpha", "About Alpha"};
        QTest::newRow("no author")
            << "NoAuthor.ini"
            << QStringList{"No Author", "ERROR", "a@example.org", "https://example.org/a", "x"};
        QTest::newRow("unreadable file")
            << "Nowhere.ini" << QStringList{"ERROR", "ERROR", "ERROR", "ERROR", "ERROR"};
        // The markup must appear as literal characters, and the local file address must be shown
        // unchanged.
        QTest::newRow("markup shown as text")
            << "Hostile.ini"
            << QStringList{"<b>Bold</b>", "ERROR", "ERROR", "file:///etc/passwd", "ERROR"};
    }
    void previewLabels() {
        QFETCH(QString, file);
        QFETCH(QStringList, captions);
        frmMain w;
        // Calls the preview directly with a folder and a file name, bypassing the lists.
        w.showSkinPreview(m_skins, file);
        QCOMPARE(this->captions(w), captions);
        for (QLabel* label : w.findChildren<QLabel*>()) {
            // Every label in the window uses plain text, so no skin text is ever read as markup,
            // and each stays sized to its text.
            QCOMPARE(label->textFormat(), Qt::PlainText);
            QCOMPARE(label->size(), label->sizeHint());
        }
    }

    void longAboutRunsOnOneLine() {
        frmMain w;
        w.showSkinPreview(m_skins, "Long.ini");
        auto* about = child<QLabel>(w, "lblAbout");
        // The full 190 characters are kept, with no truncation.
        QCOMPARE(about->text(), QString(190, 'W'));
        QVERIFY(!about->wordWrap());
        // The label's right edge lies past the frame's width, so the text runs on past the frame
        // rather than wrapping.
        QVERIFY(about->geometry().right() > child<QWidget>(w, "fraAbout")->width());
        // Its height equals a one-line label's height, which confirms it did not wrap.
        QCOMPARE(about->height(), child<QLabel>(w, "lblAuthor")->height()); // one line
    }

    // A skin without a usable picture leaves the earlier picture and shape.
    void previewKeepsPictureWhenNoneIsUsable() {
        frmMain w;
        w.showSkinPreview(m_skins, "Alpha.ini");
        QVERIFY(previewShows(w, m_skins + "/Alpha.png"));
        // A skin with no picture, a missing picture or an unreadable one keeps Alpha's picture and
        // outline, though its texts still change.
        for (const char* file : {"NoImage.ini", "Missing.ini", "Broken.ini"}) {
            w.showSkinPreview(m_skins, file);
            QVERIFY2(previewShows(w, m_skins + "/Alpha.png"), file);
        }
        QCOMPARE(child<QLabel>(w, "lblName")->text(), QString("Broken"));

        // A picture larger than the box: only what the box shows is kept.
        w.showSkinPreview(m_skins, "Big.ini");
        auto* box = child<PreviewBox>(w, "imgPreview");
        // The oversized picture is cropped to the box's size, and its outline stays inside the
        // box.
        QCOMPARE(box->picture().size(), box->size());
        QVERIFY(box->rect().contains(box->shape().boundingRect()));

        // A picture without one opaque pixel leaves nothing to see (an empty
        // mask would show the whole box); the next skin shows again.
        w.show();
        // The window is shown first, because the box's visibility is checked next.
        w.showSkinPreview(m_skins, "Blank.ini");
        QVERIFY(box->shape().isEmpty());
        // With no opaque pixel the box is hidden rather than given an empty mask.
        QVERIFY(!box->isVisible());
        w.showSkinPreview(m_skins, "Alpha.ini");
        QVERIFY(box->isVisible());
        QVERIFY(previewShows(w, m_skins + "/Alpha.png"));
    }

    // A picture that must not be read (a FIFO would block the window for
    // ever, a small file may declare a huge picture): the earlier one stays.
    void previewRefusesUnloadablePictures_data() {
        QTest::addColumn<QString>("kind");
        // The FIFO rows check that the file is never opened; the huge row checks that a small file
        // declaring 5000x5000 pixels is not decoded.
        QTest::newRow("FIFO") << "fifo";
        QTest::newRow("link to a FIFO") << "link to fifo";
        QTest::newRow("5000x5000 picture") << "huge";
    }
    void previewRefusesUnloadablePictures() {
        QFETCH(QString, kind);
        // Each data row gets its own folder, named by its tag, so the files of one row never meet
        // another's.
        const QString folder = m_root + "/special-" + QTest::currentDataTag();
        QVERIFY(QDir().mkpath(folder));
        std::unique_ptr<FifoWatch> fifo;
        if (kind == "fifo") {
            fifo = std::make_unique<FifoWatch>(folder + "/face.png");
        } else if (kind == "link to fifo") {
            fifo = std::make_unique<FifoWatch>(folder + "/pipe");
            // The symlink carries the picture's name, so a check on the name alone would not
            // reveal the FIFO behind it.
            QVERIFY(QFile::link(folder + "/pipe", folder + "/face.png"));
        } else {
            // A one-bit picture of 25 million pixels that compresses to a small file.
            QImage huge(5000, 5000, QImage::Format_Mono);
            huge.fill(0);
            Fixture::writePicture(folder + "/face.png", huge);
        }
        // The same file serves as shown and hidden picture, so the double-click path meets it too.
        Fixture::writeFile(folder + "/Special.ini",
                           Fixture::skinText({"skin/name=Special", "background/image=face.png",
                                              "background/hideimage=face.png"}));
        frmMain w;
        // Alpha is shown first, giving an earlier picture that must survive all three attempts.
        w.showSkinPreview(m_skins, "Alpha.ini");
        // The direct preview, the list selection and the double-click together must finish within
        // 2 seconds; a blocking open of a FIFO would not return.
        QElapsedTimer timer;
        timer.start();
        w.showSkinPreview(folder, "Special.ini");
        selectFile(w, "Special.ini", folder);
        doubleClickPreview(w);
        QVERIFY(timer.elapsed() < 2000);
        if (fifo)
            QVERIFY2(!fifo->opened(), "the FIFO was opened");
        // The texts still load even though the picture is refused.
        QCOMPARE(child<QLabel>(w, "lblName")->text(), QString("Special"));
        QVERIFY(previewShows(w, m_skins + "/Alpha.png"));
    }

    // The preview draws soft edges as the clock does: below half alpha cut,
    // the rest opaque in its own colour.
    void previewHardEdges() {
        // Opaque blue picture with a red column at alpha 100 at x = 40 and a green column at alpha
        // 200 at x = 50.
        QImage soft(60, 40, QImage::Format_ARGB32);
        soft.fill(qRgba(0, 0, 200, 255));
        for (int y = 0; y < soft.height(); ++y) {
            soft.setPixel(40, y, qRgba(250, 0, 0, 100));
            soft.setPixel(50, y, qRgba(0, 160, 0, 200));
        }
        const QString folder = m_root + "/soft";
        Fixture::writePicture(folder + "/soft.png", soft);
        Fixture::writeFile(folder + "/Soft.ini", Fixture::skinText({"background/image=soft.png"}));
        frmMain w;
        w.show();
        w.showSkinPreview(folder, "Soft.ini");
        auto* box = child<PreviewBox>(w, "imgPreview");
        // Alpha 100 of 255 is below half and is cut away; 200 is above and stays.
        QVERIFY(!box->shape().contains(QPoint(40, 20)));
        QVERIFY(box->shape().contains(QPoint(50, 20)));
        const QImage seen = box->grab().toImage();
        // The kept pixel is drawn fully opaque in its own green, not blended with what lies behind
        // it.
        QCOMPARE(seen.pixelColor(50, 20), QColor(0, 160, 0));
        // An ordinary opaque pixel keeps its blue.
        QCOMPARE(seen.pixelColor(30, 20), QColor(0, 0, 200));
    }

    void doubleClickModes() {
        frmMain w;
        w.show();
        auto* box = child<PreviewBox>(w, "imgPreview");

        // Nothing selected: the flag flips, nothing else happens.
        doubleClickPreview(w);
        // With nothing selected, a double-click flips only the mode flag and loads no picture.
        QVERIFY(w.hiddenPictureMode());
        QVERIFY(box->picture().isNull());
        doubleClickPreview(w);
        QVERIFY(!w.hiddenPictureMode());

        // Both pictures: hidden, then shown again, each cut to its outline.
        selectFile(w, "Alpha.ini");
        QVERIFY(previewShows(w, m_skins + "/Alpha.png"));
        doubleClickPreview(w);
        // Hidden mode shows the skin's small picture, Alpha-small.png, cut to its own outline.
        QVERIFY(previewShows(w, m_skins + "/Alpha-small.png"));
        doubleClickPreview(w);
        QVERIFY(previewShows(w, m_skins + "/Alpha.png"));
        // Alpha's captions are kept so it can be shown later that another skin's differ and that
        // double-clicks leave them alone.
        const QStringList texts = captions(w);

        // Hidden picture shown, then another skin: its shown picture; the next
        // double-click flips back to shown, the one after to hidden.
        doubleClickPreview(w);
        QVERIFY(w.hiddenPictureMode());
        // A new skin always opens on its shown picture, even while the flag still says hidden.
        selectFile(w, "Beta.ini");
        QVERIFY(previewShows(w, m_skins + "/Beta.png"));
        doubleClickPreview(w);
        // The next double-click only flips the flag back to shown; the picture is already the
        // shown one.
        QVERIFY(!w.hiddenPictureMode());
        QVERIFY(previewShows(w, m_skins + "/Beta.png"));
        doubleClickPreview(w);
        QVERIFY(previewShows(w, m_skins + "/Beta-small.png"));
        QVERIFY(captions(w) != texts);
        QCOMPARE(captions(w).first(), QString("Beta Skin")); // never touched by a double-click

        // No hidden picture: the flag flips, the picture stays.
        selectFile(w, "NoHide.ini");
        // NoHide has no hidden picture: the flag flips both ways while the Beta picture it borrows
        // stays in place.
        doubleClickPreview(w);
        QVERIFY(!w.hiddenPictureMode());
        doubleClickPreview(w);
        QVERIFY(w.hiddenPictureMode());
        QVERIFY(previewShows(w, m_skins + "/Beta.png"));
    }

    void linkHoverColours() {
        frmMain w;
        w.show();
        auto* email = child<QLabel>(w, "lblEmail");
        auto* web = child<QLabel>(w, "lblWeb");
        auto* frame = child<QWidget>(w, "fraAbout");
        // The two link colours, email first and web second.
        const auto colours = [&] {
            return QList<qint32>{frmMain::labelColour(email), frmMain::labelColour(web)};
        };
        const qint32 red = frmMain::LinkRed, blue = frmMain::LinkBlue;
        QCOMPARE(colours(), (QList<qint32>{blue, blue}));

        mouseMove(web);
        // Hovering a link turns it red, and it stays red after the mouse leaves.
        QCOMPARE(colours(), (QList<qint32>{blue, red}));
        mouseMove(email);
        QCOMPARE(colours(), (QList<qint32>{red, red}));
        // Over another label or out of the frame: no change.
        mouseMove(child<QLabel>(w, "lblName"));
        // The name label, the file list and the window outside the frame leave the colours as they
        // are.
        mouseMove(child<QWidget>(w, "filSkin"));
        mouseMove(&w);
        QCOMPARE(colours(), (QList<qint32>{red, red}));
        // Over the frame's own area: both blue again.
        mouseMove(frame);
        // Only a move over the frame's own area turns both links blue again.
        QCOMPARE(colours(), (QList<qint32>{blue, blue}));
    }

    // The browser offers skins of all three formats and nothing else; an
    // imported skin shows its own texts and pictures, cut to its own outline,
    // and OK stores its format with it.
    void importedFormats_data() {
        // transparent is the colour each format cuts away; type is the format code OK stores.
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("hidden");
        QTest::addColumn<uint>("transparent");
        QTest::addColumn<QString>("type");
        QTest::newRow("own") << "Own.ini"
                             << QStringList{"Own Skin", "Own Author", "Own@example.org",
                                            "https://example.org/Own", "About Own"}
                             << "Own.png"
                             << "Own-small.png" << 0xFF00FFu << "dm";
        // A Pendrix skin has no texts, so the name label explains that and the other four are
        // empty.
        QTest::newRow("Pendrix") << "Pendrix.ini"
                                 << QStringList{"No info available for this skin.", "", "", "", ""}
                                 << "lcd.png"
                                 << "lcdup.png" << 0xFF00FFu << "px";
        QTest::newRow("Olvo") << "Olvo.ini"
                              << QStringList{"Olvo Skin", "O. Author", "o@example.org",
                                             "https://example.org/o", "An imported skin"}
                              << "main.bmp"
                              << "shade.bmp" << 0x00FF00u << "ol";
    }
    void importedFormats() {
        QFETCH(QString, file);
        QFETCH(QStringList, captions);
        QFETCH(QString, shown);
        QFETCH(QString, hidden);
        QFETCH(uint, transparent);
        QFETCH(QString, type);
        frmMain w;
        w.show();
        // Of the five INI files in imports, desktop.ini and empty.ini are left out, and the three
        // skins are listed by name.
        child<DirListBox>(w, "dirSkin")->setPath(m_imports);
        auto* files = child<FileListBox>(w, "filSkin");
        QStringList rows;
        for (int row = 0; row < files->listCount(); ++row)
            rows.append(files->list(row));
        QCOMPARE(rows, (QStringList{"Olvo.ini", "Own.ini", "Pendrix.ini"}));

        selectFile(w, file, m_imports);
        QCOMPARE(this->captions(w), captions);
        QVERIFY(previewShows(w, m_imports + "/" + shown, transparent));
        doubleClickPreview(w);
        QVERIFY(previewShows(w, m_imports + "/" + hidden, transparent));

        QTest::mouseClick(child<QPushButton>(w, "cmdOK"), Qt::LeftButton);
        // OK stores the folder with its separator, the file name and the skin's format code.
        QCOMPARE((QStringList{stored("Dir"), stored("Name"), stored("Type")}),
                 (QStringList{m_imports + "/", file, type}));
        QVERIFY(!w.isVisible());
    }

    // A click on a skin reads its file once, whatever its format, and shows
    // the texts and picture above; a double-click reads it once more (it may
    // have changed since).
    void previewReadsSkinOnce_data() { importedFormats_data(); }
    // Reuses the importedFormats rows; the type column is not fetched here.
    void previewReadsSkinOnce() {
        QFETCH(QString, file);
        QFETCH(QStringList, captions);
        QFETCH(QString, shown);
        QFETCH(QString, hidden);
        QFETCH(uint, transparent);
        frmMain w;
        w.show();
        child<DirListBox>(w, "dirSkin")->setPath(m_imports);
        auto* files = child<FileListBox>(w, "filSkin");
        // The file must appear exactly once so the click lands on the right row.
        const QList<QListWidgetItem*> rows = files->findItems(file, Qt::MatchExactly);
        QCOMPARE(rows.size(), 1);
        // Counts the opens of the skin file from here on.
        OpenWatch watch(m_imports + "/" + file);
        QVERIFY(watch.watching());
        // A real click at the row's centre, so the selection comes through the list's own mouse
        // handling.
        QTest::mouseClick(files->viewport(), Qt::LeftButton, {},
                          files->visualItemRect(rows.first()).center());
        QCOMPARE(watch.opens(), 1);
        QCOMPARE(this->captions(w), captions);
        QVERIFY(previewShows(w, m_imports + "/" + shown, transparent));
        doubleClickPreview(w);
        QCOMPARE(watch.opens(), 1);
        QVERIFY(previewShows(w, m_imports + "/" + hidden, transparent));
    }

    // Folder names at the depth of an ordinary installation stand whole in the
    // narrow folder list; each row's tooltip has its full name.
    void folderNamesReadable() {
        // A realistically deep install path whose folder names must still fit whole in the narrow
        // list.
        const QString skins = m_root + "/home/someone/apps/dialmere/bin/skins";
        const QStringList names{"almanac", "marshlight", "tidewater", "verdigris"};
        for (const QString& name : names)
            QDir().mkpath(skins + "/" + name);
        frmMain w;
        w.show();
        auto* dirs = child<DirListBox>(w, "dirSkin");
        // setPath reports whether the list moved there.
        QVERIFY(dirs->setPath(skins));
        // Waiting for exposure means the list has its real geometry when it paints.
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        for (const QString& name : names) {
            const QList<QListWidgetItem*> rows = dirs->findItems(name, Qt::MatchExactly);
            QCOMPARE(rows.size(), 1);
            // Only visible rows paint, so each row is scrolled into view before its texts are
            // recorded.
            dirs->scrollToItem(rows.first());
            const QStringList drawn = TextRecorder::textsOf(dirs->viewport());
            // An elided row would be drawn shorter than its name, so finding the exact name proves
            // it was drawn whole.
            QVERIFY2(drawn.contains(name), qPrintable(drawn.join(" | ")));
        }
        // Every row, including the parent folders above the four new ones, has its full name as
        // its tooltip.
        for (int row = 0; row < dirs->count(); ++row)
            QCOMPARE(dirs->item(row)->toolTip(), dirs->item(row)->text());
    }

    void linkClicks() {
        // Records each address handed on to be opened instead of opening it.
        FakeOpener opener;
        frmMain w;
        w.show();
        auto* email = child<QLabel>(w, "lblEmail");
        auto* web = child<QLabel>(w, "lblWeb");

        // Before any preview: the design addresses.
        QTest::mouseClick(web, Qt::LeftButton);
        QTest::mouseClick(email, Qt::LeftButton);
        // A right click opens nothing, leaving two addresses, web first.
        QTest::mouseClick(web, Qt::RightButton);
        QCOMPARE(opener.opened,
                 (QList<QUrl>{QUrl("https://example.org/"), QUrl("mailto:you@example.org")}));

        // A skin without "email" and with a local file as its web address:
        // "mailto:ERROR" goes to the desktop, the file does not.
        opener.opened.clear();
        w.showSkinPreview(m_skins, "Hostile.ini");
        QTest::mouseClick(web, Qt::LeftButton);
        QTest::mouseClick(email, Qt::LeftButton);
        // The email click gives "mailto:ERROR", while the local file address from the web label is
        // not opened.
        QCOMPARE(opener.opened, QList<QUrl>{QUrl("mailto:ERROR")});
    }
};

// QTEST_MAIN creates the application and runs the slots; the moc include is needed because the
// Q_OBJECT class is declared in this file.
QTEST_MAIN(TestFrmMain)
#include "tst_frmmain.moc"
