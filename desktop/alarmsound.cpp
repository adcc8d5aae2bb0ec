#include "desktop/alarmsound.h"

#include <QApplication>
#include <QtGlobal>
#include <atomic>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <dlfcn.h>

namespace Dialmere::Desktop {

namespace AlarmSound {

namespace {

// The calls of the sound library's C interface that the alarm uses; the
// library is opened by name when the first alarm sounds, so a clock whose
// alarm never sounds never maps it (nor its codecs and backends).
struct SoundContext;
struct SoundLibrary {
    int (*create)(SoundContext**) = nullptr;
    int (*changeProps)(SoundContext*, ...) = nullptr;
    int (*open)(SoundContext*) = nullptr;
    int (*destroy)(SoundContext*) = nullptr;
    int (*play)(SoundContext*, std::uint32_t, ...) = nullptr;
};
constexpr int kSuccess = 0;

template <typename F> bool resolve(void* library, const char* name, F& function) {
    function = reinterpret_cast<F>(dlsym(library, name));
    return function != nullptr;
}

// ALSA's library reports each step that fails on stderr: eight lines for
// every sound on a machine without a sound device. Its reports are kept
// here instead, and the first is said once, in one line, when the sound
// did not play.
std::atomic<int> alsaReports{0};
char firstAlsaReport[200];

void alsaReport(const char*, int, const char*, int, const char* format, ...) {
    if (alsaReports.fetch_add(1) != 0)
        return;
    va_list args;
    va_start(args, format);
    std::vsnprintf(firstAlsaReport, sizeof firstAlsaReport, format, args);
    va_end(args);
}

void quietAlsa() {
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    // The one copy the sound library's backend will use too.
    void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
    if (!alsa)
        return; // no ALSA: nothing to quieten
    int (*setHandler)(Handler) = nullptr;
    if (resolve(alsa, "snd_lib_error_set_handler", setHandler))
        setHandler(&alsaReport);
}

struct Player {
    SoundLibrary lib;
    SoundContext* context = nullptr;
};

// One context for the program's life: closing it would cut a playing sound
// short. It is never closed; the program's end takes it.
Player* player() {
    static Player* const loaded = []() -> Player* {
        void* library = dlopen("libcanberra.so.0", RTLD_LAZY | RTLD_LOCAL);
        if (!library)
            return nullptr;
        SoundLibrary lib;
        if (!resolve(library, "ca_context_create", lib.create) ||
            !resolve(library, "ca_context_change_props", lib.changeProps) ||
            !resolve(library, "ca_context_open", lib.open) ||
            !resolve(library, "ca_context_destroy", lib.destroy) ||
            !resolve(library, "ca_context_play", lib.play))
            return nullptr;
        quietAlsa();
        SoundContext* context = nullptr;
        if (lib.create(&context) != kSuccess)
            return nullptr;
        lib.changeProps(context, "application.name", "Dialmere", "application.id", "dialmere",
                        "application.icon_name", "dialmere", nullptr);
        if (lib.open(context) != kSuccess) {
            lib.destroy(context);
            return nullptr;
        }
        return new Player{lib, context};
    }();
    return loaded;
}

void sayNoDeviceOnce() {
    static bool said = false;
    if (said || alsaReports.load() == 0)
        return;
    said = true;
    qWarning("Dialmere: the alarm sound cannot play (ALSA: %s); the alarm beeps instead.",
             firstAlsaReport);
}

} // namespace

bool play() {
    if (Player* p = player()) {
        // Looking the sound up in the theme happens here, so a theme without
        // it is refused at once rather than staying silent.
        const int r = p->lib.play(p->context, 0, "event.id", "alarm-clock-elapsed",
                                  "event.description", "Alarm", nullptr);
        if (r == kSuccess)
            return true;
        sayNoDeviceOnce();
    }
    QApplication::beep();
    return false;
}

} // namespace AlarmSound

} // namespace Dialmere::Desktop
