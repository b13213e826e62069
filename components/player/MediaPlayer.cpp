#include "components/player/MediaPlayer.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <atomic>
#include <iterator>
#include <utility>
#include <vector>

namespace components {

namespace {

MediaPlayer *installed = nullptr;
bool pending = false;

// Who waits for the shared instance; main thread only.
struct Waiter
{
    QPointer<QObject> context;
    std::function<void()> ready;
};

std::vector<Waiter> &waiters()
{
    static std::vector<Waiter> list;
    return list;
}

// An object of the main thread that the module's worker posts its announcement to; made by the
// first waiter, so it is there whenever someone waits.
std::atomic<QObject *> announcer {nullptr};

void answerWaiters()
{
    if (!MediaPlayer::sharedInstanceReady())
        return;
    // A waiter may wait again (or destroy another's context) while it is answered. One answered
    // may take what made the player ready (its libmpv instance): the rest wait on for the next.
    std::vector<Waiter> answered = std::exchange(waiters(), {});
    for (auto waiter = answered.begin(); waiter != answered.end(); ++waiter) {
        if (!waiter->context)
            continue;
        if (!MediaPlayer::sharedInstanceReady()) {
            std::move(waiter, answered.end(), std::back_inserter(waiters()));
            return;
        }
        waiter->ready();
    }
}

} // namespace

bool mediaPlayerInstalled()
{
    return installed != nullptr;
}

MediaPlayer *MediaPlayer::sharedInstance()
{
    if (installed)
        return installed;
    static MediaPlayer *production = [] {
        MediaPlayer *player = makeProductionMediaPlayer();
        // Those who wait for the player to be ready to set up hear when it is.
        player->setReadyNotice(announceSharedInstanceReady);
        // The player's threads must be gone before the application object is.
        qAddPostRoutine([] { production->unSetupPlayer(); });
        return player;
    }();
    return production;
}

void MediaPlayer::setSharedInstance(MediaPlayer *player)
{
    installed = player;
    if (std::exchange(pending, false))
        announceSharedInstanceReady();
}

bool MediaPlayer::sharedInstanceReady()
{
    if (pending)
        return false;
    if (installed)
        return true;
    return productionMediaPlayerLoaded() && sharedInstance()->readyToSetUp();
}

void MediaPlayer::whenSharedInstanceReady(QObject *context, std::function<void()> ready)
{
    if (!announcer.load())
        announcer.store(new QObject()); // lives as long as the process
    if (sharedInstanceReady()) {
        ready();
        return;
    }
    waiters().push_back({context, std::move(ready)});
    if (!pending)
        preloadModule(); // begins the load unless it has begun; its end is announced
}

void MediaPlayer::setSharedInstancePending()
{
    pending = true;
}

void announceSharedInstanceReady()
{
    if (QObject *target = announcer.load())
        QMetaObject::invokeMethod(target, &answerWaiters, Qt::QueuedConnection);
}

} // namespace components
