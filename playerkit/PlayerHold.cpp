#include "playerkit/PlayerHold.h"

#include "platform/foundation/Timeline.h"
#include "platform/ui/Device.h"

PlayerHold::PlayerHold(components::MediaPlayerDelegate *notices, QObject *context)
    : m_notices(notices)
    , m_context(context)
{}

PlayerHold::~PlayerHold()
{
    // A view that goes without releasing still leaves the shared player clean.
    QObject::disconnect(m_volumeFollowing);
    release();
}

void PlayerHold::take(QWidget *carrier)
{
    if (m_player || m_waiting)
        return;
    m_carrier = carrier;
    await();
}

void PlayerHold::await()
{
    platform::Timeline::mark("player awaited");
    m_waiting = std::make_unique<QObject>();
    components::MediaPlayer::whenSharedInstanceReady(m_waiting.get(), [this] { attach(); });
}

void PlayerHold::attach()
{
    platform::Timeline::mark("player set up");
    m_waiting.reset();
    m_player = components::MediaPlayer::sharedInstance();
    setUp();
    // The player's volume is the system volume, which the pages' pans and mute buttons change.
    platform::SystemVolume *volume = platform::SystemVolume::shared();
    m_player->setVolume(volume->volume());
    if (!m_volumeFollowing)
        m_volumeFollowing
            = QObject::connect(volume, &platform::SystemVolume::volumeChanged, m_context, [this](qreal value) {
                  if (m_player)
                      m_player->setVolume(value);
              });
    if (std::optional<Source> kept = std::exchange(m_kept, std::nullopt))
        open(*kept);
}

void PlayerHold::setUp()
{
    // A view plays with the standard buffer, whatever an earlier user of the player set.
    m_player->setBufferSize(components::MediaPlayer::defaultBufferSize);
    m_player->setupPlayer(m_carrier, m_notices);
}

void PlayerHold::play(const std::optional<QString> &url)
{
    if (!url || url->isEmpty())
        return;
    open({QUrl(*url), {}, {}});
}

void PlayerHold::playSegments(const QString &directory, const QStringList &files)
{
    open({{}, directory, files});
}

void PlayerHold::open(const Source &source)
{
    if (m_waiting) {
        m_kept = source; // a later source replaces an earlier one
        return;
    }
    if (!m_player)
        return;
    if (source.files.isEmpty())
        m_player->setDataSource(source.url);
    else
        m_player->setDataSegmentsSource(source.directory, source.files);
    m_player->prepareAsync();
}

void PlayerHold::reset()
{
    m_kept.reset();
    if (m_player)
        m_player->reset();
}

void PlayerHold::release()
{
    m_waiting.reset();
    m_kept.reset();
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
    if (!components::MediaPlayer::sharedInstanceReady()) {
        // Not ready to be set up again yet (the view on top has just let it go, say): waited for
        // as at the first take, with what is asked meanwhile played when it comes.
        m_player = nullptr;
        await();
        return;
    }
    setUp();
}
