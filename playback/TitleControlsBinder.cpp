/*
 * Wires a player view's signals to the control behaviour. Taps toggle the bars, the play toggle
 * pauses or starts the player, and buffering pauses the player behind a progress ring. The seek
 * thumb and sideways pans hold the seek bar while dragging and seek on release. startTicking runs
 * a repeating timer whose tick counts towards hiding the bars and emits the player's position.
 * showPosition then moves the time label and slider, unless m_held says the bar is held or
 * m_ticking says the tick is off.
 */
#include "playback/TitleControlsBinder.h"

#include "playback/KVRPlayVideoView.h"
#include "playback/PlayTitleState.h"
#include "playerkit/PlayerControlRules.h"
#include "shell/PlayerPopups.h"

#include "platform/ui/Application.h"
#include "platform/ui/Gesture.h"
#include "platform/ui/Label.h"

#include <utility>

TitleControlsBinder::TitleControlsBinder(QObject *parent)
    : QObject(parent)
{
    // The callbacks read m_view at the time of each pan, so they follow whichever view is bound.
    // They fall back to 0 or to no button once that view is gone.
    PlayerPans::Setup pans;
    // The right half begins at the middle of the picture.
    pans.rightHalfFrom
        = [this](platform::PanGestureRecognizer *) { return m_view ? m_view->VideoView()->frame().center().x() : 0; };
    pans.brightnessPicture = QStringLiteral("更多-屏幕亮度-大");
    pans.seeking = this;
    // The mute shows on the full-screen button's place only in landscape.
    pans.muteButton
        = [this]() -> platform::Button * { return m_view && landscapeNow() ? m_view->btnFullScreen() : nullptr; };
    m_pans = new PlayerPans(std::move(pans), this);
    // The tick reports the position by signal, and this connection is what moves the label and
    // slider.
    connect(this, &TitleControlsBinder::positionChanged, this, &TitleControlsBinder::showPosition);
}

TitleControlsBinder::~TitleControlsBinder()
{
    stop();
}

bool TitleControlsBinder::landscapeNow()
{
    auto *app = platform::Application::shared();
    auto *window = app ? app->keyWindow() : nullptr;
    return window && platform::isLandscape(window->orientation());
}

void TitleControlsBinder::bind(KVRPlayVideoView *view)
{
    // Drops every connection from the old view to this object before the new view is wired, so the
    // old view can no longer drive the controls.
    if (m_view)
        m_view->disconnect(this);
    stop();
    m_view = view;
    // A thumb still held on the old view would otherwise keep the new slider from following
    // playback.
    m_held = false;
    if (!view)
        return;
    using V = KVRPlayVideoView;
    connect(view, &V::surfaceTapped, this, &TitleControlsBinder::onSingleTap);
    connect(view, &V::toggleRequested, this, &TitleControlsBinder::onPlayToggle);
    connect(view, &V::seekPressed, this, [this] { m_held = true; });
    connect(view, &V::seekMoved, this, &TitleControlsBinder::onSeekMoved);
    connect(view, &V::seekReleased, this, &TitleControlsBinder::onSeekReleased);
    connect(view, &V::seekCancelled, this, &TitleControlsBinder::onSeekCancelled);
    connect(view, &V::fullScreenRequested, this, &TitleControlsBinder::onFullScreen);
    connect(view, &V::panned, this, [this](platform::PanGestureRecognizer *pan) { m_pans->handle(pan, m_view); });
    // The receiver here is the view itself, so this connection is not removed by the disconnect at
    // the next bind.
    connect(view, &V::playerSetUp, view, &V::showLoadingVideo);
    connect(view, &V::bufferingStarted, this, [this] {
        if (auto *player = m_view->myMedia())
            player->pause();
        BufferingRingPopup::showActivityWithProgressFloat(0, m_view);
    });
    connect(view, &V::bufferingProgress, this,
            [](int percent) { BufferingRingPopup::setProgressFloat(percent / 100.0); });
    connect(view, &V::bufferingEnded, this, [this] {
        if (auto *player = m_view->myMedia())
            player->start();
        m_view->stopLoadingVideo();
        BufferingRingPopup::removeView();
    });
}

void TitleControlsBinder::startTicking(qint64 durationMs)
{
    if (!m_view)
        return;
    stop();
    m_durationMs = durationMs;
    m_ticking = true;
    // The label shows whole seconds: 125,900 ms becomes 125 s.
    m_view->totalTime()->setText(PlayTitle::timeFormatted(durationMs / 1000));
    m_timer = platform::Scheduler::shared().schedule(
        PlayerControlRules::kTickMs, true, [this] { tick(); }, this);
}

void TitleControlsBinder::stop()
{
    m_ticking = false;
    if (m_timer.isValid())
        m_timer.invalidate();
    m_timer = platform::Timer();
}

void TitleControlsBinder::tick()
{
    if (!m_view)
        return;
    const bool barVisible = m_view->operationView() && m_view->operationView()->isVisible();
    // The thumb being held takes precedence over the hiding rule on every tick.
    if (m_held) {
        // Hiding would take the touch from the thumb: the bars stay while it is held and count
        // towards hiding from its release.
        m_TimingNumber = 0;
    } else if (PlayerControlRules::tick(barVisible, m_TimingNumber)) {
        // The rule says when the count calls for hiding. The banner goes with the bars only in
        // landscape, and the status bar then follows the bars.
        m_view->operationView()->setHidden(true);
        m_view->backAndShare()->setHidden(true);
        if (landscapeNow())
            m_view->adViewBanner()->setHidden(true);
        updateStatusBarForBars();
    }
    auto *player = m_view->myMedia();
    // Emitted on every tick, even while held; showPosition is what ignores it then.
    emit positionChanged(player ? player->getCurrentPosition() : 0);
}

void TitleControlsBinder::showPosition(qint64 positionMs)
{
    // Before startTicking, or while the bar is held, positions are ignored so a dragged thumb is
    // not pulled back.
    if (!m_view || !followsPosition())
        return;
    m_view->currentTime()->setText(PlayTitle::timeFormatted(positionMs / 1000));
    m_view->slider()->setValue(float(PlayerControlRules::sliderValue(positionMs, m_durationMs)));
}

void TitleControlsBinder::updateStatusBarForBars()
{
    auto *app = platform::Application::shared();
    if (!app || !m_view)
        return;
    // The status bar hides only in landscape with the top bar hidden.
    app->setStatusBarHidden(landscapeNow() && m_view->backAndShare()->isHidden());
}

void TitleControlsBinder::onSingleTap()
{
    auto *bar = m_view->operationView();
    // Showing the bar restarts the count, so it stays up for its full time.
    if (bar->isHidden()) {
        m_TimingNumber = 0;
        bar->setHidden(false);
    } else {
        bar->setHidden(true);
    }
    // The top bar flips on its own state rather than copying the bottom bar, and the landscape
    // banner follows the top bar.
    m_view->backAndShare()->setHidden(!m_view->backAndShare()->isHidden());
    if (landscapeNow())
        m_view->adViewBanner()->setHidden(m_view->backAndShare()->isHidden());
    updateStatusBarForBars();
}

void TitleControlsBinder::onPlayToggle()
{
    auto *player = m_view->myMedia();
    if (!player)
        return;
    if (player->isPlaying()) {
        // Only this user toggle emits the signal; the buffering pause does not.
        emit pausedByUser();
        player->pause();
    } else {
        player->start();
    }
}

void TitleControlsBinder::onSeekMoved(float value)
{
    // While dragging, the label shows the target; playback is untouched until the release.
    m_view->currentTime()->setText(PlayTitle::timeFormatted(qint64(value * float(m_durationMs) / 1000.0f)));
}

void TitleControlsBinder::onSeekReleased(float value)
{
    m_held = false;
    // The slider value is a fraction of the duration: 0.25 of 3,600,000 ms seeks to 900,000 ms.
    if (auto *player = m_view->myMedia())
        player->seekTo(qint64(double(value) * double(m_durationMs)));
}

void TitleControlsBinder::onSeekCancelled()
{
    m_held = false;
    auto *player = m_view->myMedia();
    // Shows the live position at once instead of waiting for the next tick.
    showPosition(player ? player->getCurrentPosition() : 0);
}

void TitleControlsBinder::onFullScreen()
{
    // In portrait the button asks for full screen. In landscape the same button is the mute button
    // handed to the pans.
    if (!landscapeNow()) {
        emit fullScreenRequested();
        return;
    }
    m_pans->toggleMute();
}

void TitleControlsBinder::panSeekBegan()
{
    m_held = true;
}

QString TitleControlsBinder::panSeekStep(bool forwards)
{
    // Each step moves the slider from its current value by the rule's pan step, and the label
    // shows the target in whole seconds.
    const double value = PlayerControlRules::panSeek(m_view->slider()->value(), m_durationMs, forwards);
    m_view->slider()->setValue(float(value));
    const QString shown = PlayTitle::timeFormatted(qint64(value * double(m_durationMs) / 1000.0));
    m_view->currentTime()->setText(shown);
    return shown;
}

void TitleControlsBinder::panSeekEnded(bool seek)
{
    m_held = false;
    // A pan that ends without seeking only releases the hold, so the next tick moves the slider
    // back to the position.
    if (auto *player = m_view ? m_view->myMedia() : nullptr; player && seek)
        player->seekTo(qint64(double(m_view->slider()->value()) * double(m_durationMs)));
}
