// What a top-level window of ours asks of the window manager, in one place:
// shown or not, above the others or not, kept off the taskbar and the pager,
// made the active window. The manager decides when each request can be
// taken, and says so with X events; the window asks only what the manager can
// take at that moment:
// - hints go into the window's _NET_WM_STATE property before it is mapped,
//   and only once the manager has let go of it (a manager that lets a window
//   go clears the property, and reads it when it takes the window again);
// - "above" and activation go as client messages once the manager has taken
//   the shown window (icewm ignores a later "not above" for a window that
//   came mapped with the state in its property);
// - a window is hidden only once the manager has taken it, and shown again
//   only once the manager has let it go: hidden while its map is still on the
//   way, the manager would take it and then drop it, leaving a window that Qt
//   thinks shown and nobody sees;
// - while the manager lets a window go, the place it reports for it is its
//   own last one: Qt does not hear it, so the window maps again where the
//   program put it meanwhile.
// WindowStateMachine is that logic alone (events in, requests out);
// WindowState puts it on a real widget, driven by the X events of its window.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QList>
#include <QObject>
#include <QPointer>

class QWidget;

namespace Dialmere::Desktop {

class WindowStateMachine {
public:
    enum class Phase {
        Withdrawn,   // not mapped, not the manager's
        Mapping,     // mapped by us, not yet taken by the manager
        Managed,     // taken by the manager (shown, or iconified by it)
        Withdrawing, // unmapped by us, not yet let go by the manager
    };
    // What the window must do now, in this order.
    enum class Request {
        WriteHints, // the hints into the property (the window is unmapped)
        Map,        // show the window (Qt's show())
        Unmap,      // hide the window (Qt's hide())
        SendAbove,  // ask the manager for "above"
        SendNotAbove,
        SendActivate, // ask the manager to make the window active
    };
    using Requests = QList<Request>;
    // WM_STATE as the manager sets it; None when the property is gone.
    enum class WmState { None, Withdrawn, Normal, Iconic };

    // `withManager`: a window manager runs (without one a map is taken at
    // once and nothing waits for a manager).
    explicit WindowStateMachine(bool withManager = true) : m_withManager(withManager) {}

    // What the program wants.
    Requests show();
    Requests hide();
    Requests setAbove(bool above);
    Requests activate();
    // Qt hid the window by a call of its own (a dialog's close box).
    Requests hiddenByOthers();
    // The native window was made anew: a new one is nobody's yet.
    void nativeWindowReplaced();

    // What the X server tells of the window.
    Requests mapNotify();
    Requests unmapNotify();
    Requests wmStateChanged(WmState state);
    // _NET_WM_STATE as it is now: whether it holds "above".
    Requests aboveChanged(bool above);

    Phase phase() const { return m_phase; }
    // Whether the window is on the screen now (mapped and the manager's).
    bool shownNow() const { return m_phase == Phase::Managed && m_mapped; }
    // Whether the program wants it shown (Qt's show() may still wait).
    bool wantShown() const { return m_wantShown; }
    bool wantAbove() const { return m_wantAbove; }
    // Whether the manager keeps the window above, as its state says.
    bool aboveNow() const { return m_aboveNow; }

private:
    Requests mapNow();
    Requests taken();
    Requests followWishes();

    bool m_withManager;
    Phase m_phase = Phase::Withdrawn;
    bool m_mapped = false;    // MapNotify seen, no UnmapNotify since
    bool m_wmHolds = false;   // WM_STATE Normal or Iconic
    bool m_wantShown = false; // show() more recent than hide()
    bool m_wantAbove = false;
    bool m_wantActive = false; // an activation waits for the manager
    bool m_aboveNow = false;   // "above" in _NET_WM_STATE now
    bool m_aboveAsked = false; // the last above request sent, while managed
    bool m_retaken = false;    // a window the manager dropped was shown again
};

// The machine on a real top-level widget. Off X11 (Wayland, offscreen) it
// is Qt's show(), hide() and activateWindow() alone.
class WindowState : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    // `skipTaskbar`: the window stays out of the taskbar and the pager.
    explicit WindowState(QWidget* window, bool skipTaskbar = false);
    ~WindowState() override;
    // The window's own, made on first use (a child object of the window).
    static WindowState* of(QWidget* window);

    // From the next showing on.
    void setSkipTaskbar(bool skip) { m_skipTaskbar = skip; }

    void show();
    void hide();
    void setVisible(bool shown) { shown ? show() : hide(); }
    void setAbove(bool above);
    // Makes the window the active one, once it is shown.
    void activate();

    // Whether the window is on the screen now, as the X server says.
    bool shownNow() const;
    bool wantShown() const { return m_machine.wantShown(); }
    const WindowStateMachine& machine() const { return m_machine; }
    // Whether the machine runs on X events (X11 with a window manager).
    bool onX11() const { return m_x11; }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

signals:
    // The window came onto the screen or left it.
    void shownChanged(bool shown);

private:
    void perform(const WindowStateMachine::Requests& requests);
    void writeHints();
    void sendState(bool add, const char* state);
    quint32 windowId() const;
    void noteNativeWindow();

    QPointer<QWidget> m_window;
    bool m_skipTaskbar;
    bool m_x11 = false;
    WindowStateMachine m_machine;
    bool m_lastShown = false;
    quint32 m_id = 0; // the native window the machine is about
};

} // namespace Dialmere::Desktop
