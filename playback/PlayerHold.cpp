#include "playback/PlayerHold.h"

#include "platform/ui/Device.h"

#include <QUrl>

PlayerHold::PlayerHold(components::MediaPlayerDelegate *notices, QObject *context)
    : m_notices(notices)
    , m_context(context)
{
}

PlayerHold::~PlayerHold()
{
    // A view that goes without releasing still leaves the shared player clean.
    QObject::disconnect(m_volumeFollowing);
    release();
}

void PlayerHold::take(QWidget *carrier)
{
    if (m_player)
        return;
    m_carrier = carrier;
    m_player = components::MediaPlayer::sharedInstance();
    setUp();
    // The player's volume is the system volume, which the pages' pans and mute buttons change.
    platform::SystemVolume *volume = platform::SystemVolume::shared();
    m_player->setVolume(volume->volume());
    if (!m_volumeFollowing)
        m_volumeFollowing = QObject::connect(volume, &platform::SystemVolume::volumeChanged, m_context,
                                             [this](qreal value) {
                                                 if (m_player)
                                                     m_player->setVolume(value);
                                             });
}

void PlayerHold::setUp()
{
    // A view plays with the standard buffer, whatever an earlier user of the player set.
    m_player->setBufferSize(components::MediaPlayer::defaultBufferSize);
    m_player->setupPlayer(m_carrier, m_notices);
}

void PlayerHold::play(const std::optional<QString> &url)
{
    if (!m_player || !url || url->isEmpty())
        return;
    m_player->setDataSource(QUrl(*url));
    m_player->prepareAsync();
}

void PlayerHold::release()
{
    if (!m_player)
        return;
    components::MediaPlayer *player = std::exchange(m_player, nullptr);
    if (player->carrierView() == m_carrier)
        player->unSetupPlayer();
}

void PlayerHold::retake()
{
    if (!m_player || m_player->carrierView() == m_carrier)
        return;
    setUp();
}
