#include "desktop/windowstate.h"

#include "desktop/x11.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QWidget>

namespace Dialmere::Desktop {

// QT_LOGGING_RULES="dialmere.windowstate.debug=true" shows what the window
// heard and asked.
Q_LOGGING_CATEGORY(lcWindowState, "dialmere.windowstate", QtWarningMsg)

using Request = WindowStateMachine::Request;
using Requests = WindowStateMachine::Requests;
using Phase = WindowStateMachine::Phase;

Requests WindowStateMachine::mapNow() {
    m_phase = Phase::Mapping;
    m_aboveAsked = false;
    return {Request::WriteHints, Request::Map};
}

Requests WindowStateMachine::show() {
    m_wantShown = true;
    m_retaken = false;
    if (m_phase == Phase::Withdrawn)
        return mapNow();
    // Mapping: the manager is about to take it. Withdrawing: shown again
    // once the manager has let it go. Managed: shown already.
    return {};
}

Requests WindowStateMachine::hide() {
    m_wantShown = false;
    m_wantActive = false;
    if (m_phase != Phase::Managed)
        return {}; // Mapping: hidden once the manager has taken it
    m_phase = m_withManager ? Phase::Withdrawing : Phase::Withdrawn;
    return {Request::Unmap};
}

Requests WindowStateMachine::hiddenByOthers() {
    m_wantShown = false;
    m_wantActive = false;
    if (m_phase == Phase::Managed)
        m_phase = m_withManager ? Phase::Withdrawing : Phase::Withdrawn;
    return {};
}

void WindowStateMachine::nativeWindowReplaced() {
    m_phase = Phase::Withdrawn;
    m_mapped = m_wmHolds = m_aboveNow = m_aboveAsked = false;
}

Requests WindowStateMachine::setAbove(bool above) {
    m_wantAbove = above;
    if (m_phase != Phase::Managed || !m_withManager || above == m_aboveAsked)
        return {};
    m_aboveAsked = above;
    return {above ? Request::SendAbove : Request::SendNotAbove};
}

Requests WindowStateMachine::activate() {
    if (shownNow())
        return {Request::SendActivate};
    m_wantActive = true;
    return {};
}

Requests WindowStateMachine::followWishes() {
    Requests out;
    if (m_withManager && m_wantAbove != m_aboveAsked) {
        m_aboveAsked = m_wantAbove;
        out << (m_wantAbove ? Request::SendAbove : Request::SendNotAbove);
    }
    if (m_wantActive && m_mapped) {
        m_wantActive = false;
        out << Request::SendActivate;
    }
    return out;
}

Requests WindowStateMachine::taken() {
    m_phase = Phase::Managed;
    if (!m_wantShown) {
        // Hidden while its map was on the way: now the manager can let it go.
        m_phase = m_withManager ? Phase::Withdrawing : Phase::Withdrawn;
        return {Request::Unmap};
    }
    return followWishes();
}

Requests WindowStateMachine::mapNotify() {
    m_mapped = true;
    switch (m_phase) {
    case Phase::Mapping:
        if (m_wmHolds || !m_withManager)
            return taken();
        return {};
    case Phase::Managed:
        return followWishes(); // back from an iconified state
    case Phase::Withdrawn:
        if (!m_withManager) { // shown by a call of its own
            m_wantShown = true;
            m_phase = Phase::Managed;
            return followWishes();
        }
        return {};
    case Phase::Withdrawing:
        return {};
    }
    return {};
}

Requests WindowStateMachine::unmapNotify() {
    m_mapped = false;
    // With a manager, WM_STATE tells whether it let the window go or only
    // iconified it.
    return {};
}

Requests WindowStateMachine::wmStateChanged(WmState state) {
    m_wmHolds = state == WmState::Normal || state == WmState::Iconic;
    if (!m_withManager)
        return {};
    switch (m_phase) {
    case Phase::Mapping:
        if (m_wmHolds && (m_mapped || state == WmState::Iconic))
            return taken();
        return {};
    case Phase::Withdrawing:
        if (m_wmHolds)
            return {};
        m_phase = Phase::Withdrawn;
        m_aboveNow = false;
        return m_wantShown ? mapNow() : Requests{};
    case Phase::Managed:
        if (m_wmHolds)
            return {};
        // The manager let go of a window we never hid. Shown again once (a
        // manager that keeps refusing it is not fought).
        m_phase = Phase::Withdrawn;
        m_aboveNow = false;
        if (!m_wantShown || m_retaken)
            return {};
        m_retaken = true;
        return Requests{Request::Unmap} + mapNow();
    case Phase::Withdrawn:
        if (m_wmHolds && m_mapped) { // shown by a call of its own
            m_wantShown = true;
            return taken();
        }
        return {};
    }
    return {};
}

Requests WindowStateMachine::aboveChanged(bool above) {
    m_aboveNow = above;
    return {};
}

// ---------------------------------------------------------------------------

WindowState::WindowState(QWidget* window, bool skipTaskbar)
    : QObject(window), m_window(window), m_skipTaskbar(skipTaskbar) {
#ifdef DIALMERE_HAVE_XCB
    m_x11 = X11::connection() != nullptr;
    m_machine = WindowStateMachine(m_x11 && X11::windowManagerRunning());
    if (m_x11)
        QCoreApplication::instance()->installNativeEventFilter(this);
#endif
}

WindowState::~WindowState() {
    if (m_x11 && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

WindowState* WindowState::of(QWidget* window) {
    if (auto* own = window->findChild<WindowState*>(QString(), Qt::FindDirectChildrenOnly))
        return own;
    return new WindowState(window);
}

quint32 WindowState::windowId() const {
    if (!m_window || !m_window->testAttribute(Qt::WA_WState_Created))
        return 0;
    return quint32(m_window->winId());
}

void WindowState::noteNativeWindow() {
    // A window made anew (Qt drops the native window for a new visual) is
    // the manager's no more: it starts withdrawn.
    const quint32 id = windowId();
    if (id != m_id) {
        m_id = id;
        m_machine.nativeWindowReplaced();
    }
}

void WindowState::show() {
    qCDebug(lcWindowState) << m_window << "show, on X11" << m_x11;
    if (!m_window)
        return;
    if (!m_x11) {
        m_window->show();
        return;
    }
    noteNativeWindow();
    perform(m_machine.show());
}

void WindowState::hide() {
    if (!m_window)
        return;
    if (!m_x11) {
        m_window->hide();
        return;
    }
    noteNativeWindow();
    perform(m_machine.hide());
}

void WindowState::setAbove(bool above) {
    if (m_x11)
        perform(m_machine.setAbove(above));
}

void WindowState::activate() {
    if (!m_window)
        return;
    if (!m_x11) {
        m_window->raise();
        m_window->activateWindow();
        return;
    }
    perform(m_machine.activate());
}

bool WindowState::shownNow() const {
    if (!m_x11)
        return m_window && m_window->isVisible();
    return m_machine.shownNow();
}

void WindowState::perform(const WindowStateMachine::Requests& requests) {
    if (!requests.isEmpty())
        qCDebug(lcWindowState) << m_window << "asks" << [&] {
            QList<int> codes;
            for (const Request r : requests)
                codes << int(r);
            return codes;
        }() << "phase" << int(m_machine.phase());
    for (const Request r : requests) {
        if (!m_window)
            return;
        switch (r) {
        case Request::WriteHints:
            writeHints();
            break;
        case Request::Map:
            m_window->show();
            m_id = windowId();
            break;
        case Request::Unmap:
            m_window->hide();
            break;
        case Request::SendAbove:
        case Request::SendNotAbove:
            sendState(r == Request::SendAbove, "_NET_WM_STATE_ABOVE");
            break;
        case Request::SendActivate:
            // Qt's own request: the application as the source, with the
            // time of our last event.
            m_window->raise();
            m_window->activateWindow();
            break;
        }
    }
    if (m_machine.shownNow() != m_lastShown) {
        m_lastShown = m_machine.shownNow();
        emit shownChanged(m_lastShown);
    }
}

void WindowState::writeHints() {
#ifdef DIALMERE_HAVE_XCB
    xcb_connection_t* c = X11::connection();
    if (!c || !m_window)
        return;
    const xcb_window_t id = xcb_window_t(m_window->winId()); // made now if need be
    m_id = id;
    const xcb_atom_t state = X11::atom("_NET_WM_STATE");
    const xcb_atom_t above = X11::atom("_NET_WM_STATE_ABOVE");
    QList<uint32_t> atoms = X11::property32(id, state, XCB_ATOM_ATOM);
    // "Above" goes as a request once the manager has the window; a state
    // left from an earlier showing must not come back with it.
    atoms.removeAll(above);
    if (m_skipTaskbar) {
        for (const char* name : {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"}) {
            const xcb_atom_t a = X11::atom(name);
            if (a != XCB_ATOM_NONE && !atoms.contains(a))
                atoms.append(a);
        }
    }
    // Qt's own connection: ordered before Qt maps the window, and Qt merges
    // its own states into the property when it maps it.
    if (atoms.isEmpty())
        xcb_delete_property(c, id, state);
    else
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, state, XCB_ATOM_ATOM, 32,
                            uint32_t(atoms.size()), atoms.constData());
    xcb_flush(c);
#endif
}

void WindowState::sendState(bool add, const char* name) {
#ifdef DIALMERE_HAVE_XCB
    if (const quint32 id = windowId())
        // Remove (0) or add (1) the state; source 1, an ordinary application.
        X11::sendToManager(id, X11::atom("_NET_WM_STATE"),
                           {add ? 1u : 0u, X11::atom(name), 0u, 1u, 0u});
#else
    Q_UNUSED(add);
    Q_UNUSED(name);
#endif
}

bool WindowState::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
#ifdef DIALMERE_HAVE_XCB
    if (eventType != "xcb_generic_event_t" || !m_window)
        return false;
    const quint32 id = windowId();
    if (!id)
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    WindowStateMachine::Requests out;
    const auto qtHidIt = [&] {
        // Hidden by a call of its own (a dialog's close box, Qt itself) while
        // the manager had it shown; not a hide of ours whose show waits, nor
        // one whose map is on its way.
        if (!m_window->isVisible() && m_machine.wantShown() && m_machine.phase() == Phase::Managed)
            m_machine.hiddenByOthers();
    };
    switch (event->response_type & 0x7F) {
    case XCB_MAP_NOTIFY: {
        const auto* e = reinterpret_cast<const xcb_map_notify_event_t*>(event);
        if (e->window != id || e->event != id)
            return false;
        out = m_machine.mapNotify();
        break;
    }
    case XCB_UNMAP_NOTIFY: {
        const auto* e = reinterpret_cast<const xcb_unmap_notify_event_t*>(event);
        if (e->window != id || e->event != id)
            return false;
        qtHidIt();
        out = m_machine.unmapNotify();
        break;
    }
    case XCB_PROPERTY_NOTIFY: {
        const auto* e = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        if (e->window != id)
            return false;
        if (e->atom == X11::atom("WM_STATE")) {
            using S = WindowStateMachine::WmState;
            S state = S::None;
            const xcb_atom_t wmState = X11::atom("WM_STATE");
            if (e->state == XCB_PROPERTY_NEW_VALUE) {
                const QList<uint32_t> v = X11::property32(id, wmState, wmState);
                if (!v.isEmpty())
                    state = v[0] == 1 ? S::Normal : v[0] == 3 ? S::Iconic : S::Withdrawn;
            }
            qtHidIt();
            out = m_machine.wmStateChanged(state);
        } else if (e->atom == X11::atom("_NET_WM_STATE")) {
            const QList<uint32_t> v =
                e->state == XCB_PROPERTY_NEW_VALUE
                    ? X11::property32(id, X11::atom("_NET_WM_STATE"), XCB_ATOM_ATOM)
                    : QList<uint32_t>();
            out = m_machine.aboveChanged(v.contains(X11::atom("_NET_WM_STATE_ABOVE")));
        } else {
            return false;
        }
        break;
    }
    case XCB_CONFIGURE_NOTIFY: {
        const auto* e = reinterpret_cast<const xcb_configure_notify_event_t*>(event);
        // While the manager lets the window go it answers a move asked
        // meanwhile with the place it had for the window (ICCCM's answer to
        // a move it does not make): Qt must not take that for the place the
        // program has put the window since.
        return e->window == id && m_machine.phase() == Phase::Withdrawing;
    }
    default:
        return false;
    }
    qCDebug(lcWindowState) << m_window << "heard" << (event->response_type & 0x7F) << "phase"
                           << int(m_machine.phase()) << "wants shown" << m_machine.wantShown();
    // Qt goes on with the event first; the requests follow at once after it.
    if (!out.isEmpty() || m_machine.shownNow() != m_lastShown) {
        QMetaObject::invokeMethod(
            this, [this, out] { perform(out); }, Qt::QueuedConnection);
    }
#else
    Q_UNUSED(eventType);
    Q_UNUSED(message);
#endif
    return false;
}

} // namespace Dialmere::Desktop
