// The alarm's sound: the desktop sound theme's "alarm-clock-elapsed" event,
// and the plain beep where no sound can be played (no sound library built in,
// no sound server or device, no theme with that sound). A missing sound
// system is not an error the user is told about.
#pragma once

namespace Dialmere::Desktop {

namespace AlarmSound {

// Plays the alarm sound without waiting for it. Returns whether the sound
// theme played it; false means the beep sounded instead.
bool play();

} // namespace AlarmSound

} // namespace Dialmere::Desktop
