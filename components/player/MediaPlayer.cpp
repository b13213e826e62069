#include "components/player/MediaPlayer.h"

#include <QCoreApplication>

namespace components {

namespace {

MediaPlayer *installed = nullptr;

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
        // The player's threads must be gone before the application object is.
        qAddPostRoutine([] { production->unSetupPlayer(); });
        return player;
    }();
    return production;
}

void MediaPlayer::setSharedInstance(MediaPlayer *player)
{
    installed = player;
}

} // namespace components
