// The caption shows the pixels a QLabel showed: each sample skin on the clock
// window, ticking through changes of one digit to all of them, in hide mode
// and on a translucent window, against a window drawn the way the clock drew
// it before (its face, and a QLabel with the caption's text, font, colours
// and place). What is compared is what Qt put into the window's buffer after
// each repaint, so a caption that repaints too little shows. CTest runs this
// at the scales 1, 1.5 and 2.
#include "clock/caption.h"
#include "clock/frmmain.h"
#include "core/keys.h"
#include "core/store.h"
#include "tests/clock/skinfixture.h"
#include "tests/support/clockfakes.h"
#include "tests/support/testenv.h"

#include <QAccessible>
#include <QBackingStore>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QtTest>
#include <cmath>

using namespace Dialmere;
using namespace Dialmere::Clock;

static TestEnv testEnv;

namespace {

// What the clock window showed under its QLabel caption.
class Reference : public QWidget {
public:
    Reference(bool translucent, const QPalette& palette) {
        setWindowFlags(Qt::FramelessWindowHint | Qt::Tool);
        setPalette(palette);
        setAttribute(Qt::WA_TranslucentBackground, translucent);
        setAutoFillBackground(!translucent);
        m_translucent = translucent;
        label = new QLabel(this);
    }
    QImage face;
    QLabel* label;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        if (m_translucent && face.isNull())
            painter.fillRect(rect(), palette().window());
        painter.drawImage(0, 0, face);
    }

private:
    bool m_translucent = false;
};

// A window with a gradient face and a caption on it, for texts of our own.
class Host : public QWidget {
public:
    explicit Host(QWidget* child) {
        setWindowFlags(Qt::FramelessWindowHint | Qt::Tool);
        face = QImage(160, 40, QImage::Format_RGB32);
        QPainter p(&face);
        QLinearGradient g(0, 0, 160, 40);
        g.setColorAt(0, QColor(20, 60, 90));
        g.setColorAt(1, QColor(200, 180, 60));
        p.fillRect(face.rect(), g);
        resize(face.size());
        child->setParent(this);
        child->setGeometry(10, 6, 140, 28);
        child->setFont(QFont("DejaVu Serif", 13));
    }
    QImage face;

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).drawImage(0, 0, face); }
};

// What the window's buffer holds now, after the repaints Qt has pending. A
// new size comes back from the platform as an event, and the repaint it
// calls for is posted after it: a few rounds deliver each step's events.
QImage onScreen(QWidget* window) {
    for (int round = 0; round < 4; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    QPaintDevice* device = window->backingStore()->paintDevice();
    if (!device || device->devType() != QInternal::Image)
        return {};
    const QImage& buffer = *static_cast<QImage*>(device);
    const qreal dpr = window->devicePixelRatio();
    return buffer.copy(QRect(QPoint(0, 0), window->size() * dpr))
        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Fills the window's buffer with `colour` and has the whole window painted
// on it again. A repaint of the window leaves out its opaque children (their
// pixels are kept in the buffer): each is asked on its own.
void startFrom(QWidget* window, const QColor& colour) {
    QPaintDevice* device = window->backingStore()->paintDevice();
    if (device && device->devType() == QInternal::Image)
        static_cast<QImage*>(device)->fill(colour);
    window->update();
    for (QWidget* child : window->findChildren<QWidget*>())
        child->update();
}

// Empty when the two are the same within `shape` (logical pixels; none: all
// of it); else where they differ, and both pictures are saved for a look.
QString difference(const QImage& got, const QImage& want, const QString& what,
                   const QRegion& shape = {}, qreal dpr = 1) {
    // A device pixel counts when the logical pixels at its corners are shown.
    auto shown = [&](int x, int y) {
        if (shape.isEmpty())
            return true;
        const auto at = [dpr](int v, qreal inset) { return int(std::floor((v + inset) / dpr)); };
        return shape.contains(QPoint(at(x, 0), at(y, 0))) &&
               shape.contains(QPoint(at(x, 1 - 1e-6), at(y, 1 - 1e-6)));
    };
    if (got.isNull() || got.size() != want.size())
        return QString("%1: sizes differ (%2x%3 against %4x%5)")
            .arg(what)
            .arg(got.width())
            .arg(got.height())
            .arg(want.width())
            .arg(want.height());
    int count = 0;
    QPoint first;
    for (int y = 0; y < got.height(); ++y)
        for (int x = 0; x < got.width(); ++x)
            if (shown(x, y) && got.pixel(x, y) != want.pixel(x, y) && count++ == 0)
                first = QPoint(x, y);
    if (count == 0)
        return {};
    const QString base = QDir::tempPath() + "/tst_caption-" + QString(what).replace(' ', '_');
    got.save(base + "-caption.png");
    want.save(base + "-qlabel.png");
    return QString("%1: %2 pixels differ, the first at (%3, %4); see %5-*.png")
        .arg(what)
        .arg(count)
        .arg(first.x())
        .arg(first.y())
        .arg(base);
}

} // namespace

class TestCaption : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { quietOffscreenWarnings(); }
    void sampleSkins_data();
    void sampleSkins();
    void texts_data();
    void texts();

private:
    FakeClock clock;
    FakeMessages messages;
    FakeProcesses processes;
    FakeTrayMaker trays;
};

void TestCaption::sampleSkins_data() {
    QTest::addColumn<QString>("skin");
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("translucent");
    const QList<std::pair<QString, QString>> skins{{"almanac", "dm"},
                                                   {"ember", "dm"},
                                                   {"tidewater", "dm"},
                                                   {"marshlight", "px"},
                                                   {"verdigris", "ol"}};
    for (const auto& [name, type] : skins) {
        QTest::addRow("%s", qPrintable(name)) << name << type << false;
        QTest::addRow("%s, translucent", qPrintable(name)) << name << type << true;
    }
}

void TestCaption::sampleSkins() {
    QFETCH(QString, skin);
    QFETCH(QString, type);
    QFETCH(bool, translucent);
    testEnv.clearStore();
    clock.time = QDateTime(QDate(2026, 12, 12), QTime(19, 5, 8));
    SkinFixture::select(QStringLiteral(DIALMERE_SKINS_DIR "/") + skin + "/", skin + ".ini", type);

    frmMain frm;
    frm.setTranslucent(translucent);
    frm.move(20, 20);
    QVERIFY(frm.start());
    QVERIFY(QTest::qWaitForWindowExposed(&frm));
    Caption* caption = frm.lblClock;

    Reference before(translucent, frm.palette());
    before.setGeometry(frm.geometry().translated(0, 200));
    before.show();
    QVERIFY(QTest::qWaitForWindowExposed(&before));

    // The old window as it would show the clock's state now.
    auto expected = [&] {
        before.resize(frm.size());
        before.setMask(frm.mask());
        before.face = frm.face();
        QLabel* label = before.label;
        label->setFont(caption->font());
        label->setPalette(caption->palette());
        label->setAutoFillBackground(caption->autoFillBackground());
        label->setAlignment(caption->alignment());
        label->setText(caption->text());
        label->setGeometry(caption->geometry());
        label->setVisible(caption->isVisible());
        before.update();
        return onScreen(&before);
    };

    int step = 0;
    auto compare = [&](const QString& what) {
        const QImage want = expected();
        const QString diff =
            difference(onScreen(&frm), want, QString("%1 %2 %3").arg(skin).arg(step++).arg(what),
                       frm.mask(), frm.devicePixelRatio());
        if (!diff.isEmpty())
            return diff;
        if (caption->isVisible() && !frm.captionAutoSize())
            return QString();
        // An automatic size is the QLabel's.
        if (caption->isVisible() && caption->size() != before.label->sizeHint())
            return QString("%1: caption %2x%3, QLabel %4x%5")
                .arg(what)
                .arg(caption->width())
                .arg(caption->height())
                .arg(before.label->sizeHint().width())
                .arg(before.label->sizeHint().height());
        return QString();
    };

    // The test's buffers have no alpha channel: where a translucent window's
    // face is not opaque (the soft edge of a high-resolution picture), a
    // repaint leaves what the buffer held before, where a compositor would
    // show the desktop. The reference painted its first frame without a face,
    // so both start again from a cleared buffer (transparent, as a buffer
    // with alpha is cleared before a paint): only what they paint from here
    // on tells them apart.
    if (translucent) {
        expected();
        startFrom(&frm, Qt::transparent);
        startFrom(&before, Qt::transparent);
    }
    QString diff = compare("first paint");
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
    // One digit, two, the minute, the hour, all of them; then a format whose
    // width changes with the hour.
    const QList<QTime> times{QTime(19, 5, 9),   QTime(19, 5, 10),  QTime(19, 5, 11),
                             QTime(19, 59, 59), QTime(20, 0, 0),   QTime(23, 59, 59),
                             QTime(0, 0, 0),    QTime(11, 11, 11), QTime(8, 47, 36)};
    for (const QTime& t : times) {
        clock.time.setTime(t);
        frm.tick();
        QCOMPARE(caption->text(), t.toString("hh:mm:ss"));
        QVERIFY(caption->drawnByCharacter());
        diff = compare(t.toString("hh:mm:ss"));
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
    }
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(caption);
    QVERIFY(accessible);
    QCOMPARE(accessible->text(QAccessible::Name), QString("08:47:36"));

    Core::Store::saveKey(Core::Keys::Settings::TimeFormat, "h:mm:ss");
    frm.loadSettings(false);
    for (const QTime& t : {QTime(9, 59, 59), QTime(10, 0, 0), QTime(1, 1, 1)}) {
        clock.time.setTime(t);
        frm.tick();
        diff = compare(t.toString("h:mm:ss"));
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
    }

    // The hidden face has no caption; back on the shown face it is whole.
    frm.toggleHide();
    QVERIFY(!caption->isVisible());
    diff = compare("hidden");
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
    clock.time.setTime(QTime(12, 34, 56));
    frm.toggleHide();
    QVERIFY(caption->isVisible());
    diff = compare("shown again");
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
}

void TestCaption::texts_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<int>("align");
    QTest::addColumn<bool>("byCharacter"); // how `to` is drawn
    QTest::newRow("a digit, left") << "12:34:56"
                                   << "12:34:57" << int(Qt::AlignLeft) << true;
    QTest::newRow("narrower, centred") << "20:00:00"
                                       << "11:11:11" << int(Qt::AlignHCenter) << true;
    QTest::newRow("wider than the box, right")
        << "Saturday 12 December 2026"
        << "Saturday 12 December 2027" << int(Qt::AlignRight) << true;
    QTest::newRow("a kerned pair") << "7:05 PM"
                                   << "AVA 7:06" << int(Qt::AlignHCenter) << false;
    QTest::newRow("a ligature") << "12:00"
                                << "office 12:01" << int(Qt::AlignLeft) << false;
    QTest::newRow("trailing space") << "12:00"
                                    << "12:01 " << int(Qt::AlignRight) << false;
    QTest::newRow("right to left")
        << "12:00" << QString::fromUtf8("١٢:٠١ م") << int(Qt::AlignLeft) << false;
    QTest::newRow("back from whole") << "office"
                                     << "12:02" << int(Qt::AlignHCenter) << true;
    QTest::newRow("markup is text") << "12:00"
                                    << "<b>12:00</b>" << int(Qt::AlignLeft) << true;
    QTest::newRow("to nothing") << "12:00"
                                << "" << int(Qt::AlignLeft) << false;
}

void TestCaption::texts() {
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(int, align);
    QFETCH(bool, byCharacter);
    auto* caption = new Caption;
    Host after(caption);
    caption->setBackdrop([&after](QPainter& p, const QRect& r) {
        Caption::paintFace(p, r, after.face, false, after.palette().window());
    });
    caption->setAlignment(Qt::Alignment(align) | Qt::AlignTop);
    auto* label = new QLabel;
    label->setTextFormat(Qt::PlainText);
    Host before(label);
    label->setAlignment(Qt::Alignment(align) | Qt::AlignTop);
    after.move(0, 0);
    before.move(0, 100);
    after.show();
    before.show();
    QVERIFY(QTest::qWaitForWindowExposed(&after));
    QVERIFY(QTest::qWaitForWindowExposed(&before));

    caption->setText(from);
    label->setText(from);
    QString diff = difference(onScreen(&after), onScreen(&before), QTest::currentDataTag());
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
    caption->setText(to);
    label->setText(to);
    QCOMPARE(caption->drawnByCharacter(), byCharacter);
    diff = difference(onScreen(&after), onScreen(&before), QTest::currentDataTag());
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
    QCOMPARE(caption->sizeHint(), label->sizeHint());
}

QTEST_MAIN(TestCaption)
#include "tst_caption.moc"
