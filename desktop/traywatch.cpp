#include "desktop/traywatch.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTimer>

#ifdef DIALMERE_HAVE_XCB
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

namespace Dialmere::Desktop {

namespace {

xcb_connection_t* connection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t atom(xcb_connection_t* c, const QByteArray& name) {
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(c, 0, uint16_t(name.size()), name.constData());
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, cookie, nullptr);
    const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return a;
}

// The screen the display names (":0.1" is screen 1), as the tray's selection
// is per screen.
int screenNumber() {
    const QByteArray display = qgetenv("DISPLAY");
    const int colon = display.lastIndexOf(':');
    const int dot = display.indexOf('.', colon + 1);
    return colon >= 0 && dot > colon ? display.mid(dot + 1).toInt() : 0;
}

xcb_window_t rootWindow(xcb_connection_t* c, int number) {
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; it.rem; xcb_screen_next(&it), ++i) {
        if (i == number)
            return it.data->root;
    }
    return XCB_WINDOW_NONE;
}

// Adds `mask` to what this client hears of `window`, keeping what Qt asked for.
void addEventMask(xcb_connection_t* c, xcb_window_t window, uint32_t mask) {
    xcb_get_window_attributes_reply_t* attrs =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr);
    if (!attrs)
        return; // the window is gone already
    const uint32_t have = attrs->your_event_mask;
    std::free(attrs);
    if ((have & mask) == mask)
        return;
    const uint32_t value = have | mask;
    xcb_change_window_attributes(c, window, XCB_CW_EVENT_MASK, &value);
}

} // namespace
#endif

TrayWatch::TrayWatch(std::function<bool()> available, QObject* parent)
    : QObject(parent), m_available(std::move(available)) {
    if (watchX11())
        return;
    m_last = m_available ? m_available() : false;
    m_timer = new QTimer(this);
    m_timer->setInterval(LookIntervalMs);
    connect(m_timer, &QTimer::timeout, this, &TrayWatch::look);
    m_timer->start();
}

TrayWatch::~TrayWatch() {
    if (m_filtering && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool TrayWatch::watchX11() {
#ifdef DIALMERE_HAVE_XCB
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return false;
    xcb_connection_t* c = connection();
    if (!c)
        return false;
    const int screen = screenNumber();
    const xcb_window_t root = rootWindow(c, screen);
    m_managerAtom = atom(c, "MANAGER");
    m_selectionAtom = atom(c, "_NET_SYSTEM_TRAY_S" + QByteArray::number(screen));
    if (root == XCB_WINDOW_NONE || !m_managerAtom || !m_selectionAtom)
        return false;
    // The MANAGER message goes to the root window's structure listeners.
    addEventMask(c, root, XCB_EVENT_MASK_STRUCTURE_NOTIFY);
    QCoreApplication::instance()->installNativeEventFilter(this);
    m_filtering = true;
    followOwner();
    return true;
#else
    return false;
#endif
}

// Listens for the end of the current tray's selection window.
void TrayWatch::followOwner() {
#ifdef DIALMERE_HAVE_XCB
    xcb_connection_t* c = connection();
    if (!c)
        return;
    xcb_get_selection_owner_reply_t* reply =
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, m_selectionAtom), nullptr);
    m_owner = reply ? reply->owner : 0;
    std::free(reply);
    if (m_owner)
        addEventMask(c, m_owner, XCB_EVENT_MASK_STRUCTURE_NOTIFY);
    xcb_flush(c);
#endif
}

bool TrayWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
#ifdef DIALMERE_HAVE_XCB
    if (eventType != "xcb_generic_event_t" || !message)
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    bool news = false;
    switch (event->response_type & 0x7f) {
    case XCB_CLIENT_MESSAGE: {
        const auto* cm = static_cast<const xcb_client_message_event_t*>(message);
        news =
            cm->type == m_managerAtom && cm->format == 32 && cm->data.data32[1] == m_selectionAtom;
        break;
    }
    case XCB_DESTROY_NOTIFY:
        news =
            m_owner && static_cast<const xcb_destroy_notify_event_t*>(message)->window == m_owner;
        break;
    default:
        break;
    }
    if (news) {
        // After Qt has seen the same event: its idea of the tray is what the
        // backend asks.
        QTimer::singleShot(0, this, [this] {
            followOwner();
            emit changed();
        });
    }
#else
    Q_UNUSED(eventType);
    Q_UNUSED(message);
#endif
    return false; // Qt needs these events too
}

void TrayWatch::look() {
    const bool now = m_available ? m_available() : false;
    if (now == m_last)
        return;
    m_last = now;
    emit changed();
}

} // namespace Dialmere::Desktop
