/*
 * Builds the hidden form's popup menu and wires its items: window commands leave as signals, while
 * companion programs and modules start directly. The module list is restored in the constructor
 * and stored once by unload(). The mnuModule actions mirror that list: syncModules() resizes them
 * to its length and reconnects each to its own index. It runs after construction, after Load adds
 * a module, and on each listChanged from the Modules window. The text of the Minimize item is the
 * only record that Minimize hid the clock.
 */
#include "clock/frmmenu.h"

#include "app/seams.h"
#include "clock/filecommondialog.h"
#include "clock/frmmodule.h"
#include "clock/menucommands.h"
#include "core/keys.h"

#include <QCoreApplication>
#include <QMenu>

namespace Dialmere::Clock {

namespace {
// Translated where used: the translation is installed after these are made.
const char* const kMinimize = QT_TRANSLATE_NOOP("Dialmere::Clock::frmMenu", "Minimize");
const char* const kRestore = QT_TRANSLATE_NOOP("Dialmere::Clock::frmMenu", "Restore");
} // namespace

// Appends an action with `caption` to `menu`, named like the member it fills.
QAction* frmMenu::item(QMenu* menu, const char* name, const QString& caption) {
    QAction* action = menu->addAction(caption);
    action->setObjectName(QLatin1String(name));
    return action;
}

QAction* frmMenu::separator(QMenu* menu, const char* name) {
    QAction* action = menu->addSeparator();
    action->setObjectName(QLatin1String(name));
    return action;
}

// The submenu's own object and the action standing for it in `menu` both carry the name; `menu`
// parents the submenu, so they are deleted together.
QMenu* frmMenu::submenu(QMenu* menu, const char* name, const QString& caption) {
    QMenu* sub = new QMenu(caption, menu);
    sub->setObjectName(QLatin1String(name));
    sub->menuAction()->setObjectName(QLatin1String(name));
    menu->addMenu(sub);
    return sub;
}

// The form has no parent and is never shown; `window` serves only as the parent of the boxes and
// dialogs the commands open.
frmMenu::frmMenu(QWidget* window, bool onTopAvailable) : QWidget(nullptr), m_window(window) {
    setObjectName(QStringLiteral("frmMenu"));
    setWindowTitle(QStringLiteral("Dialmere menu")); // never shown; not the clock's caption

    mnuPopup = new QMenu(QStringLiteral("popup"), this);
    mnuPopup->setObjectName(QStringLiteral("mnuPopup"));

    mnuAlarm = item(mnuPopup, "mnuAlarm", tr("Alarm..."));
    mnuSettings = item(mnuPopup, "mnuSettings", tr("Settings..."));
    mnuSetTime = item(mnuPopup, "mnuSetTime", tr("Set Time..."));
    mnuOnTop = item(mnuPopup, "mnuOnTop", tr("Always on top"));
    mnuOnTop->setCheckable(true);
    if (!onTopAvailable) {
        mnuOnTop->setEnabled(false);
        mnuOnTop->setToolTip(
            QStringLiteral("Wayland does not let a program keep its window above others."));
        mnuPopup->setToolTipsVisible(true);
    }
    mnuBar2 = separator(mnuPopup, "mnuBar2");

    mnuModuleList = submenu(mnuPopup, "mnuModuleList", tr("Modules"));
    mnuModuleLoad = item(mnuModuleList, "mnuModuleLoad", tr("Load..."));
    mnuModuleUnload = item(mnuModuleList, "mnuModuleUnload", tr("Unload..."));
    mnuBar3 = separator(mnuModuleList, "mnuBar3");
    // Element 0 is there from the start, hidden and without a caption.
    mnuModule << item(mnuModuleList, "mnuModule", QString());

    mnuSkin = submenu(mnuPopup, "mnuSkin", tr("Skin"));
    mnuSkinLoad = item(mnuSkin, "mnuSkinLoad", tr("Load..."));
    mnuSkinAbout = item(mnuSkin, "mnuSkinAbout", tr("About..."));
    mnuImport = submenu(mnuPopup, "mnuImport", tr("Import"));
    mnuImportPX = item(mnuImport, "mnuImportPX", tr("Pendrix Skin..."));
    mnuImportOLVO = item(mnuImport, "mnuImportOLVO", tr("Olvo Skin..."));
    mnuBar1 = separator(mnuPopup, "mnuBar1");
    mnuAbout = item(mnuPopup, "mnuAbout", tr("About..."));
    mnuMin = item(mnuPopup, "mnuMin", tr(kMinimize));
    mnuQuit = item(mnuPopup, "mnuQuit", tr("Quit"));

    connect(mnuAlarm, &QAction::triggered, this, [this] { startCompanion("DMAlarm"); });
    connect(mnuSettings, &QAction::triggered, this, [this] { startCompanion("DMSettings"); });
    connect(mnuSetTime, &QAction::triggered, this,
            [this] { MenuCommands::openDateTimeSettings(m_window); });
    connect(mnuOnTop, &QAction::triggered, this, [this] { mnuOnTop_Click(); });
    connect(mnuModuleLoad, &QAction::triggered, this, [this] { mnuModuleLoad_Click(); });
    connect(mnuModuleUnload, &QAction::triggered, this, [this] { mnuModuleUnload_Click(); });
    // Each call makes a new slot that emits skinRequested with its type, so the three skin items
    // share one body.
    auto requestSkin = [this](const char* type) {
        return [this, type] { emit skinRequested(QLatin1String(type)); };
    };
    connect(mnuSkinLoad, &QAction::triggered, this, requestSkin(Core::Keys::Skin::TypeOwn));
    connect(mnuSkinAbout, &QAction::triggered, this, &frmMenu::skinInfoRequested);
    connect(mnuImportPX, &QAction::triggered, this, requestSkin(Core::Keys::Skin::TypePendrix));
    connect(mnuImportOLVO, &QAction::triggered, this, requestSkin(Core::Keys::Skin::TypeOlvo));
    connect(mnuAbout, &QAction::triggered, this, [this] { startCompanion("DMAbout"); });
    connect(mnuMin, &QAction::triggered, this, [this] { mnuMin_Click(); });
    connect(mnuQuit, &QAction::triggered, this, &frmMenu::quitRequested);

    // syncModules then makes mnuModule exactly as long as the restored elements, replacing or
    // keeping element 0.
    m_modules.restore();
    syncModules();
}

frmMenu::~frmMenu() = default;

// After the first call, later calls return true without storing again.
bool frmMenu::unload() {
    if (m_unloaded)
        return true;
    m_unloaded = true;
    // Never a modal box here: the end of the program (a logout) must not
    // wait for a person.
    return m_modules.store();
}

void frmMenu::popup(const QPoint& pos, bool clockShown, bool trayShown) {
    // "Restore" is the only record that Minimize hid the clock; a skin load
    // (F2) shows it again, and then the item must offer Minimize again.
    if (mnuMin->text() == tr(kRestore) && clockShown)
        mnuMin->setText(tr(kMinimize));
    // Without a tray icon nothing would bring a hidden clock back.
    mnuMin->setEnabled(trayShown || mnuMin->text() == tr(kRestore));
    // exec() runs its own event loop; a chosen item's triggered slot runs before it returns.
    mnuPopup->exec(pos);
}

void frmMenu::setOnTopChecked(bool on) {
    mnuOnTop->setChecked(on);
}

// The program runs from the path modulePath gives for its name; a box about it stands over
// m_window.
void frmMenu::startCompanion(const QString& program) {
    MenuCommands::startProgram(m_window, MenuCommands::modulePath(program), program);
}

void frmMenu::mnuOnTop_Click() {
    // QAction has flipped its check mark already.
    emit onTopToggled(mnuOnTop->isChecked());
}

// The text picks the direction. "Minimize" asks for the clock hidden and turns the item into
// "Restore"; "Restore" asks for it shown and turns it back. Comparing against tr() of the same
// source text keeps this working under a translation.
void frmMenu::mnuMin_Click() {
    if (mnuMin->text() == tr(kMinimize)) {
        emit shownRequested(false);
        mnuMin->setText(tr(kRestore));
    } else {
        emit shownRequested(true);
        mnuMin->setText(tr(kMinimize));
    }
}

void frmMenu::mnuModuleLoad_Click() {
    FileCommonDialog dialog;
    dialog.setInitialDirectory(MenuCommands::moduleFolder());
    dialog.setFilter(tr("Modules|*"));
    dialog.setExecutablesOnly(true);
    // One character is cut from the result; an empty remainder means the dialog was cancelled.
    QString result = dialog.GetFileOpenName(false);
    result.chop(1);
    if (result.isEmpty())
        return; // cancelled
    // The path is the text before the first NUL character; with no NUL, indexOf gives -1 and
    // left(-1) keeps the whole string.
    const QString path = result.left(result.indexOf(QChar(0)));
    if (path.isEmpty())
        return;
    m_modules.add(path);
    syncModules();
}

void frmMenu::mnuModuleUnload_Click() {
    // The window edits m_modules directly, and listChanged brings the menu in step after each
    // removal; exec() returns when the window closes.
    frmModule form(m_modules, m_window);
    connect(&form, &frmModule::listChanged, this, &frmMenu::syncModules);
    form.exec();
}

// Indices outside the module list do nothing.
void frmMenu::mnuModule_Click(int index) {
    if (index < 0 || index >= m_modules.count())
        return;
    const ModuleEntry& entry = m_modules.entry(index);
    MenuCommands::startProgram(m_window, entry.path, entry.caption);
}

// Surplus actions are deleted from the end and missing ones appended, so action i always stands
// for element i; for example, three actions and one element leave one action.
void frmMenu::syncModules() {
    const QList<ModuleEntry>& elements = m_modules.elements();
    while (mnuModule.size() > elements.size())
        delete mnuModule.takeLast();
    while (mnuModule.size() < elements.size()) {
        QAction* action = item(mnuModuleList, "mnuModule", QString());
        mnuModule << action;
    }
    const bool holding = m_modules.holdsEntries();
    for (int i = 0; i < mnuModule.size(); ++i) {
        QAction* action = mnuModule[i];
        action->setText(elements[i].caption);
        action->setData(elements[i].path);
        // While the list holds no entries, its items, Unload and the separator are hidden, leaving
        // Load as the submenu's only visible item.
        action->setVisible(holding);
        // One connection per item, to its own index.
        action->disconnect(this);
        connect(action, &QAction::triggered, this, [this, i] { mnuModule_Click(i); });
    }
    mnuModuleUnload->setVisible(holding);
    mnuBar3->setVisible(holding);
}

} // namespace Dialmere::Clock
