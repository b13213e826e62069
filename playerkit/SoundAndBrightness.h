#pragma once

#include <QPointer>

class PanValuePopup;
namespace platform {
class Button;
}

// What the sound button and a vertical pan do to the system volume and the screen's
// brightness, the same on the title page's player and on the live player.
namespace SoundAndBrightness {

// The sound button: mutes (keeping the volume in `before`) or gives the kept volume back, and
// shows which on `button`. Nothing happens when there is nothing to change.
void toggleMute(platform::Button *button, double &before);
// One pan step on the right half: the volume a step down or up. With a `button`, a mute that
// begins or ends shows on it and `before` follows.
void stepVolume(bool down, platform::Button *button, double &before);
// One pan step on the left half: the brightness a step down or up, shown in `popup` if any.
void stepBrightness(bool down, PanValuePopup *popup);
// Fades a seek or brightness pop-up out over `ms` and then takes it away.
void fadeOutAndRemove(QPointer<PanValuePopup> popup, int ms);

} // namespace SoundAndBrightness
