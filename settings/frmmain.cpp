#include "settings/frmmain.h"

#include "app/keysignal.h"
#include "app/seams.h"
#include "core/conversions.h"
#include "core/keys.h"
#include "core/store.h"
#include "core/twips.h"
#include "desktop/platformchoice.h"
#include "settings/autostart.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>

// The resource of a static library must be registered by name, from outside
// any namespace.
static void initResources() {
    Q_INIT_RESOURCE(dmsettings);
}

namespace Dialmere::Settings {

namespace {

namespace K = Core::Keys::Settings;
const QString Section = QLatin1String(Core::Keys::Section::Settings);

QComboBox* formatBox(QWidget* parent, const char* name, const QRect& rect,
                     const QStringList& items) {
    auto* box = Core::placeWidget(new QComboBox(parent), name, rect);
    box->setEditable(true);
    // The list only suggests: what the user types is stored, never added.
    box->setInsertPolicy(QComboBox::NoInsert);
    // Nor may a listed format complete what is typed: "hh:mm" would silently
    // become "hh:mm:ss", and Enter would accept that instead of pressing OK.
    box->setCompleter(nullptr);
    box->addItems(items);
    return box;
}

// A check box with its box to the right of its caption.
QCheckBox* rightBox(QWidget* parent, const char* name, const QString& caption, const QRect& rect) {
    auto* box = Core::placeWidget(new QCheckBox(caption, parent), name, rect);
    box->setLayoutDirection(Qt::RightToLeft);
    return box;
}

// The classic size of dialog text, for which the places above were made.
constexpr qreal DialogPointSize = 8.0;
constexpr qreal SmallestPointSize = 6.5;

// Shrinks the font of a caption that the desktop's font draws wider than its
// place, so the whole caption shows; `room` is the width the text may take.
void fitCaption(QWidget* widget, const QString& caption, int room) {
    QFont font = widget->font();
    const QString text = QString(caption).remove(u'&');
    while (QFontMetrics(font).horizontalAdvance(text) > room &&
           font.pointSizeF() - 0.5 >= SmallestPointSize)
        font.setPointSizeF(font.pointSizeF() - 0.5);
    if (font != widget->font())
        widget->setFont(font);
}

void fitLabel(QLabel* label) {
    fitCaption(label, label->text(), label->width());
}

void fitCheckBox(QCheckBox* box) {
    QStyleOptionButton option;
    option.initFrom(box);
    const QStyle* style = box->style();
    const int indicator = style->pixelMetric(QStyle::PM_IndicatorWidth, &option, box) +
                          style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, &option, box);
    fitCaption(box, box->text(), box->width() - indicator - 2);
}

} // namespace

frmMain::frmMain(QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint) {
    initResources();
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(tr("Settings"));
    setWindowIcon(QIcon(QStringLiteral(":/dmsettings/dialmere.png")));
    resize(Core::twipsRect(0, 0, 4680, 4005).size());
    QFont dialogFont = font();
    dialogFont.setPointSizeF(DialogPointSize);
    setFont(dialogFont);

    fraFormat = Core::placeWidget(new QGroupBox(tr("Format"), this), "fraFormat",
                                  Core::twipsRect(60, 15, 4575, 1185));
    lblTimeFormat = Core::placeWidget(new QLabel(tr("Time"), fraFormat), "lblTimeFormat",
                                      Core::twipsRect(330, 330, 600, 195));
    cboTimeFormat = formatBox(fraFormat, "cboTimeFormat", Core::twipsRect(2250, 270, 2220, 315),
                              {QStringLiteral("hh:mm:ss"), QStringLiteral("hh:mm:ss ampm"),
                               QStringLiteral("h:mm:ss"), QStringLiteral("h:mm:ss ampm")});
    lblDateFormat = Core::placeWidget(new QLabel(tr("Date"), fraFormat), "lblDateFormat",
                                      Core::twipsRect(345, 780, 1080, 195));
    cboDateFormat = formatBox(fraFormat, "cboDateFormat", Core::twipsRect(2250, 720, 2220, 315),
                              {QStringLiteral("yy/mm/dd"), QStringLiteral("yyyy/mm/dd"),
                               QStringLiteral("mmm d, yyyy"), QStringLiteral("mmm dd/yyyy")});

    chkDateToolTip = rightBox(this, "chkDateToolTip", tr("&Date ToolTip"),
                              Core::twipsRect(225, 1350, 2310, 210));
    chkDock =
        rightBox(this, "chkDock", tr("Doc&k to Edges"), Core::twipsRect(225, 1755, 2310, 255));
    lblDockDistance = Core::placeWidget(new QLabel(tr("Distance (pixels)"), this),
                                        "lblDockDistance", Core::twipsRect(2805, 1770, 1200, 210));
    txtDockDistance = Core::placeWidget(new QLineEdit(this), "txtDockDistance",
                                        Core::twipsRect(4035, 1740, 405, 285));
    chkOnTop =
        rightBox(this, "chkOnTop", tr("Always on &top"), Core::twipsRect(225, 2205, 2310, 210));
    chkQuickShow =
        rightBox(this, "chkQuickShow", tr("&QuickShow"), Core::twipsRect(240, 2655, 2295, 240));
    lblShowTime = Core::placeWidget(new QLabel(tr("Duration (sec)"), this), "lblShowTime",
                                    Core::twipsRect(2805, 2655, 1125, 225));
    txtShowTime = Core::placeWidget(new QLineEdit(this), "txtShowTime",
                                    Core::twipsRect(4020, 2610, 435, 285));
    // Not a stored setting: the desktop's own autostart entry.
    chkAutostart = rightBox(this, "chkAutostart", tr("&Start with the desktop"),
                            Core::twipsRect(225, 2970, 2310, 210));
    // For skin authors: the clock follows the skin's files as they are saved.
    chkWatchSkin = rightBox(this, "chkWatchSkin", tr("&Reload the skin when its files change"),
                            Core::twipsRect(225, 3300, 4395, 210));

    cmdOK = Core::placeWidget(new QPushButton(tr("&OK"), this), "cmdOK",
                              Core::twipsRect(1605, 3600, 960, 390));
    cmdCancel = Core::placeWidget(new QPushButton(tr("&Cancel"), this), "cmdCancel",
                                  Core::twipsRect(2640, 3600, 975, 390));
    cmdApply = Core::placeWidget(new QPushButton(tr("&Apply"), this), "cmdApply",
                                 Core::twipsRect(3690, 3600, 930, 375));
    cmdOK->setDefault(true);
    for (QLabel* label : {lblTimeFormat, lblDateFormat, lblDockDistance, lblShowTime})
        fitLabel(label);
    for (QCheckBox* box :
         {chkDateToolTip, chkDock, chkOnTop, chkQuickShow, chkAutostart, chkWatchSkin})
        fitCheckBox(box);

    // Kept as stored, but the clock cannot act on them there.
    if (Desktop::clockOnWaylandAlone(Desktop::platformEnvironment())) {
        const QString why = QStringLiteral(
            "Wayland does not let the clock place its window or keep it above others.");
        for (QWidget* w :
             std::initializer_list<QWidget*>{chkDock, lblDockDistance, txtDockDistance, chkOnTop}) {
            w->setEnabled(false);
            w->setToolTip(why);
        }
    }

    // Tab order follows the window from top to bottom.
    QWidget* order[] = {cboTimeFormat, cboDateFormat, chkDateToolTip, chkDock,      txtDockDistance,
                        chkOnTop,      chkQuickShow,  txtShowTime,    chkAutostart, chkWatchSkin,
                        cmdOK,         cmdCancel,     cmdApply};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    connect(cmdOK, &QPushButton::clicked, this, &frmMain::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmMain::cmdCancel_Click);
    connect(cmdApply, &QPushButton::clicked, this, &frmMain::cmdApply_Click);

    readSettings();
    chkAutostart->setChecked(Autostart::isEnabled());
}

void frmMain::readSettings() {
    cboTimeFormat->setEditText(Core::Store::get(K::TimeFormat));
    cboDateFormat->setEditText(Core::Store::get(K::DateFormat));
    chkDateToolTip->setChecked(Core::Store::getTick(K::DateToolTip));
    chkDock->setChecked(Core::Store::get(K::Dock));
    txtDockDistance->setText(Core::Store::getText(K::DockDistance));
    chkOnTop->setChecked(Core::Store::get(K::OnTop));
    chkQuickShow->setChecked(Core::Store::getTick(K::QuickShow));
    txtShowTime->setText(Core::Store::getText(K::ShowTime));
    chkWatchSkin->setChecked(Core::Store::getTick(K::WatchSkin));
}

bool frmMain::saveSettings() {
    const std::pair<const char*, QString> values[] = {
        {K::TimeFormat.name, cboTimeFormat->currentText()},
        {K::DateFormat.name, cboDateFormat->currentText()},
        {K::DateToolTip.name, Core::Conv::tickText(chkDateToolTip->isChecked())},
        {K::Dock.name, Core::Conv::tickText(chkDock->isChecked())},
        {K::DockDistance.name, txtDockDistance->text()},
        {K::OnTop.name, Core::Conv::tickText(chkOnTop->isChecked())},
        {K::QuickShow.name, Core::Conv::tickText(chkQuickShow->isChecked())},
        {K::ShowTime.name, txtShowTime->text()},
        {K::WatchSkin.name, Core::Conv::tickText(chkWatchSkin->isChecked())},
    };
    bool all = true;
    for (const auto& [key, text] : values)
        all = App::Seams::publisher().save(Section, QLatin1String(key), text) && all;
    return all;
}

// Saves, or tells the user why nothing can be relied on being saved. A
// refused save must not look like success: the dialog stays open with what
// was typed, so nothing is lost.
bool frmMain::store() {
    if (saveSettings())
        return true;
    App::Seams::messages().ask(this, QMessageBox::Warning, tr("Settings"),
                               tr("The settings could not be stored in\n%1\n\n"
                                  "Check that this file and its folder may be written.")
                                   .arg(Core::Store::filePath()),
                               QMessageBox::Ok);
    return false;
}

bool frmMain::applyAutostart() {
    const bool want = chkAutostart->isChecked();
    if (want == Autostart::isEnabled())
        return true; // an entry the user edited stays as it is
    if (Autostart::setEnabled(want, Autostart::clockProgram()))
        return true;
    const QString text = want ? tr("The clock could not be set to start with the desktop:\n"
                                   "%1\ncould not be written.")
                              : tr("The clock could not be kept from starting with the desktop:\n"
                                   "%1\ncould not be changed.");
    App::Seams::messages().ask(this, QMessageBox::Warning, tr("Settings"),
                               text.arg(Autostart::entryPath()), QMessageBox::Ok);
    chkAutostart->setChecked(Autostart::isEnabled()); // what holds now
    return false;
}

void frmMain::cmdOK_Click() {
    if (!store())
        return;
    const bool autostartDone = applyAutostart();
    // Waits (bounded) until the clock has reloaded, so closing cannot race the
    // clock's reading. No clock running: the values wait for its next start.
    App::Seams::publisher().sendKey(App::KeySignal::F5, true);
    if (autostartDone) // otherwise the user sees the box as it now stands
        close();
}

void frmMain::cmdCancel_Click() {
    close();
}

void frmMain::cmdApply_Click() {
    if (!store())
        return;
    applyAutostart();
    App::Seams::publisher().sendKey(App::KeySignal::F5, false);
}

} // namespace Dialmere::Settings
