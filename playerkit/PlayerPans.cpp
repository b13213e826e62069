#include "playerkit/PlayerPans.h"

#include "playerkit/PlayerControlRules.h"
#include "playerkit/SoundAndBrightness.h"
#include "shell/PlayerPopups.h"

#include "resources/Images.h"

#include "platform/ui/Device.h"
#include "platform/ui/Gesture.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <utility>

namespace {

QPixmap seekPicture(bool forwards)
{
    return resources::image(forwards ? QStringLiteral("全屏播放-快进") : QStringLiteral("全屏播放-快退"));
}

} // namespace

PlayerPans::PlayerPans(Setup setup, QObject *parent)
    : QObject(parent)
    , m_setup(std::move(setup))
{}

PanValuePopup *PlayerPans::popup() const
{
    return m_popup;
}

platform::Button *PlayerPans::muteButton() const
{
    return m_setup.muteButton ? m_setup.muteButton() : nullptr;
}

void PlayerPans::toggleMute()
{
    SoundAndBrightness::toggleMute(muteButton(), m_volumeBefore);
}

void PlayerPans::handle(platform::PanGestureRecognizer *pan, QWidget *view)
{
    if (!pan || !view)
        return;
    switch (pan->state()) {
    case platform::GestureState::Began:
        began(pan, view);
        break;
    case platform::GestureState::Changed:
        changed(pan, view);
        break;
    case platform::GestureState::Ended:
    case platform::GestureState::Cancelled:
        // A cancelled pan (its touch was taken away) tidies up like an ended one but seeks
        // nowhere.
        ended(pan->state() == platform::GestureState::Ended);
        break;
    default:
        break;
    }
}

void PlayerPans::began(platform::PanGestureRecognizer *pan, QWidget *view)
{
    m_translation = pan->translationInView(view);
    m_vertical = PlayerControlRules::panIsVertical(m_translation);
    m_rightHalf = pan->locationInView(view).x() >= (m_setup.rightHalfFrom ? m_setup.rightHalfFrom(pan) : 0);
    if (!m_vertical) {
        if (!m_setup.seeking)
            return;
        m_setup.seeking->panSeekBegan();
        if (!m_popup)
            m_popup = PanValuePopup::initProgressViewToView(view, QString(), seekPicture(true), 0);
    } else if (!m_rightHalf && !m_popup) {
        const QPixmap picture
            = m_setup.brightnessPicture.isEmpty() ? QPixmap() : resources::image(m_setup.brightnessPicture);
        m_popup = PanValuePopup::initProgressViewToView(
            view, QString(), picture, m_setup.brightnessFromScreen ? platform::Device::current()->brightness() : 0);
    }
}

void PlayerPans::changed(platform::PanGestureRecognizer *pan, QWidget *view)
{
    if (!m_vertical && !m_setup.seeking)
        return;
    const QPointF velocity = pan->velocityInView(view);
    // A slow drag has no velocity left: its direction is that of its last movement.
    const QPointF translation = pan->translationInView(view);
    const QPointF movement = translation - std::exchange(m_translation, translation);
    if (!m_vertical) {
        const bool forwards = PlayerControlRules::panPositive(velocity.x(), movement.x());
        const QString shown = m_setup.seeking->panSeekStep(forwards);
        if (m_popup) {
            m_popup->label()->setText(shown);
            m_popup->imageView()->setImage(seekPicture(forwards));
        }
    } else if (m_rightHalf) {
        SoundAndBrightness::stepVolume(PlayerControlRules::panPositive(velocity.y(), movement.y()), muteButton(),
                                       m_volumeBefore);
    } else {
        SoundAndBrightness::stepBrightness(PlayerControlRules::panPositive(velocity.y(), movement.y()), m_popup);
    }
}

void PlayerPans::ended(bool seek)
{
    if (!m_vertical) {
        if (m_setup.seeking) {
            SoundAndBrightness::fadeOutAndRemove(std::exchange(m_popup, nullptr), kSeekFadeMs);
            m_setup.seeking->panSeekEnded(seek);
        }
    } else if (!m_rightHalf) {
        SoundAndBrightness::fadeOutAndRemove(std::exchange(m_popup, nullptr), kBrightnessFadeMs);
    }
    m_vertical = false;
}
