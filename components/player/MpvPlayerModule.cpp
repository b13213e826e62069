// The entry point of the libmpv player module. The application does not link libmpv: the
// production factory loads this module, and with it libmpv, when the first player is made.

#include "components/player/MpvMediaPlayer.h"

extern "C" Q_DECL_EXPORT components::MediaPlayer *corvanta_make_media_player()
{
    return new components::MpvMediaPlayer();
}

// Called on the preload worker once the module is loaded: see MpvMediaPlayer::prepareAhead().
extern "C" Q_DECL_EXPORT void corvanta_prepare_media_player()
{
    components::MpvMediaPlayer::prepareAhead();
}

// Called on the preload worker within the load, after the set-up ahead: finds the audio output.
extern "C" Q_DECL_EXPORT void corvanta_finish_preparing_media_player()
{
    components::MpvMediaPlayer::findAudioOutputAhead();
}
