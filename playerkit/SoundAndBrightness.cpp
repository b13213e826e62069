#include "playerkit/SoundAndBrightness.h"

#include "playerkit/PlayerControlRules.h"
#include "shell/PlayerPopups.h"

#include "resources/Images.h"

#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/Device.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace SoundAndBrightness {

void toggleMute(platform::Button *button, double &before)
{
    auto *volume = platform::SystemVolume::shared();
    const PlayerControlRules::Mute mute = PlayerControlRules::toggleMute(volume->volume(), before);
    if (!mute.image)
        return;
    before = mute.before;
    volume->setVolume(mute.volume);
    if (button)
        button->setImage(resources::image(*mute.image));
}

void stepVolume(bool down, platform::Button *button, double &before)
{
    auto *volume = platform::SystemVolume::shared();
    volume->setVolume(PlayerControlRules::step(volume->volume(), down));
    if (!button)
        return;
    if (down && volume->volume() <= 0) {
        before = 0;
        button->setImage(resources::image(QStringLiteral("全屏播放-静音")));
    } else if (!down && volume->volume() > 0) {
        before = volume->volume();
        button->setImage(resources::image(QStringLiteral("全屏播放-有声")));
    }
}

void stepBrightness(bool down, PanValuePopup *popup)
{
    auto *device = platform::Device::current();
    const double before = device->brightness();
    device->setBrightness(PlayerControlRules::step(before, down));
    if (popup) {
        popup->imageView()->setImage(resources::image(QStringLiteral("更多-屏幕亮度-大")));
        popup->label()->setText(QString::asprintf("%.f％", (before - 0.01) * 100 + 1));
    }
}

void fadeOutAndRemove(QPointer<PanValuePopup> popup, int ms)
{
    if (!popup)
        return;
    platform::Animation::animate(
        ms,
        [popup] {
            if (popup)
                popup->setAlpha(0);
        },
        [popup](bool) {
            if (popup)
                popup->deleteLater();
        });
}

} // namespace SoundAndBrightness
