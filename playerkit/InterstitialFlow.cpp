#include "playerkit/InterstitialFlow.h"

#include <utility>

InterstitialFlow::InterstitialFlow(Steps steps, QObject *parent)
    : QObject(parent)
    , m_steps(std::move(steps))
{}

InterstitialFlow::~InterstitialFlow()
{
    cancel();
}

bool InterstitialFlow::backTouchable() const
{
    return m_lock.touchable(platform::Scheduler::shared().now());
}

void InterstitialFlow::applyBackLock()
{
    if (m_steps.setBackTouchable)
        m_steps.setBackTouchable(backTouchable());
}

void InterstitialFlow::request()
{
    cancel();
    m_lock.request(platform::Scheduler::shared().now());
    applyBackLock();
    if (m_steps.ask)
        m_steps.ask();
    m_showTimer = platform::Scheduler::shared().schedule(
        Interstitial::kShowDelayMs, false,
        [this] {
            if (m_steps.show)
                m_steps.show();
            m_freeTimer = platform::Scheduler::shared().schedule(
                Interstitial::kBackFreeAfterShowMs, false, [this] { applyBackLock(); }, this);
        },
        this);
}

void InterstitialFlow::adEnded()
{
    m_lock.release();
    applyBackLock();
}

void InterstitialFlow::cancel()
{
    m_showTimer.invalidate();
    m_freeTimer.invalidate();
    m_showTimer = platform::Timer();
    m_freeTimer = platform::Timer();
}
