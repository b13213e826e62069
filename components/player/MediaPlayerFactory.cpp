#include "components/player/MediaPlayer.h"
#include "components/player/MpvMediaPlayer.h"

namespace components {

// The production player is the libmpv one.
MediaPlayer *makeProductionMediaPlayer()
{
    return new MpvMediaPlayer();
}

} // namespace components
