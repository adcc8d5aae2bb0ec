// DMSettings: the window that edits the clock's display and behaviour
// settings. OK and Apply store all eight keys and tell a running clock to
// reload them (F5); Cancel and the close box store nothing. Beside them, the
// desktop's autostart entry for the clock follows "Start with the desktop"
// on OK and Apply.
#pragma once

#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace Dialmere::Settings {

class frmMain : public QDialog {
    Q_OBJECT
public:
    explicit frmMain(QWidget* parent = nullptr);

    // Fills the controls from the store.
    void readSettings();
    // Writes all eight keys through Seams::publisher(), changed or not. False
    // when the store refused one of them (the others are still written).
    bool saveSettings();

    QGroupBox* fraFormat;
    QLabel* lblTimeFormat;
    QComboBox* cboTimeFormat;
    QLabel* lblDateFormat;
    QComboBox* cboDateFormat;
    QCheckBox* chkDateToolTip;
    QCheckBox* chkDock;
    QLabel* lblDockDistance;
    QLineEdit* txtDockDistance;
    QCheckBox* chkOnTop;
    QCheckBox* chkQuickShow;
    QLabel* lblShowTime;
    QLineEdit* txtShowTime;
    QCheckBox* chkAutostart;
    QCheckBox* chkWatchSkin;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;
    QPushButton* cmdApply;

private:
    void cmdOK_Click();
    void cmdCancel_Click();
    void cmdApply_Click();
    bool store();
    // Writes or removes the autostart entry when the box asks for a change;
    // false (the user told) when that failed.
    bool applyAutostart();
};

} // namespace Dialmere::Settings
