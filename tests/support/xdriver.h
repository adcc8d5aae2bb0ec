// The system tests' hands and eyes on a real X server: start the built
// programs, find their windows, read what the X server says of them (place,
// states, outline, pixels) and drive them with real input through xdotool.
// Every wait is on a condition, bounded by a timeout.
#pragma once

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>

#include <cstdlib>
#include <xcb/xcb.h>

namespace X {

inline QString binDir() {
    return qEnvironmentVariable("DIALMERE_BIN_DIR");
}

// Waits until `done()` holds, handling events meanwhile; false on timeout.
template <typename Condition> bool waitFor(Condition&& done, int timeoutMs = 5000) {
    const QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(50);
    }
    return true;
}

// Runs a helper tool to its end and gives its standard output, trimmed.
inline QString run(const QString& program, const QStringList& args, int timeoutMs = 10000) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
    }
    return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}

inline QString xdo(const QStringList& args) {
    return run(QStringLiteral("xdotool"), args);
}

inline QStringList lines(const QString& text) {
    return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The visible top-level windows named exactly `name`.
inline QStringList windowsNamed(const QString& name) {
    return lines(
        xdo({"search", "--onlyvisible", "--name", "^" + QRegularExpression::escape(name) + "$"}));
}

// The windows of a program (its class is the program's name): its top-level
// windows, menus, tooltips and tray icon.
inline QStringList windowsOfClass(const QString& cls, bool onlyVisible = true) {
    QStringList args{"search"};
    if (onlyVisible)
        args << "--onlyvisible";
    return lines(xdo(args << "--class" << cls));
}

// Whether a visible window named exactly `name` is there now.
inline bool windowShown(const QString& name) {
    return !windowsNamed(name).isEmpty();
}

// The first visible window named exactly `name`, waiting for it to come;
// empty when none came.
inline QString waitForWindow(const QString& name, int timeoutMs = 10000) {
    QString id;
    waitFor([&] { return !(id = windowsNamed(name).value(0)).isEmpty(); }, timeoutMs);
    return id;
}

// Waits until no visible window named `name` is left.
inline bool waitForWindowGone(const QString& name, int timeoutMs = 10000) {
    return waitFor([&] { return !windowShown(name); }, timeoutMs);
}

// The window's client area on the screen, as the X server has it (the
// window manager's frame left out).
inline QRect geometry(const QString& id) {
    QRect r;
    for (const QString& line : lines(run("xwininfo", {"-id", id}))) {
        const QString key = line.section(':', 0, 0).trimmed();
        const int value = line.section(':', 1).trimmed().toInt();
        if (key == "Absolute upper-left X")
            r.moveLeft(value);
        else if (key == "Absolute upper-left Y")
            r.moveTop(value);
        else if (key == "Width")
            r.setWidth(value);
        else if (key == "Height")
            r.setHeight(value);
    }
    return r;
}

// Whether the window is mapped and all its ancestors too: seen on the screen.
inline bool isViewable(const QString& id) {
    return run("xwininfo", {"-id", id}).contains("IsViewable");
}

// A property of the window as xprop prints it ("NAME(TYPE) = value").
inline QString property(const QString& id, const QString& name) {
    return run("xprop", {"-id", id, name});
}

inline QString netWmState(const QString& id) {
    return property(id, "_NET_WM_STATE");
}

inline bool hasState(const QString& id, const QString& state) {
    return netWmState(id).contains("_NET_WM_STATE_" + state);
}

inline bool isTooltip(const QString& id) {
    return property(id, "_NET_WM_WINDOW_TYPE").contains("TOOLTIP");
}

// The window with its frame, as the window manager has drawn it.
inline QRect frame(const QString& id) {
    const QRect client = geometry(id);
    const QStringList parts =
        property(id, "_NET_FRAME_EXTENTS").section('=', 1).split(',', Qt::SkipEmptyParts);
    if (parts.size() != 4)
        return client;
    return client.adjusted(-parts[0].trimmed().toInt(), -parts[2].trimmed().toInt(),
                           parts[1].trimmed().toInt(), parts[3].trimmed().toInt());
}

// The size of the window's outline (its shape), e.g. "212x52".
inline QString shapeSize(const QString& id) {
    return QRegularExpression("shape extents:\\s+(\\d+x\\d+)")
        .match(run("xwininfo", {"-id", id, "-shape"}))
        .captured(1);
}

inline QString activeWindow() {
    return xdo({"getactivewindow"});
}

inline void activate(const QString& id) {
    xdo({"windowactivate", "--sync", id});
}

inline QStringList xy(QPoint p) {
    return {QString::number(p.x()), QString::number(p.y())};
}

// Where the real pointer is on the screen.
inline QPoint pointer() {
    QPoint at;
    for (const QString& line : lines(xdo({"getmouselocation", "--shell"}))) {
        if (line.startsWith("X="))
            at.setX(line.mid(2).toInt());
        else if (line.startsWith("Y="))
            at.setY(line.mid(2).toInt());
    }
    return at;
}

// Moves the real pointer to `at` on the screen. (xdotool's own --sync waits
// for a motion, forever when the pointer is there already.)
inline void moveTo(QPoint at) {
    xdo(QStringList{"mousemove"} + xy(at));
    waitFor([&] { return pointer() == at; }, 2000);
}

// Clicks at `at` on the screen; `count` 2 is a double-click.
inline void clickAt(QPoint at, int button = 1, int count = 1) {
    moveTo(at);
    QTest::qWait(100); // the pointer's arrival, before the press
    xdo({"click", "--repeat", QString::number(count), "--delay", "80", QString::number(button)});
}

// Clicks at `pos` inside the window.
inline void click(const QString& id, QPoint pos, int button = 1, int count = 1) {
    clickAt(geometry(id).topLeft() + pos, button, count);
}

// Presses keys ("Tab", "Down", "alt+o") where the keyboard focus is now.
inline void keys(const QStringList& names) {
    xdo(QStringList{"key", "--delay", "80"} + names);
}

// Gives the window the focus and presses keys into it: once the X server
// sends it the keys (the window manager may name a window active before it
// moves the keyboard's focus there, and a busy machine may take seconds).
// Returns whether the focus came; the keys are pressed either way.
// Not xdotool's "key --window": to the focused window it presses a key for
// real but releases it as a message to the window, so a key that ends or
// hides the window stays down in the server and repeats into whichever
// window has the focus next.
inline bool keys(const QString& id, const QStringList& names) {
    activate(id);
    const bool focused = waitFor([&] { return xdo({"getwindowfocus"}) == id; }, 20000);
    keys(names);
    return focused;
}

inline void type(const QString& text) {
    xdo({"type", "--delay", "30", text});
}

// Presses `button` at `from` on the screen, moves the pointer by `by` in
// steps, and releases it.
inline void drag(QPoint from, QPoint by, int button = 1) {
    moveTo(from);
    QTest::qWait(100);
    xdo({"mousedown", QString::number(button)});
    for (int step = 1; step <= 5; ++step) {
        moveTo(from + by * step / 5);
        QTest::qWait(30);
    }
    xdo({"mouseup", QString::number(button)});
}

// The menus (or dialogs) of program `cls` open now: its visible windows but
// `except` (its main window, its tray icon) and tooltips.
inline QStringList popups(const QString& cls, const QStringList& except) {
    QStringList out;
    for (const QString& w : windowsOfClass(cls)) {
        if (!except.contains(w) && !isTooltip(w))
            out << w;
    }
    return out;
}

// Opens a popup menu with a right click at `at`, presses `keyNames` in it
// and waits for it to close; false when no menu came or it stayed open.
inline bool chooseFromMenu(QPoint at, const QStringList& keyNames, const QString& cls,
                           const QStringList& except) {
    clickAt(at, 3);
    if (!waitFor([&] { return !popups(cls, except).isEmpty(); }))
        return false;
    keys(keyNames);
    return waitFor([&] { return popups(cls, except).isEmpty(); });
}

// The keys that choose the menu item `up` places above the bottom one.
inline QStringList fromBottom(int up) {
    return QStringList(up + 1, QStringLiteral("Up")) << QStringLiteral("Return");
}

// The program's icons in the tray: small windows in the panel at the bottom
// of the screen (one moved out of the panel's sight is none).
inline QStringList trayIcons(const QString& cls) {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QStringList out;
    for (const QString& w : windowsOfClass(cls)) {
        const QRect g = geometry(w);
        if (g.width() <= 32 && screen.contains(g) && g.top() >= screen.bottom() - 40)
            out << w;
    }
    return out;
}

// What the screen shows in `rect` (all of it when `rect` is empty).
inline QImage grab(const QRect& rect = QRect()) {
    QScreen* screen = QGuiApplication::primaryScreen();
    const QPixmap shot =
        rect.isEmpty() ? screen->grabWindow(0)
                       : screen->grabWindow(0, rect.x(), rect.y(), rect.width(), rect.height());
    return shot.toImage().convertToFormat(QImage::Format_RGB32);
}

// How a shaped picture shows on the screen: `screen` is the grab of the place
// where `picture` is drawn. Counts the picture's pixels of the transparent
// colour (magenta unless the skin names another) that show as that colour
// (should be none: cut away) and its opaque pixels that show as they are (all
// but those under a caption).
struct ShapeCheck {
    int cutAway = 0, magentaShown = 0, opaque = 0, opaqueShown = 0;
};
inline ShapeCheck checkShape(const QImage& picture, const QImage& screen,
                             QRgb transparent = 0xFF00FF) {
    ShapeCheck c;
    const QImage pic = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < pic.height() && y < screen.height(); ++y) {
        for (int x = 0; x < pic.width() && x < screen.width(); ++x) {
            const QRgb p = pic.pixel(x, y);
            const QRgb s = screen.pixel(x, y) & 0xFFFFFF;
            if ((p & 0xFFFFFF) == (transparent & 0xFFFFFF) || qAlpha(p) == 0) {
                ++c.cutAway;
                if (s == (transparent & 0xFFFFFF))
                    ++c.magentaShown;
            } else if (qAlpha(p) == 255) {
                ++c.opaque;
                if (s == (p & 0xFFFFFF))
                    ++c.opaqueShown;
            }
        }
    }
    return c;
}

// Whether a client owns the selection `name` (a tray host owns
// "_NET_SYSTEM_TRAY_S0" once it runs, a compositing manager "_NET_WM_CM_S0").
inline bool selectionOwned(const QByteArray& name) {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    bool owned = false;
    if (!xcb_connection_has_error(c)) {
        xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
            c, xcb_intern_atom(c, 0, uint16_t(name.size()), name.constData()), nullptr);
        if (atom) {
            xcb_get_selection_owner_reply_t* owner =
                xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom->atom), nullptr);
            owned = owner && owner->owner != XCB_WINDOW_NONE;
            std::free(owner);
        }
        std::free(atom);
    }
    xcb_disconnect(c);
    return owned;
}

// Sees a window being hidden and shown again (or replaced), as a program
// does on reloading it: from its creation on, the X server reports the
// window's unmapping, mapping and destruction to it.
class MapWatch {
public:
    explicit MapWatch(const QString& id) : m_id(id.toUInt()) {
        m_c = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(m_c))
            return;
        const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        // Checked: once the reply is in, every later change is reported.
        std::free(xcb_request_check(
            m_c, xcb_change_window_attributes_checked(m_c, m_id, XCB_CW_EVENT_MASK, &mask)));
    }
    ~MapWatch() { xcb_disconnect(m_c); }
    MapWatch(const MapWatch&) = delete;
    MapWatch& operator=(const MapWatch&) = delete;

    // Waits until the window was unmapped and mapped again, or destroyed.
    bool waitForShownAgain(int timeoutMs = 10000) {
        return waitFor(
            [this] {
                read();
                return m_shownAgain || m_destroyed;
            },
            timeoutMs);
    }

private:
    void read() {
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_c)) {
            switch (event->response_type & 0x7F) {
            case XCB_UNMAP_NOTIFY:
                m_unmapped = true;
                break;
            case XCB_MAP_NOTIFY:
                m_shownAgain = m_shownAgain || m_unmapped;
                break;
            case XCB_DESTROY_NOTIFY:
                m_destroyed = true;
                break;
            default:
                break;
            }
            std::free(event);
        }
    }

    xcb_connection_t* m_c = nullptr;
    xcb_window_t m_id;
    bool m_unmapped = false, m_shownAgain = false, m_destroyed = false;
};

} // namespace X
