// The tray icon object: its record, flags and shown state, and exactly what it
// sends to the notification area, against a fake backend that records every
// request.
#include "tests/support/clockfakes.h"
#include "tests/support/testenv.h"

#include <QtTest>

#include <QSignalSpy>
#include <QSystemTrayIcon>

using namespace Dialmere::Clock;

// Built once at program start, before QTEST_MAIN creates the application, and shared by every test
// function in this run.
static TestEnv testEnv;

// Each test function gets a fresh FakeTray and CSystrayIcon from init(); the one window is shared
// by all of them and is only handed to Initialize as the icon's window.
class TestSystray : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void initializeFillsRecordAndSendsNothing();
    void tipIsCutTo63_data();
    void tipIsCutTo63();
    void showAndHideSendOnlyWhenTheStateSaysSo_data();
    void showAndHideSendOnlyWhenTheStateSaysSo();
    void propertyWrite_data();
    void propertyWrite();
    void updateOnChangeOffKeepsWritesInTheRecord();
    void refusalRaisesNIErrorAndKeepsState();
    void visibleShowsAndHides();
    void terminationHidesIcon();
    void backendEventsReachTheClock();
    void makerServesObjectsMadeWithoutBackend();
    void realBackendRefusesWithoutTray();
    void realBackendCodes();

private:
    // Handed to the icon in init() and destroyed along with it, so cleanup() deletes only icon;
    // between cleanup() and the next init() this pointer is stale.
    FakeTray* fake = nullptr;
    CSystrayIcon* icon = nullptr;
    // A member, so it outlives every icon made in the tests; the same widget goes to each
    // Initialize call.
    QWidget window;
};

// Initialize only fills the record, so every test starts with an icon that is not shown and a fake
// with nothing sent.
void TestSystray::init() {
    fake = new FakeTray;
    icon = new CSystrayIcon(fake);
    icon->Initialize(&window, QIcon(), QStringLiteral("Dialmere"), 512);
}

// Deleting a shown icon sends a Delete to its backend before the backend goes (see
// terminationHidesIcon), so tests may end with the icon shown.
void TestSystray::cleanup() {
    delete icon;
    icon = nullptr;
}

void TestSystray::initializeFillsRecordAndSendsNothing() {
    const NotifyIconData& r = icon->record();
    // 7 is the three flags 1, 2 and 4 together, the ones propertyWrite_data gives for the callback
    // message, icon handle and tip.
    QCOMPARE(r.uFlags, 7u);
    QCOMPARE(r.szTip.size(), 64);
    // The tip field is laid out as the text, one terminating zero and then space padding: 8 + 1 +
    // 55 = 64 characters.
    QCOMPARE(r.szTip, QStringLiteral("Dialmere") + QChar(0) + QString(55, QLatin1Char(' ')));
    // TipText reads only up to the zero and leaves out the padding.
    QCOMPARE(icon->TipText(), QStringLiteral("Dialmere"));
    QVERIFY(!icon->Visible());
    QVERIFY(icon->UpdateOnChange());
    QVERIFY(fake->sent.isEmpty());

    // Initialize again on a shown icon starts over as not shown.
    QVERIFY(icon->ShowIcon());
    // Initialized again with no hide in between; only Visible is checked here, not what this
    // sends.
    icon->Initialize(&window, QIcon(), QStringLiteral("x"), 512);
    QVERIFY(!icon->Visible());
}

// 63 characters is the most that fits in the 64-character field in front of the terminating zero.
void TestSystray::tipIsCutTo63_data() {
    QTest::addColumn<QString>("tip");
    QTest::addColumn<QString>("kept");
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("62") << QString(62, 'a') << QString(62, 'a');
    QTest::newRow("63") << QString(63, 'b') << QString(63, 'b');
    QTest::newRow("64") << QString(64, 'c') << QString(63, 'c');
    // 37 + 63 = 100 characters; the first 63 are kept, which is all 37 of the 'd' and 26 of the
    // 'e'.
    QTest::newRow("100") << QString(37, 'd') + QString(63, 'e')
                         << QString(37, 'd') + QString(26, 'e');
    // Text outside Latin-1 comes back unchanged through the record.
    QTest::newRow("non-Latin") << QStringLiteral("Uhr \u00fc\u20ac")
                               << QStringLiteral("Uhr \u00fc\u20ac");
}

void TestSystray::tipIsCutTo63() {
    QFETCH(QString, tip);
    QFETCH(QString, kept);
    icon->Initialize(&window, QIcon(), tip, 512);
    QCOMPARE(icon->TipText(), kept);
    QCOMPARE(icon->record().szTip.size(), 64);
    // The zero sits right after the kept text, at index kept.size(); for the empty tip that is
    // index 0.
    QCOMPARE(icon->record().szTip.at(kept.size()), QChar(0));
    // The property write cuts the same way.
    icon->setTipText(tip);
    QCOMPARE(icon->TipText(), kept);
    QCOMPARE(icon->record().szTip.size(), 64);
}

// A script of calls: S ShowIcon, H HideIcon, U Update. Expected: the answers
// and the messages sent (A add, M modify, D delete).
void TestSystray::showAndHideSendOnlyWhenTheStateSaysSo_data() {
    QTest::addColumn<QString>("calls");
    QTest::addColumn<QString>("answers");
    QTest::addColumn<QString>("sent");
    QTest::addColumn<bool>("visible");
    // A second ShowIcon on a shown icon answers false and sends nothing more.
    QTest::newRow("show") << "S"
                          << "1"
                          << "A" << true;
    QTest::newRow("show twice") << "SS"
                                << "10"
                                << "A" << true;
    // Hiding an icon that was never shown answers false and sends nothing.
    QTest::newRow("hide before show") << "H"
                                      << "0"
                                      << "" << false;
    QTest::newRow("hide twice") << "SHH"
                                << "110"
                                << "AD" << false;
    // Update sends a Modify only while the icon is shown; otherwise it answers false and sends
    // nothing.
    QTest::newRow("update while not shown") << "U"
                                            << "0"
                                            << "" << false;
    QTest::newRow("update while shown") << "SU"
                                        << "11"
                                        << "AM" << true;
    // Showing after a hide sends a fresh Add, not a Modify.
    QTest::newRow("show again after hide") << "SHS"
                                           << "111"
                                           << "ADA" << true;
}

void TestSystray::showAndHideSendOnlyWhenTheStateSaysSo() {
    QFETCH(QString, calls);
    QFETCH(QString, answers);
    QFETCH(QString, sent);
    QFETCH(bool, visible);
    QString got;
    // Any letter other than S or H is taken as Update.
    for (QChar c : calls) {
        const bool answer = c == 'S'   ? icon->ShowIcon()
                            : c == 'H' ? icon->HideIcon()
                                       : icon->Update();
        got += answer ? '1' : '0';
    }
    QCOMPARE(got, answers);
    QString messages;
    for (const FakeTray::Sent& s : fake->sent) {
        // Indexes the string by the message value, so this relies on Add, Modify and Delete being
        // 0, 1 and 2 in that order.
        messages += "AMD"[s.message];
        // Whole-icon messages from ShowIcon, HideIcon and Update always carry all three flags.
        QCOMPARE(s.uFlags, 7u);
    }
    QCOMPARE(messages, sent);
    QCOMPARE(icon->Visible(), visible);
}

// property picks the case in propertyWrite's switch; flag is the one bit that a write of that
// property alone sends.
void TestSystray::propertyWrite_data() {
    QTest::addColumn<int>("property");
    QTest::addColumn<quint32>("flag");
    QTest::newRow("CallbackMessage") << 0 << 1u;
    QTest::newRow("IconHandle") << 1 << 2u;
    QTest::newRow("TipText") << 2 << 4u;
}

// While shown a write is passed on with only its own flag; while not shown it
// changes only the record. Either way uFlags is 7 afterwards.
void TestSystray::propertyWrite() {
    QFETCH(int, property);
    QFETCH(quint32, flag);
    QIcon red(QPixmap(16, 16));
    // The rounds give different values, so each write is a real change: 601 or 600, the pixmap or
    // a null icon, "tip 1" or "tip 0".
    auto write = [&](int round) {
        switch (property) {
        case 0:
            icon->setCallbackMessage(600 + round);
            QCOMPARE(icon->CallbackMessage(), quint32(600 + round));
            break;
        case 1:
            icon->setIconHandle(round ? red : QIcon());
            QCOMPARE(icon->IconHandle().isNull(), round == 0);
            break;
        default:
            icon->setTipText(QStringLiteral("tip %1").arg(round));
            QCOMPARE(icon->TipText(), QStringLiteral("tip %1").arg(round));
        }
    };

    write(1); // not shown: record only
    QVERIFY(fake->sent.isEmpty());
    QCOMPARE(icon->record().uFlags, 7u);

    QVERIFY(icon->ShowIcon());
    write(0);
    // Two messages: the Add from ShowIcon and the Modify from this write.
    QCOMPARE(fake->sent.size(), 2);
    QCOMPARE(fake->sent[1].message, TrayBackend::Modify);
    // The Modify carries only the written property's flag, yet the record's flags are back to 7
    // right after.
    QCOMPARE(fake->sent[1].uFlags, flag);
    QCOMPARE(icon->record().uFlags, 7u);

    // A refused update restores the flags too.
    fake->refuse = true;
    // The spy is made after refuse is set, so it counts only the error from the next write.
    QSignalSpy errors(icon, &CSystrayIcon::NIError);
    write(1);
    // The refused Modify raises NIError once, and the icon is still reported as shown.
    QCOMPARE(errors.size(), 1);
    QCOMPARE(icon->record().uFlags, 7u);
    QVERIFY(icon->Visible());
}

// With UpdateOnChange off, writes while shown change only the record; a later Update then sends
// all of it at once.
void TestSystray::updateOnChangeOffKeepsWritesInTheRecord() {
    QVERIFY(icon->ShowIcon());
    icon->setUpdateOnChange(false);
    QVERIFY(!icon->UpdateOnChange());
    icon->setTipText(QStringLiteral("later"));
    icon->setCallbackMessage(700);
    // Still only the Add from ShowIcon: neither write was passed on.
    QCOMPARE(fake->sent.size(), 1);
    QVERIFY(icon->Update());
    QCOMPARE(fake->sent.size(), 2);
    // Update sends every flag together with the latest tip, not just the fields that were written.
    QCOMPARE(fake->sent[1].uFlags, 7u);
    QCOMPARE(fake->sent[1].tip, QStringLiteral("later"));
}

void TestSystray::refusalRaisesNIErrorAndKeepsState() {
    QSignalSpy errors(icon, &CSystrayIcon::NIError);
    fake->refuse = true;
    // A refused Add answers false, leaves the icon not shown and raises one NIError carrying
    // FakeTray::ErrorRefused.
    QVERIFY(!icon->ShowIcon());
    QVERIFY(!icon->Visible());
    QCOMPARE(errors.size(), 1);
    QCOMPARE(errors[0][0].toUInt(), FakeTray::ErrorRefused);

    fake->refuse = false;
    QVERIFY(icon->ShowIcon());
    fake->refuse = true;
    QVERIFY(!icon->Update());
    QVERIFY(!icon->HideIcon());
    QVERIFY(icon->Visible());
    // Three errors: the refused show, the refused Update and the refused hide; a refused hide
    // leaves the icon shown.
    QCOMPARE(errors.size(), 3);
}

// setVisible(true) on a shown icon sends nothing, just as ShowIcon does, so two setVisible(true)
// calls and one setVisible(false) give only an Add and a Delete.
void TestSystray::visibleShowsAndHides() {
    icon->setVisible(true);
    QVERIFY(icon->Visible());
    icon->setVisible(true);
    icon->setVisible(false);
    QVERIFY(!icon->Visible());
    QCOMPARE(fake->sent.size(), 2);
    QCOMPARE(fake->sent[0].message, TrayBackend::Add);
    QCOMPARE(fake->sent[1].message, TrayBackend::Delete);
}

void TestSystray::terminationHidesIcon() {
    // The record of what was sent outlives the backend, which the icon owns.
    auto* log = new QList<FakeTray::Sent>;
    // Its destructor copies everything it was sent into log, so the requests can be read after the
    // icon has destroyed it.
    struct LoggingBackend : FakeTray {
        QList<FakeTray::Sent>* log;
        ~LoggingBackend() override { *log = sent; }
    };
    auto* backend = new LoggingBackend;
    backend->log = log;
    auto* shown = new CSystrayIcon(backend);
    shown->Initialize(&window, QIcon(), QStringLiteral("Dialmere"), 512);
    QVERIFY(shown->ShowIcon());
    // Deleting the shown icon sends the Delete before destroying its backend, so log holds the Add
    // and then the Delete.
    delete shown;
    QCOMPARE(log->size(), 2);
    QCOMPARE(log->last().message, TrayBackend::Delete);

    // Never shown: nothing to take away.
    auto* quiet = new LoggingBackend;
    quiet->log = log;
    // Made without Initialize and deleted at once; the destructor overwrites log with an empty
    // list, so nothing at all was sent.
    delete new CSystrayIcon(quiet);
    QVERIFY(log->isEmpty());
    delete log;
}

// Codes raised by the backend reach trayEvent unchanged and in the order they were raised.
void TestSystray::backendEventsReachTheClock() {
    QSignalSpy events(icon, &CSystrayIcon::trayEvent);
    emit fake->activated(513);
    emit fake->activated(516);
    QCOMPARE(events.size(), 2);
    QCOMPARE(events[0][0].toInt(), 513);
    QCOMPARE(events[1][0].toInt(), 516);
}

// While a FakeTrayMaker lives, an icon made without a backend gets its backend from the maker, and
// maker.last points to it; own is destroyed before maker at the end of the block.
void TestSystray::makerServesObjectsMadeWithoutBackend() {
    {
        FakeTrayMaker maker;
        CSystrayIcon own;
        QVERIFY(maker.last);
        QCOMPARE(own.backend(), maker.last.data());
    }
    // Once the maker is gone, an icon made without a backend gets a QtTrayBackend.
    CSystrayIcon real;
    QVERIFY(qobject_cast<QtTrayBackend*>(real.backend()));
}

// Offscreen there is no notification area: the real backend refuses the add,
// so the clock runs on without an icon and NIError tells why.
void TestSystray::realBackendRefusesWithoutTray() {
    if (QSystemTrayIcon::isSystemTrayAvailable())
        QSKIP("this desktop has a notification area");
    CSystrayIcon real(new QtTrayBackend);
    QSignalSpy errors(&real, &CSystrayIcon::NIError);
    // A 16 by 16 pixmap gives the icon an image, unlike the null icons used with the fake.
    real.Initialize(&window, QIcon(QPixmap(16, 16)), QStringLiteral("Dialmere"), 512);
    QVERIFY(!real.ShowIcon());
    QVERIFY(!real.Visible());
    QCOMPARE(errors.size(), 1);
    // NIError carries TrayBackend::ErrorNoTray for this refusal.
    QCOMPARE(errors[0][0].toUInt(), TrayBackend::ErrorNoTray);
}

void TestSystray::realBackendCodes() {
    // codeFor maps QSystemTrayIcon activation reasons to integer codes; Unknown gives 0.
    QCOMPARE(QtTrayBackend::codeFor(QSystemTrayIcon::Trigger), 513);
    QCOMPARE(QtTrayBackend::codeFor(QSystemTrayIcon::DoubleClick), 515);
    QCOMPARE(QtTrayBackend::codeFor(QSystemTrayIcon::Context), 516);
    QCOMPARE(QtTrayBackend::codeFor(QSystemTrayIcon::Unknown), 0);
}

// QTEST_MAIN rather than the GUI-less form, because the QWidget member and QSystemTrayIcon need a
// QApplication.
QTEST_MAIN(TestSystray)
#include "tst_systray.moc"
