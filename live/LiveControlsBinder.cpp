#include "live/LiveControlsBinder.h"

#include "live/LiveDecisions.h"
#include "live/LivePlayView.h"

#include "platform/ui/Application.h"
#include "platform/ui/Gesture.h"

LiveControlsBinder::LiveControlsBinder(QObject *parent)
    : QObject(parent)
{
    PlayerPans::Setup pans;
    // The right half begins at the middle of the surface the pan is on.
    pans.rightHalfFrom = [](platform::PanGestureRecognizer *pan) {
        const QWidget *surface = pan->view();
        return surface ? surface->width() / 2.0 : 0;
    };
    pans.brightnessFromScreen = true;
    pans.muteButton = [this]() -> platform::Button * { return m_view ? m_view->btnSound() : nullptr; };
    m_pans = new PlayerPans(std::move(pans), this);
}

LiveControlsBinder::~LiveControlsBinder()
{
    stop();
}

void LiveControlsBinder::bind(LivePlayView *view)
{
    if (m_view)
        m_view->disconnect(this);
    m_view = view;
    m_active = view != nullptr;
    if (!view)
        return;
    using V = LivePlayView;
    connect(view, &V::surfaceTapped, this, &LiveControlsBinder::onSingleTap);
    connect(view, &V::surfaceDoubleTapped, this, &LiveControlsBinder::onDoubleTap);
    connect(view, &V::playRequested, this, &LiveControlsBinder::togglePlayback);
    connect(view, &V::soundRequested, this, [this] { m_pans->toggleMute(); });
    connect(view, &V::panned, this, [this](platform::PanGestureRecognizer *pan) { m_pans->handle(pan, m_view); });
    connect(view, &V::bufferingStarted, this, &LiveControlsBinder::onBufferingStart);
    connect(view, &V::bufferingProgress, this, &LiveControlsBinder::onBufferingUpdate);
    connect(view, &V::bufferingEnded, this, &LiveControlsBinder::onBufferingEnd);
}

void LiveControlsBinder::stop()
{
    m_active = false;
    m_barsTimer.invalidate();
    m_barsTimer = platform::Timer();
}

// ---------------------------------------------------------------------------------------------
// Bars

void LiveControlsBinder::setTopBarHidden(bool hidden)
{
    if (!m_view)
        return;
    m_view->backShareListView()->setHidden(hidden);
    if (!m_active)
        return;
    platform::Application::setSharedStatusBarHidden(hidden);
    emit topBarHiddenChanged(hidden);
}

void LiveControlsBinder::hideBars()
{
    if (!m_view)
        return;
    setTopBarHidden(true);
    m_view->operationView()->setHidden(true);
}

void LiveControlsBinder::scheduleHidingBars()
{
    // A timer that is replaced is not stopped: an earlier one that fires only hides the bars.
    m_barsTimer = platform::Scheduler::shared().schedule(
        Live::kBarsHideMs, false, [this] { hideBars(); }, this);
}

void LiveControlsBinder::onSingleTap()
{
    if (!m_view)
        return;
    emit surfaceTapped();
    platform::View *bottom = m_view->operationView();
    if (bottom->isHidden()) {
        bottom->setHidden(false);
        scheduleHidingBars();
    } else {
        // The timer fires at the next turn of the event loop, after the top bar below.
        m_barsTimer.setFireDate(0);
        bottom->setHidden(true);
    }
    setTopBarHidden(!m_view->backShareListView()->isHidden());
}

void LiveControlsBinder::onDoubleTap()
{
    if (!m_view)
        return;
    setTopBarHidden(false);
    m_view->operationView()->setHidden(false);
    if (togglePlayback())
        scheduleHidingBars();
}

bool LiveControlsBinder::togglePlayback()
{
    auto *player = m_view ? m_view->myMedia() : nullptr;
    if (!player)
        return false;
    if (player->isPlaying()) {
        player->pause();
        emit pausedByUser();
        return false;
    }
    player->start();
    return true;
}

// ---------------------------------------------------------------------------------------------
// Buffering

void LiveControlsBinder::onBufferingStart()
{
    if (!m_view)
        return;
    if (auto *player = m_view->myMedia())
        player->pause();
    m_view->showLoadingProVideoView();
}

void LiveControlsBinder::onBufferingUpdate()
{
    if (!m_view)
        return;
    if (auto *player = m_view->myMedia())
        m_view->setprogressf(player->getBufferProgress() / 100.0);
}

void LiveControlsBinder::onBufferingEnd()
{
    if (!m_view)
        return;
    if (auto *player = m_view->myMedia())
        player->start();
    m_view->stopLoadingVideo();
    m_view->stopLoadingProVideoView();
}
