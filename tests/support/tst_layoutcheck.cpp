// The layout check the dialog tests rely on sees what a person would: a
// control out of its window or frame, two controls on top of each other, and
// a caption cut off; and it passes a layout that has none of these.
#include "tests/support/layoutcheck.h"

#include <QtTest>

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

// Each row changes one control of a sound dialog and checks the single fault `LayoutCheck::faults`
// reports.
class TestLayoutCheck : public QObject {
    Q_OBJECT

private slots:
    void faults_data();
    void faults();
};

void TestLayoutCheck::faults_data() {
    // A change is the control's object name, then a pixel offset or one of "text", "caption …" or
    // "hide".
    QTest::addColumn<QString>("change"); // what is done to a sound layout
    QTest::addColumn<QString>("fault");  // the start of the fault reported; empty: none
    QTest::newRow("sound") << ""
                           << "";
    QTest::newRow("button beyond the right edge") << "cmdOK 250"
                                                  << "cmdOK reaches out of dialog";
    QTest::newRow("label beyond the frame") << "lblTime 250"
                                            << "lblTime reaches out of fraFormat";
    // 120 pixels right and down to 150 puts chkDock at 130..250 by 150..174, across cmdOK's
    // 200..290 by 160..190.
    QTest::newRow("check box onto the button") << "chkDock 120"
                                               << "chkDock overlaps cmdOK";
    QTest::newRow("caption grown") << "chkDock text"
                                   << "the text of chkDock needs";
    QTest::newRow("label caption grown") << "lblTime text"
                                         << "the text of lblTime needs";
    QTest::newRow("a hidden control is no fault") << "cmdOK hide"
                                                  << "";
    QTest::newRow("no access key") << "chkDock caption Dock"
                                   << "chkDock has no access key";
    QTest::newRow("an access key twice") << "chkDock caption &Overlap"
                                         << "cmdOK has the access key of chkDock";
}

void TestLayoutCheck::faults() {
    QFETCH(QString, change);
    QFETCH(QString, fault);
    QWidget dialog;
    dialog.setObjectName("dialog");
    dialog.resize(300, 200);
    auto* frame = new QGroupBox("Format", &dialog);
    frame->setObjectName("fraFormat");
    frame->setGeometry(10, 10, 280, 80);
    auto* label = new QLabel("Time", frame);
    label->setObjectName("lblTime");
    label->setGeometry(10, 30, 80, 20);
    auto* check = new QCheckBox("&Dock", &dialog);
    check->setObjectName("chkDock");
    check->setGeometry(10, 100, 120, 24);
    auto* ok = new QPushButton("&OK", &dialog);
    ok->setObjectName("cmdOK");
    ok->setGeometry(200, 160, 90, 30);

    // Only the first space splits, so "chkDock caption &Overlap" gives the name chkDock and the
    // action "caption &Overlap".
    const QString name = change.section(' ', 0, 0), what = change.section(' ', 1);
    if (auto* w = dialog.findChild<QWidget*>(name)) {
        // The 40-letter caption keeps an "&", so the length fault is not joined by a missing
        // access key.
        if (what == "text")
            w->setProperty("text", QString("&") + QString(40, 'W'));
        else if (what.startsWith("caption "))
            w->setProperty("text", what.mid(8));
        else if (what == "hide")
            w->hide();
        else if (name == "chkDock")
            w->move(w->x() + what.toInt(), 150);
        else
            w->move(what.toInt(), w->y());
    }
    const QStringList found = LayoutCheck::faults(&dialog);
    if (fault.isEmpty()) {
        QVERIFY2(found.isEmpty(), qPrintable(found.join("; ")));
    } else {
        // A row must cause exactly one fault. The message is only checked by its start, since it
        // goes on with measured sizes.
        QCOMPARE(found.size(), 1);
        QVERIFY2(found.first().startsWith(fault), qPrintable(found.first()));
    }
}

QTEST_MAIN(TestLayoutCheck)
#include "tst_layoutcheck.moc"
