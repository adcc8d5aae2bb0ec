#include "desktop/alarmsound.h"

#include <QApplication>

#ifdef DIALMERE_HAVE_CANBERRA
#include <canberra.h>
#include <memory>

namespace Dialmere::Desktop {
#endif

namespace AlarmSound {

#ifdef DIALMERE_HAVE_CANBERRA
namespace {

struct ContextDeleter {
    void operator()(ca_context* c) const { ca_context_destroy(c); }
};

// One context for the program's life: destroying it would cut a playing
// sound short. It goes when the program ends.
ca_context* context() {
    static const std::unique_ptr<ca_context, ContextDeleter> ctx([] {
        ca_context* c = nullptr;
        if (ca_context_create(&c) != CA_SUCCESS)
            return static_cast<ca_context*>(nullptr);
        ca_context_change_props(c, CA_PROP_APPLICATION_NAME, "Dialmere", CA_PROP_APPLICATION_ID,
                                "dialmere", CA_PROP_APPLICATION_ICON_NAME, "dialmere", nullptr);
        if (ca_context_open(c) != CA_SUCCESS) {
            ca_context_destroy(c);
            return static_cast<ca_context*>(nullptr);
        }
        return c;
    }());
    return ctx.get();
}

} // namespace
#endif

bool play() {
#ifdef DIALMERE_HAVE_CANBERRA
    if (ca_context* c = context()) {
        // Looking the sound up in the theme happens here, so a theme without
        // it is refused at once rather than staying silent.
        if (ca_context_play(c, 0, CA_PROP_EVENT_ID, "alarm-clock-elapsed",
                            CA_PROP_EVENT_DESCRIPTION, "Alarm", nullptr) == CA_SUCCESS)
            return true;
    }
#endif
    QApplication::beep();
    return false;
}

} // namespace AlarmSound

} // namespace Dialmere::Desktop
