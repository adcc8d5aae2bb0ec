// What the X server sees of a program, with the time we see it: the helper
// of bench/sidebyside.sh. Plain XCB, so it costs the programs measured
// nothing and depends on no toolkit.
//   dm_xwatch damage WINDOW SECONDS      one line per drawing on WINDOW:
//                                        "<epoch seconds> <x> <y> <w> <h>"
//   dm_xwatch mapped [--class C] -- CMD  starts CMD; prints the milliseconds
//                                        from exec to its first window being
//                                        mapped, then ends CMD
//   dm_xwatch painted [--class C] -- CMD starts CMD; prints the milliseconds
//                                        from exec to the first drawing
//                                        (DAMAGE) on its mapped window and the
//                                        CPU milliseconds it used until then,
//                                        then ends CMD
//   dm_xwatch keymapped SOCKET KEY WINDOW sends KEY to the clock's key socket;
//                                        prints the milliseconds until WINDOW
//                                        is mapped in another size (the new
//                                        skin's)
#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "dm_xwatch: %s\n", what);
    std::exit(1);
}

double monotonicMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

double wallSeconds() {
    timespec t{};
    clock_gettime(CLOCK_REALTIME, &t);
    return double(t.tv_sec) + t.tv_nsec / 1e9;
}

xcb_connection_t* connect(xcb_screen_t** screen) {
    int n = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &n);
    if (xcb_connection_has_error(c))
        fail("no X display");
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (; n > 0 && it.rem; --n)
        xcb_screen_next(&it);
    *screen = it.data;
    return c;
}

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    auto* r =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(r);
    return a;
}

void selectEvents(xcb_connection_t* c, xcb_window_t w, uint32_t mask) {
    xcb_change_window_attributes(c, w, XCB_CW_EVENT_MASK, &mask);
}

// Waits for the next event at most `timeoutMs`; nullptr on timeout.
xcb_generic_event_t* nextEvent(xcb_connection_t* c, double timeoutMs) {
    const double until = monotonicMs() + timeoutMs;
    for (;;) {
        if (xcb_generic_event_t* e = xcb_poll_for_event(c))
            return e;
        if (xcb_connection_has_error(c))
            fail("X connection lost");
        const double left = until - monotonicMs();
        if (left <= 0)
            return nullptr;
        pollfd p{xcb_get_file_descriptor(c), POLLIN, 0};
        poll(&p, 1, int(left) + 1);
    }
}

// Prints the milliseconds from `start` to `at`; `at` below 0: nothing came.
int report(double start, double at, const char* nothingCame) {
    if (at < 0)
        fail(nothingCame);
    std::printf("%.1f\n", at - start);
    return 0;
}

int damage(xcb_window_t window, double seconds) {
    xcb_screen_t* screen = nullptr;
    xcb_connection_t* c = connect(&screen);
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xcb_damage_id);
    if (!ext || !ext->present)
        fail("the X server has no DAMAGE extension");
    std::free(xcb_damage_query_version_reply(c, xcb_damage_query_version(c, 1, 1), nullptr));
    const xcb_damage_damage_t d = xcb_generate_id(c);
    xcb_void_cookie_t ck =
        xcb_damage_create_checked(c, d, window, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
    if (xcb_generic_error_t* err = xcb_request_check(c, ck)) {
        std::free(err);
        fail("no such window");
    }
    const double end = monotonicMs() + seconds * 1e3;
    for (;;) {
        const double left = end - monotonicMs();
        if (left <= 0)
            break;
        xcb_generic_event_t* e = nextEvent(c, left);
        if (!e)
            break;
        const double at = wallSeconds();
        if ((e->response_type & 0x7f) == ext->first_event + XCB_DAMAGE_NOTIFY) {
            const auto* n = reinterpret_cast<xcb_damage_notify_event_t*>(e);
            std::printf("%.6f %d %d %d %d\n", at, n->area.x, n->area.y, n->area.width,
                        n->area.height);
        }
        std::free(e);
    }
    std::fflush(stdout);
    xcb_disconnect(c);
    return 0;
}

std::string windowClass(xcb_connection_t* c, xcb_window_t w) {
    auto* r = xcb_get_property_reply(
        c, xcb_get_property(c, 0, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 64), nullptr);
    std::string s;
    if (r)
        s.assign(static_cast<const char*>(xcb_get_property_value(r)),
                 size_t(xcb_get_property_value_length(r)));
    std::free(r);
    return s.substr(0, s.find('\0'));
}

long windowPid(xcb_connection_t* c, xcb_window_t w, xcb_atom_t pidAtom) {
    auto* r = xcb_get_property_reply(c, xcb_get_property(c, 0, w, pidAtom, XCB_ATOM_CARDINAL, 0, 1),
                                     nullptr);
    long pid = -1;
    if (r && xcb_get_property_value_length(r) == 4)
        pid = long(*static_cast<const uint32_t*>(xcb_get_property_value(r)));
    std::free(r);
    return pid;
}

void endChild(pid_t pid) {
    kill(pid, SIGTERM);
    for (int i = 0; i < 300; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        usleep(10000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

int mapped(const std::string& cls, char** argv) {
    xcb_screen_t* screen = nullptr;
    xcb_connection_t* c = connect(&screen);
    const xcb_atom_t pidAtom = atom(c, "_NET_WM_PID");
    selectEvents(c, screen->root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY);
    xcb_flush(c);
    const double start = monotonicMs();
    const pid_t child = fork();
    if (child < 0)
        fail("fork failed");
    if (child == 0) {
        execvp(argv[0], argv);
        _exit(127);
    }
    // Top-level windows are made on the root: follow each until one of the
    // child's is mapped (inside the window manager's frame, which the root
    // does not hear of).
    auto isOurs = [&](xcb_window_t w) {
        return windowPid(c, w, pidAtom) == child || (!cls.empty() && windowClass(c, w) == cls);
    };
    double at = -1;
    while (at < 0) {
        xcb_generic_event_t* e = nextEvent(c, 20000);
        if (!e)
            break;
        const double now = monotonicMs();
        switch (e->response_type & 0x7f) {
        case XCB_CREATE_NOTIFY: {
            const xcb_window_t w = reinterpret_cast<xcb_create_notify_event_t*>(e)->window;
            selectEvents(c, w, XCB_EVENT_MASK_STRUCTURE_NOTIFY);
            // Mapped before we listened (an override-redirect window may be).
            auto* a = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr);
            if (a && a->map_state != XCB_MAP_STATE_UNMAPPED && isOurs(w))
                at = now;
            std::free(a);
            break;
        }
        case XCB_MAP_NOTIFY: {
            const auto* m = reinterpret_cast<xcb_map_notify_event_t*>(e);
            if (m->event == m->window && isOurs(m->window))
                at = now;
            break;
        }
        default:
            break;
        }
        std::free(e);
    }
    endChild(child);
    xcb_disconnect(c);
    return report(start, at, "no window of the program was mapped within 20 s");
}

// CPU time of all threads of `pid` in ms, from the scheduler's own count.
double cpuMs(pid_t pid) {
    const std::string dir = "/proc/" + std::to_string(pid) + "/task";
    double ns = 0;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            if (e->d_name[0] == '.')
                continue;
            if (FILE* f = std::fopen((dir + "/" + e->d_name + "/schedstat").c_str(), "r")) {
                unsigned long long run = 0;
                if (std::fscanf(f, "%llu", &run) == 1)
                    ns += double(run);
                std::fclose(f);
            }
        }
        closedir(d);
    }
    return ns / 1e6;
}

// As mapped(), to the first drawing on a mapped window of the child: a
// program may map first and draw later. Every new top-level window gets a
// DAMAGE watch when it is made, before anything can be drawn on it.
int painted(const std::string& cls, char** argv) {
    xcb_screen_t* screen = nullptr;
    xcb_connection_t* c = connect(&screen);
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xcb_damage_id);
    if (!ext || !ext->present)
        fail("the X server has no DAMAGE extension");
    std::free(xcb_damage_query_version_reply(c, xcb_damage_query_version(c, 1, 1), nullptr));
    const xcb_atom_t pidAtom = atom(c, "_NET_WM_PID");
    selectEvents(c, screen->root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY);
    xcb_flush(c);
    const double start = monotonicMs();
    const pid_t child = fork();
    if (child < 0)
        fail("fork failed");
    if (child == 0) {
        execvp(argv[0], argv);
        _exit(127);
    }
    auto isOurs = [&](xcb_window_t w) {
        return windowPid(c, w, pidAtom) == child || (!cls.empty() && windowClass(c, w) == cls);
    };
    auto isMapped = [&](xcb_window_t w) {
        auto* a = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr);
        const bool m = a && a->map_state != XCB_MAP_STATE_UNMAPPED;
        std::free(a);
        return m;
    };
    double at = -1, cpu = -1;
    while (at < 0) {
        xcb_generic_event_t* e = nextEvent(c, 20000);
        if (!e)
            break;
        const double now = monotonicMs();
        const int type = e->response_type & 0x7f;
        if (type == XCB_CREATE_NOTIFY) {
            const xcb_window_t w = reinterpret_cast<xcb_create_notify_event_t*>(e)->window;
            xcb_damage_create(c, xcb_generate_id(c), w, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
            xcb_flush(c);
        } else if (type == ext->first_event + XCB_DAMAGE_NOTIFY) {
            const xcb_window_t w = reinterpret_cast<xcb_damage_notify_event_t*>(e)->drawable;
            if (isOurs(w) && isMapped(w)) {
                at = now;
                cpu = cpuMs(child);
            }
        }
        std::free(e);
    }
    endChild(child);
    xcb_disconnect(c);
    if (at < 0)
        fail("no window of the program was drawn on within 20 s");
    std::printf("%.1f %.1f\n", at - start, cpu);
    return 0;
}

int keyMapped(const char* socketPath, const char* key, xcb_window_t window) {
    xcb_screen_t* screen = nullptr;
    xcb_connection_t* c = connect(&screen);
    selectEvents(c, window, XCB_EVENT_MASK_STRUCTURE_NOTIFY);
    // The skin's size now: the new one is on the screen once the window is
    // mapped in another size. A reload usually hides and shows the window,
    // but a key that comes while the window manager is still taking the
    // window has the clock keep it mapped and change it in place.
    xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr);
    if (!g)
        fail("the clock's window is not there");
    const uint16_t oldWidth = g->width, oldHeight = g->height;
    uint16_t width = oldWidth, height = oldHeight;
    std::free(g);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (std::strlen(socketPath) >= sizeof addr.sun_path)
        fail("socket path too long");
    std::strcpy(addr.sun_path, socketPath);
    const int s = socket(AF_UNIX, SOCK_STREAM, 0);
    if (s < 0 || ::connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
        fail("the clock's key socket does not answer");
    const std::string line = std::string(key) + "\n";
    const double start = monotonicMs();
    if (write(s, line.data(), line.size()) != ssize_t(line.size()))
        fail("could not send the key");
    double at = -1;
    bool mapped = true;
    while (at < 0) {
        xcb_generic_event_t* e = nextEvent(c, 30000);
        if (!e)
            break;
        const uint8_t type = e->response_type & 0x7f;
        if (type == XCB_UNMAP_NOTIFY) {
            mapped = false;
        } else if (type == XCB_MAP_NOTIFY) {
            mapped = true;
        } else if (type == XCB_CONFIGURE_NOTIFY) {
            const auto* ce = reinterpret_cast<xcb_configure_notify_event_t*>(e);
            width = ce->width;
            height = ce->height;
        }
        if (mapped && (width != oldWidth || height != oldHeight))
            at = monotonicMs();
        std::free(e);
    }
    close(s);
    xcb_disconnect(c);
    return report(start, at, "the window was not shown in a new size within 30 s");
}

} // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "damage" && argc == 4)
        return damage(xcb_window_t(std::strtoul(argv[2], nullptr, 0)), std::atof(argv[3]));
    if ((mode == "mapped" || mode == "painted") && argc > 3) {
        std::string cls;
        int i = 2;
        if (std::strcmp(argv[i], "--class") == 0 && argc > i + 1) {
            cls = argv[i + 1];
            i += 2;
        }
        if (i < argc && std::strcmp(argv[i], "--") == 0 && i + 1 < argc)
            return mode == "mapped" ? mapped(cls, argv + i + 1) : painted(cls, argv + i + 1);
    }
    if (mode == "keymapped" && argc == 5)
        return keyMapped(argv[2], argv[3], xcb_window_t(std::strtoul(argv[4], nullptr, 0)));
    std::fprintf(stderr, "usage: dm_xwatch damage WINDOW SECONDS\n"
                         "       dm_xwatch mapped [--class C] -- CMD...\n"
                         "       dm_xwatch painted [--class C] -- CMD...\n"
                         "       dm_xwatch keymapped SOCKET KEY WINDOW\n");
    return 2;
}
