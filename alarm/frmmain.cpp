#include "alarm/frmmain.h"

#include "alarm/alarmtime.h"
#include "app/seams.h"
#include "core/keys.h"
#include "core/store.h"
#include "core/twips.h"
#include "desktop/fixedwindow.h"
#include "desktop/windowhints.h"

#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>

// The resource of a static library must be registered by name, from outside
// any namespace.
static void initResources() {
    Q_INIT_RESOURCE(dmalarm);
}

namespace Dialmere::Alarm {

namespace {

namespace K = Core::Keys::Alarm;
const QString Section = QLatin1String(Core::Keys::Section::Alarm);

} // namespace

frmMain::frmMain(QWidget* parent)
    // A fixed dialog frame: title and close box, no minimise or maximise.
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::MSWindowsFixedSizeDialogHint |
                          Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint) {
    initResources();
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(tr("Alarm"));
    setWindowIcon(QIcon(QStringLiteral(":/dmalarm/dialmere.png")));
    Desktop::makeFixedSize(this, Core::twipsRect(0, 0, 4680, 3315).size());
    // The classic size of dialog text, for which the places below were made.
    QFont dialogFont = font();
    dialogFont.setPointSizeF(8.0);
    setFont(dialogFont);

    lblAlarmTime = Core::placeWidget(new QLabel(tr("Alarm Time:"), this), "lblAlarmTime",
                                     Core::twipsRect(120, 150, 1650, 195));
    txtAlarmTime = Core::placeWidget(new QLineEdit(this), "txtAlarmTime",
                                     Core::twipsRect(2430, 105, 2175, 285));
    lblAlarmType = Core::placeWidget(new QLabel(tr("Alarm Type:"), this), "lblAlarmType",
                                     Core::twipsRect(120, 630, 1620, 225));
    cboAlarmType = Core::placeWidget(new QComboBox(this), "cboAlarmType",
                                     Core::twipsRect(2430, 600, 2205, 315));
    // List positions are the stored Type values.
    cboAlarmType->addItems({tr("Message Box"), tr("Default Sound"), tr("Start Program")});

    fraMessage = Core::placeWidget(new QGroupBox(tr("Message"), this), "fraMessage",
                                   Core::twipsRect(60, 975, 4575, 1080));
    txtMessage = Core::placeWidget(new QPlainTextEdit(fraMessage), "txtMessage",
                                   Core::twipsRect(495, 300, 3960, 630));
    txtMessage->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtMessage->setTabChangesFocus(true);
    txtMessage->setPlainText(tr("Your message goes here!"));

    fraProgram = Core::placeWidget(new QGroupBox(tr("Program"), this), "fraProgram",
                                   Core::twipsRect(60, 2085, 4575, 735));
    txtProgram = Core::placeWidget(new QLineEdit(fraProgram), "txtProgram",
                                   Core::twipsRect(495, 240, 3960, 330));
    txtProgram->setText(QStringLiteral("calc.exe"));

    cmdOK = Core::placeWidget(new QPushButton(tr("&OK"), this), "cmdOK",
                              Core::twipsRect(1470, 2850, 1005, 420));
    cmdCancel = Core::placeWidget(new QPushButton(tr("&Cancel"), this), "cmdCancel",
                                  Core::twipsRect(2550, 2850, 1005, 420));
    cmdApply = Core::placeWidget(new QPushButton(tr("&Apply"), this), "cmdApply",
                                 Core::twipsRect(3615, 2850, 1005, 420));
    cmdOK->setDefault(true);

    QWidget* order[] = {txtAlarmTime, cboAlarmType, txtMessage, txtProgram,
                        cmdOK,        cmdCancel,    cmdApply};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    connect(cboAlarmType, &QComboBox::currentIndexChanged, this, &frmMain::cboAlarmType_Click);
    connect(cmdOK, &QPushButton::clicked, this, &frmMain::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmMain::cmdCancel_Click);
    connect(cmdApply, &QPushButton::clicked, this, &frmMain::cmdApply_Click);

    loadAlarm();

    // Centred on the screen, and no taskbar button.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    Desktop::keepOffTaskbarAndPager(this);
}

void frmMain::loadAlarm() {
    txtAlarmTime->setText(Core::Store::getText(K::Time, QString()));
    txtMessage->setPlainText(Core::Store::getText(K::Message, tr("Your message goes here!")));
    txtProgram->setText(Core::Store::get(K::Program));
    // A Type this dialog never writes selects the first entry.
    int type = Core::Store::getInteger(K::Type);
    if (type < K::TypeMessage || type > K::TypeProgram)
        type = K::TypeMessage;
    const QSignalBlocker quiet(cboAlarmType);
    cboAlarmType->setCurrentIndex(type);
    // Loading the type counts as a change, also when the index stays the same.
    cboAlarmType_Click();
}

void frmMain::cboAlarmType_Click() {
    const int type = cboAlarmType->currentIndex();
    txtMessage->setEnabled(type == K::TypeMessage);
    txtProgram->setEnabled(type != K::TypeMessage && type != K::TypeSound);
}

bool frmMain::saveAlarm() {
    QString time;
    if (txtAlarmTime->text().trimmed().isEmpty()) {
        // An empty box switches the alarm off and stays empty.
        txtAlarmTime->clear();
        time = QLatin1String(K::NoAlarm);
    } else {
        // Shown as stored, so what the box says is what will ring.
        time = alarmTimeText(txtAlarmTime->text());
        txtAlarmTime->setText(time);
    }
    const std::pair<const char*, QString> values[] = {
        {K::Time.name, time},
        {K::Message.name, txtMessage->toPlainText()},
        {K::Program.name, txtProgram->text()},
        {K::Type.name, QString::number(cboAlarmType->currentIndex())},
    };
    bool all = true;
    for (const auto& [key, text] : values)
        all = App::Seams::publisher().save(Section, QLatin1String(key), text) && all;
    return all;
}

// Saves, or tells the user that the alarm may not be set. A refused save must
// not look like success: the dialog stays open with what was typed. A typed
// time that is no time of day is stored as the alarm-off value, and the user
// is told so before the window closes: a lost alarm must never pass in silence.
bool frmMain::store() {
    const QString typed = txtAlarmTime->text().trimmed();
    const bool understood =
        typed.isEmpty() || typed == QLatin1String(K::NoAlarm) || readTimeOfDay(typed).has_value();
    if (saveAlarm()) {
        if (!understood)
            App::Seams::messages().ask(
                this, QMessageBox::Warning, tr("Alarm"),
                tr("The alarm time \"%1\" was not understood, so the alarm is off.\n\n"
                   "Type a time of day such as 7:30 or 19:30.")
                    .arg(typed),
                QMessageBox::Ok);
        return true;
    }
    App::Seams::messages().ask(this, QMessageBox::Warning, tr("Alarm"),
                               tr("The alarm could not be stored in\n%1\n\n"
                                  "Check that this file and its folder may be written.")
                                   .arg(Core::Store::filePath()),
                               QMessageBox::Ok);
    return false;
}

void frmMain::cmdOK_Click() {
    if (store())
        close();
}

void frmMain::cmdCancel_Click() {
    close();
}

void frmMain::cmdApply_Click() {
    store();
}

} // namespace Dialmere::Alarm
