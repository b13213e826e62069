#pragma once

#include "playerkit/InterstitialBackLock.h"

#include "platform/ui/Scheduler.h"

#include <QObject>

#include <functional>

// The interstitial as both player screens run it: asked for, shown Interstitial::kShowDelayMs
// later, with the back button untouchable from the request until the ad expires or is
// dismissed, or Interstitial::kBackFreeAfterShowMs after it shows. A new request starts its own
// window: the older request's steps no longer apply.
//
// The screen adapts its ad component and its back button to `Steps`.
class InterstitialFlow : public QObject
{
    Q_OBJECT
public:
    struct Steps
    {
        // The request: the screen makes itself the ad's presenting screen.
        std::function<void()> ask;
        // The moment to show it.
        std::function<void()> show;
        // The back button takes touches (true) or not.
        std::function<void(bool touchable)> setBackTouchable;
    };

    explicit InterstitialFlow(Steps steps, QObject *parent = nullptr);
    ~InterstitialFlow() override;

    void request();
    // The ad expired or was dismissed: back is free.
    void adEnded();
    // Drops the pending steps (the screen is left); back stays as it is.
    void cancel();

    bool backTouchable() const;

private:
    void applyBackLock();

    Steps m_steps;
    Interstitial::BackLock m_lock;
    platform::Timer m_showTimer;
    platform::Timer m_freeTimer;
};
