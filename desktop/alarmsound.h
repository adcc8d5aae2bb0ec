// The alarm's sound: the desktop sound theme's "alarm-clock-elapsed" event,
// and the plain beep where no sound can be played (no sound library on the
// machine, no sound server or device, no theme with that sound). The sound
// library is loaded when the first alarm sounds, not at start. A missing
// sound device is said once, in one line on stderr; the rest of a missing
// sound system is no error the user is told about.
#pragma once

namespace Dialmere::Desktop {

namespace AlarmSound {

// Plays the alarm sound without waiting for it. Returns whether the sound
// theme played it; false means the beep sounded instead.
bool play();

} // namespace AlarmSound

} // namespace Dialmere::Desktop
