// The hidden menu form: owns the popup menu and the user's module list. It is
// never shown. Loading it restores the module list; unloading stores it. The
// commands that concern the clock window are signals the window connects.
#pragma once

#include "clock/modulelist.h"

#include <QList>
#include <QPoint>
#include <QWidget>

class QAction;
class QMenu;

namespace Dialmere::Clock {

class frmMenu : public QWidget {
    Q_OBJECT
public:
    // Loads the form: builds the menu and restores the module list. Message
    // boxes and dialogs stand over `window`; "Always on top" is offered only
    // where the window system can keep a window on top.
    frmMenu(QWidget* window, bool onTopAvailable);
    ~frmMenu() override;

    // Stores the module list (the form's unload). Once only; says nothing
    // itself (the clock's end tells what was lost). False when the store
    // refused the list.
    bool unload();

    // Shows mnuPopup at `pos` and returns when it closes. "Minimize" is
    // offered only while the tray icon is there to bring the clock back
    // (`trayShown`); `clockShown` tells whether the clock is on screen now.
    void popup(const QPoint& pos, bool clockShown, bool trayShown);
    // The check mark of "Always on top".
    void setOnTopChecked(bool on);

    // The menu tree, in display order.
    QMenu* mnuPopup = nullptr;
    QAction* mnuAlarm = nullptr;
    QAction* mnuSettings = nullptr;
    QAction* mnuSetTime = nullptr;
    QAction* mnuOnTop = nullptr;
    QAction* mnuBar2 = nullptr;
    QMenu* mnuModuleList = nullptr;
    QAction* mnuModuleLoad = nullptr;
    QAction* mnuModuleUnload = nullptr;
    QAction* mnuBar3 = nullptr;
    QList<QAction*> mnuModule; // element i starts entry i of the module list
    QMenu* mnuSkin = nullptr;
    QAction* mnuSkinLoad = nullptr;
    QAction* mnuSkinAbout = nullptr;
    QMenu* mnuImport = nullptr;
    QAction* mnuImportPX = nullptr;
    QAction* mnuImportOLVO = nullptr;
    QAction* mnuBar1 = nullptr;
    QAction* mnuAbout = nullptr;
    QAction* mnuMin = nullptr;
    QAction* mnuQuit = nullptr;

    ModuleList& modules() { return m_modules; }

    // The commands, as the items run them.
    void mnuOnTop_Click();
    void mnuMin_Click();
    void mnuModuleLoad_Click();
    void mnuModuleUnload_Click();
    void mnuModule_Click(int index);

    // Brings the mnuModule items in step with the module list.
    void syncModules();

signals:
    void onTopToggled(bool on);
    // "dm", "px" or "ol" (Keys::Skin).
    void skinRequested(const QString& type);
    void skinInfoRequested();
    // Minimize (false) and Restore (true).
    void shownRequested(bool shown);
    void quitRequested();

private:
    QAction* item(QMenu* menu, const char* name, const QString& caption);
    QAction* separator(QMenu* menu, const char* name);
    QMenu* submenu(QMenu* menu, const char* name, const QString& caption);
    void startCompanion(const QString& program);

    QWidget* m_window;
    ModuleList m_modules;
    bool m_unloaded = false;
};

} // namespace Dialmere::Clock
