// The clock window: a frameless, shaped window out of the taskbar, with the
// time caption lblClock on the skin's face. It owns the tray icon, the skin
// and the tick; every way of ending the program (Quit, F10, the close box, a
// skin load that gives up) goes through quitProgram().
#pragma once

#include "clock/docking.h"
#include "clock/imageholder.h"
#include "clock/skin.h"
#include "clock/ticklogic.h"
#include "core/drag.h"
#include "desktop/realtimetimer.h"

#include <QImage>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

namespace Dialmere::App {
class KeySignalReceiver;
}
namespace Dialmere::Desktop {
class WindowState;
}

namespace Dialmere::Clock {

class Caption;
class CSystrayIcon;
class Skin;
class frmMenu;

class frmMain : public QWidget, private TickHost, private SkinHost {
    Q_OBJECT
public:
    explicit frmMain(QWidget* parent = nullptr);
    ~frmMain() override;

    // Start-up: the tray icon, the settings (window moved to its stored
    // place), then the skin. False when the program must end at once (the
    // user gave up choosing a skin); everything is stored by then.
    bool start();

    // Reads the Settings section into the window; moves the window to its
    // stored place when `moveWindow` (start-up only). A place off every
    // screen is mended when the window is first shown, in its skin's size.
    void loadSettings(bool moveWindow);
    // The window's top-left corner on the screen, in logical pixels, as the
    // window system has it.
    QPoint screenPlace() const override;
    // Stores LeftStart, TopStart (twips) and OnTop, in one write and only
    // when one has changed. False when the store refused it.
    bool saveWindowSettings();

    // The menu's skin commands: "dm" starts DMSkinLoad, "px"/"ol" ask for a
    // skin file. Ignored while a skin load runs.
    void loadSkin(const QString& t);
    void aboutSkin();

    // The one key-down handler: real key presses and the modules' key signals
    // both end here, with the key's code (113 F2, 116 F5, 121 F10).
    void keyDown(int keyCode);

    // Ends the program as Quit does: the menu form stores the module list, the
    // window stores its place and on-top state, the tray icon goes. Safe to
    // call more than once and from inside a skin load. What could not be
    // stored is told without waiting for anyone (EndReport); after Quit from
    // the menu a box says it, and a second call ends at once.
    void quitProgram() override;
    bool isQuitting() const override { return m_quitting; }

    // The clock started a second time: shown again if Minimize hid it, and
    // brought to the front. Nothing while a skin load keeps it hidden.
    void bringToFront();
    // The desktop's tray came or went: the icon follows it, and a clock that
    // Minimize hid comes back when the tray, its way back, goes.
    void trayAvailabilityChanged(bool available);

    // Snaps the window to the edges of the screen it stands on, by the
    // stored docking distance.
    void dockToEdges();
    // Opens the popup menu at `pos` on the screen; returns when it closes.
    void openMenu(const QPoint& pos);
    // Inverts hideMode and puts up the face it asks for.
    void toggleHide();
    void moveByKeys(QPoint by);
    // The settings the tick and the window work by (loadSettings reads them).
    const ClockState& state() const { return m_state; }
    // Keeps the window above the others, or not, at once; stored when the
    // clock ends.
    void setOnTop(bool on);
    // Mouse activity over the tray icon: 513 left press, 515 left
    // double-click, 516 right press; other codes do nothing.
    void trayEvent(int code);
    const Core::Drag& dragState() const { return m_drag; }

    // One tick now, without arming the timer.
    void tick();
    // One tick now and the timer armed for the next: what the timer, a set
    // clock, a resume and a zone change call.
    void wake();

    // Receives the modules' key signals; main() starts it listening.
    App::KeySignalReceiver* keySignals() const { return m_keySignals; }
    // The hidden menu form, loaded on first use (which restores the module list).
    frmMenu* menu();
    Skin* skin();
    // Whether the window is translucent: a compositor blends it with the
    // desktop, so the faces keep their soft edges. A native window keeps the
    // alpha it was made with, so this is set before it exists: the
    // constructor asks compositorRunning().
    bool translucent() const { return m_translucent; }
    void setTranslucent(bool on);
    // Asks again whether a compositor runs and, when that has changed, makes
    // the window anew the other way. For a skin load, while the window is
    // hidden: a compositor started or stopped after the clock is taken at F2.
    void followCompositor();
    // What followCompositor() asks (compositorRunning() unless a test says).
    void setCompositorProbe(std::function<bool()> probe) { m_compositorProbe = std::move(probe); }
    // Wayland alone: the compositor places the window, so the clock neither
    // places, docks nor keeps itself on top, and it is dragged by the
    // compositor (QWindow::startSystemMove).
    bool onWayland() const { return m_wayland; }

    // The face on display (the window's background picture).
    const QImage& face() const { return m_face; }
    // Caption: whether it takes the size of its text.
    bool captionAutoSize() const { return m_captionAutoSize; }
    // Position and size in twips (logical pixels times the screen's factor).
    int leftTwips() const;
    int topTwips() const;
    // Moves to `left`, `top` and resizes to `width` x `height`, all in twips.
    void setGeometryTwips(int left, int top, int width, int height);
    const TickLogic& tickLogic() const { return m_tick; }
    // What the window asks of the window manager, and what it has of it.
    Desktop::WindowState* windowState() const { return m_windowState; }

    Caption* lblClock = nullptr;
    Desktop::RealtimeTimer* timTimer = nullptr;
    ImageHolder* imgShow = nullptr;
    ImageHolder* imgHide = nullptr;
    CSystrayIcon* SysIcon = nullptr;

signals:
    // Emitted once, when quitProgram() has stored everything.
    void programEnding();
    // The on-top state has changed (the menu's check mark follows it).
    void onTopChanged(bool on);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    // The caption's mouse events come here, to the same handlers.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // TickHost
    void setCaption(const QString& text) override;
    QString captionToolTip() const override;
    void setCaptionToolTip(const QString& text) override;
    void setHide(bool hide) override;
    void focusIfVisible() override;
    void minutePassed() override;
    QWidget* messageParent() override { return this; }

    // SkinHost
    void hideForLoad() override;
    void showAfterLoad() override;
    void applySkin(const Skins::SkinData& data, QPoint place) override;
    void showFace(bool hidden, QRgb key) override;
    void setHideMode(bool on) override { m_state.hideMode = on; }
    // Starts DMSkinLoad; says so when it cannot be started. Its process id
    // goes to `pid` when asked for.
    bool startSkinLoad(qint64* pid) override;

    void setFace(const QImage& face);
    void setCaptionAutoSize(bool on);
    // The caption's place, size, alignment, colours and font.
    void setCaptionStyle(const Skins::CaptionStyle& style);
    // Applies OnTop to the window without moving, resizing or hiding it.
    void applyOnTop();
    // The window's screen has another scale now: its faces and outline
    // drawn again for it (facescale.cpp).
    void followScale();
    double pictureScale() const override;

    // Arms the timer for the tick after the one at `now`.
    void scheduleTick(const QDateTime& now);
    // Paints what the tick changed at once, not from a posted event.
    void paintNow();
    // Whether the caption is on the screen now.
    bool captionOnScreen() const;
    // The caption came onto the screen while the tick slept: the time shows
    // at once and the tick runs every second again. Not a tick: it would
    // count as a second of a quick-show, and end one (ShowTime 1) inside the
    // face change that brought the caption back.
    void wakeTick();
    // The window's and the caption's mouse handlers.
    void buttonDown(QMouseEvent* event);
    void drag(QMouseEvent* event);
    void buttonUp();
    void doubleClick(QMouseEvent* event);
    // Moves the window onto the nearest screen when it is off all of them.
    void keepOnScreens();
    // Moves the window wholly onto the screen it stands on.
    void keepWholeOnScreen();

    App::KeySignalReceiver* m_keySignals = nullptr;
    Desktop::WindowState* m_windowState = nullptr;
    bool m_activateAfterLoad = false; // the next skin load ends with activation
    std::unique_ptr<frmMenu> m_menu;
    std::unique_ptr<Skin> m_skin;
    ClockState m_state;
    TickLogic m_tick;
    Core::Drag m_drag;
    QImage m_face;
    bool m_captionAutoSize = true;
    int m_captionAlignment = 0; // as the skin gave it, 0..2 or another number
    bool m_translucent = false;
    std::function<bool()> m_compositorProbe;
    bool m_wayland = false;
    bool m_quitting = false;
    bool m_quitFromMenu = false; // a person chose Quit: a box may say what was lost
    bool m_lingering = false;    // ended, but for the box that says so
    bool m_placeOnShow = false;  // the stored place awaits the skin's size
    bool m_faceHidden = false;   // the face on display is the hidden one
    QRgb m_faceKey = 0;
};

} // namespace Dialmere::Clock
