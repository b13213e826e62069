// The libmpv player itself: set-up and teardown and the commands of the item it plays. Its
// instances come from MpvInstancePool, draw on their own render thread (MpvInstance), report
// through MpvMediaPlayerEvents.cpp and are shown in a VideoSurface.

#include "components/player/MpvMediaPlayer.h"

#include "components/player/MpvInstance.h"
#include "components/player/MpvInstancePool.h"

#include <mpv/client.h>

#include <QCoreApplication>
#include <QDir>

#include <clocale>
#include <cstring>
#include <mutex>
#include <utility>

namespace components {

namespace {

// The libmpv settings of a fill mode.
struct FillOptions
{
    const char *unscaled;
    const char *panscan;
    const char *keepaspect;
};

FillOptions fillOptions(int mode)
{
    return {mode == VideoFillModeOriginal ? "yes" : "no", mode == VideoFillModeCrop ? "1.0" : "0.0",
            mode == VideoFillModeStretch ? "no" : "yes"};
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Paths and addresses

bool isAllowedAddress(const QUrl &url)
{
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return !url.host().isEmpty();
    if (scheme == QLatin1String("file"))
        return url.isLocalFile() && !url.toLocalFile().isEmpty();
    return false;
}

QString segmentsPath(const QString &directory, const QStringList &fileList)
{
    if (fileList.isEmpty() || directory.isEmpty())
        return {};
    const QString dir = QDir(directory).absolutePath();
    QString edl = QStringLiteral("edl://");
    bool first = true;
    for (const QString &name : fileList) {
        // Names are names within the directory, never paths leading elsewhere.
        if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")
            || name.contains(QLatin1Char('/')) || name.contains(QChar(0)))
            return {};
        const QByteArray path = (dir + QLatin1Char('/') + name).toUtf8();
        if (!first)
            edl += QLatin1Char(';');
        first = false;
        // The length-prefixed form takes any byte in a name (',', ';', '%', new lines).
        edl += QStringLiteral("%%1%").arg(path.size()) + QString::fromUtf8(path);
    }
    return edl;
}
MpvMediaPlayer::MpvMediaPlayer() = default;

MpvMediaPlayer::~MpvMediaPlayer()
{
    unSetupPlayer();
}

void MpvMediaPlayer::waitForTeardowns() const
{
    waitForBackgroundTeardowns();
}

quint64 MpvMediaPlayer::instancesMade() const
{
    return instancesStarted();
}

bool MpvMediaPlayer::hasInstanceAhead() const
{
    return instanceAheadReady();
}

void MpvMediaPlayer::holdInstanceAhead(bool held) const
{
    holdInstancesAhead(held);
}

bool MpvMediaPlayer::readyToSetUp()
{
    return instanceAheadAvailable();
}

void MpvMediaPlayer::setReadyNotice(std::function<void()> notice)
{
    setInstanceAheadNotice(std::move(notice));
}

void MpvMediaPlayer::prepareAhead()
{
    static std::once_flag closing;
    std::call_once(closing, [] {
        // The instance ready ahead goes with the application object, as the player's own does.
        qAddPostRoutine(closeInstancesAhead);
    });
    prepareInstanceAhead();
}

void MpvMediaPlayer::findAudioOutputAhead()
{
    components::findAudioOutputAhead();
}

void MpvMediaPlayer::setBufferSize(qint64 bytes)
{
    if (bytes > 0)
        m_bufferSize = bytes;
}

bool MpvMediaPlayer::setupPlayer(QWidget *carrier, MediaPlayerDelegate *listener)
{
    if (m_mpv)
        unSetupPlayer();
    if (!carrier)
        return false;

    m_paused = true;
    setDelegate(listener);
    if (listener) {
        listener->setupManagerPreference(this);
        listener->setupPlayerPreference(this);
    }

    // The instance made ahead when there is one, else one started here: only when none is made
    // ahead (or could not be), or for a caller that did not ask readyToSetUp() first.
    std::shared_ptr<MpvInstance> instance = takeInstanceAhead();
    if (!instance) {
        // libmpv refuses to start unless numbers are formatted the C way.
        std::setlocale(LC_NUMERIC, "C");
        instance = startInstance(audioDriversFound());
        if (!instance || !addRenderContext(*instance)) {
            setDelegate(nullptr);
            // Stopping what libmpv started of it is for the teardown thread.
            if (instance)
                tearDownInBackground(std::move(instance));
            return false;
        }
    }
    mpv_handle *mpv = instance->mpv;

    // What the delegate chose on the way; they take effect from the first item on.
    setOption(mpv, "demuxer-max-bytes", QByteArray::number(m_bufferSize));
    setOption(mpv, "demuxer-max-back-bytes", QByteArray::number(m_bufferSize));
    if (!m_audioOutput.isEmpty())
        setOption(mpv, "ao", m_audioOutput.toUtf8());
    setOption(mpv, "volume", QByteArray::number(qRound(m_volume * 100)));
    const FillOptions fill = fillOptions(m_fillMode);
    setOption(mpv, "video-unscaled", fill.unscaled);
    setOption(mpv, "panscan", fill.panscan);
    setOption(mpv, "keepaspect", fill.keepaspect);

    observeInstance(mpv);

    m_instance = std::move(instance);
    m_mpv = mpv;
    m_carrier = carrier;
    m_surface = new VideoSurface(carrier, this);
    m_renderSize = QSize();
    m_carrierGone = connect(carrier, &QObject::destroyed, this, [this] { unSetupPlayer(); });
    m_instance->setOwner(this);
    m_instance->startRendering();
    fitSurface();
    return true;
}

void MpvMediaPlayer::forgetItem()
{
    ++m_generation;
    m_state = State::Idle;
    m_source.clear();
    m_sourceError.clear();
    m_entryId = -1;
    m_entryStarted = false;
    m_fileLoaded = false;
    m_seekSent = false;
    m_seeking = false;
    m_readiness = {};
    m_seekable = false;
    m_buffering = false;
    m_bufferPercent = 100;
    m_droppedFrames = 0;
    m_timePos = 0;
    ++m_positionEpoch;
    m_positionAsked = false;
    m_length = 0;
}

void MpvMediaPlayer::unSetupPlayer()
{
    forgetItem();
    if (m_carrierGone)
        disconnect(m_carrierGone);
    if (m_instance) {
        // From here on nothing of the instance reaches this player or its views. A hook still
        // held is let go by the teardown worker.
        m_instance->setOwner(nullptr);
        tearDownInBackground(std::move(m_instance));
        m_instance.reset();
    }
    m_mpv = nullptr;
    delete m_surface.data();
    m_surface = nullptr;
    m_carrier = nullptr;
    setDelegate(nullptr);
}

void MpvMediaPlayer::setDataSource(const QUrl &url)
{
    if (isAllowedAddress(url)) {
        m_source = url.isLocalFile() ? url.toLocalFile() : QString::fromUtf8(url.toEncoded());
        m_sourceError.clear();
    } else {
        m_source.clear();
        m_sourceError = QStringLiteral("unsupported address");
    }
}

void MpvMediaPlayer::setDataSegmentsSource(const QString &directory, const QStringList &fileList)
{
    m_source = segmentsPath(directory, fileList);
    m_sourceError = m_source.isEmpty() ? QStringLiteral("invalid segment list") : QString();
}

void MpvMediaPlayer::prepareAsync()
{
    if (!m_mpv)
        return;
    ++m_generation;
    m_state = State::Preparing;
    m_entryId = -1;
    m_entryStarted = false;
    m_fileLoaded = false;
    m_seekSent = false;
    m_seeking = false;
    m_readiness = {};
    m_seekable = false;
    m_buffering = false;
    m_bufferPercent = 100;
    m_droppedFrames = 0;
    // A new item starts from a clear picture: the last frame of the one before (paused,
    // buffering, or never reset) never stands for it, even when it fails to open.
    clearPicture();

    // Each item gets a player of its own: the delegate is asked for its preferences again.
    if (MediaPlayerDelegate *d = delegate())
        d->setupPlayerPreference(this);
    if (!m_mpv)
        return; // the delegate tore the player down
    if (m_source.isEmpty()) {
        failPreparation(m_sourceError.isEmpty() ? QStringLiteral("no source") : m_sourceError);
        return;
    }
    setPaused(true);
    // The surface's size is the size the first frame is drawn at.
    fitSurface();
    const QByteArray path = m_source.toUtf8();
    // What an item may open in turn (HLS segments, the files of a segment list) is limited by
    // libmpv's origin rules: an item from the network opens nothing local, and no unsafe protocol.
    const char *command[] = {"loadfile", path.constData(), "replace", nullptr};
    mpv_node result {};
    if (mpv_command_ret(m_mpv, command, &result) < 0) {
        failPreparation(QStringLiteral("cannot open"));
        return;
    }
    // The new item is the only playlist entry; its id tells its events from older ones.
    if (result.format == MPV_FORMAT_NODE_MAP)
        for (int i = 0; i < result.u.list->num; ++i)
            if (std::strcmp(result.u.list->keys[i], "playlist_entry_id") == 0
                && result.u.list->values[i].format == MPV_FORMAT_INT64)
                m_entryId = result.u.list->values[i].u.int64;
    mpv_free_node_contents(&result);
}

void MpvMediaPlayer::setPaused(bool paused)
{
    // Pause changes only through this player: a value already set costs no round trip.
    if (!m_mpv || paused == m_paused)
        return;
    holdPosition();
    m_paused = paused;
    mpv_set_property_string(m_mpv, "pause", paused ? "yes" : "no");
}

void MpvMediaPlayer::finishItem()
{
    m_state = State::Ended;
    m_buffering = false;
    m_bufferPercent = 100;
    if (m_mpv) {
        const char *command[] = {"stop", nullptr};
        mpv_command(m_mpv, command);
    }
}

void MpvMediaPlayer::failPreparation(const QString &message)
{
    // Reported from the event loop, as a failure of an asynchronous preparation would be.
    const quint64 generation = m_generation;
    QMetaObject::invokeMethod(
        this,
        [this, generation, message] {
            if (generation != m_generation || m_state != State::Preparing)
                return;
            m_state = State::Ended;
            if (MediaPlayerDelegate *d = delegate())
                d->error(this, message);
        },
        Qt::QueuedConnection);
}

void MpvMediaPlayer::start()
{
    if (m_state == State::Prepared)
        setPaused(false);
}

void MpvMediaPlayer::pause()
{
    if (m_state == State::Prepared)
        setPaused(true);
}

bool MpvMediaPlayer::isPlaying() const
{
    return m_mpv && m_state == State::Prepared && !m_paused;
}

void MpvMediaPlayer::seekTo(qint64 msec)
{
    if (!m_mpv || m_state != State::Prepared)
        return;
    if (!m_seekable) {
        const quint64 generation = m_generation;
        QMetaObject::invokeMethod(
            this,
            [this, generation, msec] {
                if (MediaPlayerDelegate *d = delegate(); d && generation == m_generation)
                    d->notSeekable(this, msec);
            },
            Qt::QueuedConnection);
        return;
    }
    const QByteArray target = QByteArray::number(qMax<qint64>(0, msec) / 1000.0, 'f', 3);
    const char *command[] = {"seek", target.constData(), "absolute", nullptr};
    if (mpv_command_async(m_mpv, ++m_seekSerial, command) >= 0) {
        holdPosition();
        m_seekSent = true;
        m_seeking = false;
    }
}

qint64 MpvMediaPlayer::milliseconds(double seconds)
{
    return qMax<qint64>(0, qint64(seconds * 1000.0));
}

bool MpvMediaPlayer::positionMoves() const
{
    return m_mpv && m_state == State::Prepared && !m_paused && !m_buffering && !m_seekSent && !m_seeking;
}

double MpvMediaPlayer::positionNow() const
{
    double seconds = m_timePos;
    if (positionMoves() && m_timePosClock.isValid())
        seconds += double(m_timePosClock.nsecsElapsed()) / 1e9;
    return m_length > 0 ? std::min(seconds, m_length) : seconds;
}

void MpvMediaPlayer::setReportedPosition(double seconds)
{
    m_timePos = seconds;
    m_timePosClock.start();
}

void MpvMediaPlayer::holdPosition()
{
    setReportedPosition(positionNow());
    ++m_positionEpoch;
}

qint64 MpvMediaPlayer::getCurrentPosition() const
{
    if (m_state != State::Prepared)
        return 0;
    if (positionMoves() && !m_positionAsked)
        m_positionAsked = ask(Ask::Position, m_positionEpoch, "time-pos", MPV_FORMAT_DOUBLE);
    return milliseconds(positionNow());
}

qint64 MpvMediaPlayer::getDuration() const
{
    return m_state == State::Prepared ? milliseconds(m_length) : 0;
}

int MpvMediaPlayer::getBufferProgress() const
{
    return m_bufferPercent;
}

void MpvMediaPlayer::setVideoFillMode(int mode)
{
    m_fillMode = mode;
    applyFillMode();
}

void MpvMediaPlayer::applyFillMode()
{
    if (!m_mpv)
        return;
    const FillOptions fill = fillOptions(m_fillMode);
    mpv_set_property_string(m_mpv, "video-unscaled", fill.unscaled);
    mpv_set_property_string(m_mpv, "panscan", fill.panscan);
    mpv_set_property_string(m_mpv, "keepaspect", fill.keepaspect);
}

void MpvMediaPlayer::setVolume(double volume)
{
    m_volume = qBound(0.0, volume, 1.0);
    if (m_mpv) {
        double value = m_volume * 100.0;
        mpv_set_property(m_mpv, "volume", MPV_FORMAT_DOUBLE, &value);
    }
}

void MpvMediaPlayer::reset()
{
    forgetItem();
    // One round trip to libmpv: the next preparation pauses before it opens its item.
    if (m_mpv) {
        const char *command[] = {"stop", nullptr};
        mpv_command(m_mpv, command);
    }
    // Nothing drawn for the old item shows any more.
    clearPicture();
}

void MpvMediaPlayer::clearPicture()
{
    if (m_instance)
        m_instance->dropFrames();
    if (m_surface)
        m_surface->clear();
}

void MpvMediaPlayer::fitSurface()
{
    if (!m_surface || !m_instance)
        return;
    // A hidden carrier gets its resize events only when shown: follow its size here too.
    if (QWidget *carrier = m_surface->parentWidget(); carrier && m_surface->geometry() != carrier->rect())
        m_surface->setGeometry(carrier->rect());
    const qreal ratio = m_surface->devicePixelRatioF();
    const QSize pixels(qMax(1, qRound(m_surface->width() * ratio)), qMax(1, qRound(m_surface->height() * ratio)));
    if (pixels == m_renderSize)
        return;
    m_renderSize = pixels;
    m_instance->setTargetSize(pixels);
}

void MpvMediaPlayer::takeFrame(quint64 serial)
{
    if (!m_instance || m_instance->serial != serial || !m_surface)
        return;
    quint64 fresh = 0;
    if (m_instance->takeFrame(m_surface->m_frame, fresh))
        m_surface->frameShown(fresh);
    fitSurface();
}

} // namespace components
