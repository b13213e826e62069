#include "components/player/MpvMediaPlayer.h"

#include <mpv/client.h>
#include <mpv/render.h>

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QPainter>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <cstring>

namespace components {

namespace {

// The software renderer wants rows and the buffer start aligned to 64 bytes.
constexpr int kAlign = 64;

void setOption(mpv_handle *mpv, const char *name, const QByteArray &value)
{
    // Unknown options are not fatal: the list covers several libmpv versions.
    mpv_set_option_string(mpv, name, value.constData());
}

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

// ---------------------------------------------------------------------------------------------
// VideoSurface

struct VideoSurface::Buffer
{
    QSize size;
    qsizetype stride = 0;
    void *data = nullptr;
    QImage image; // wraps data

    ~Buffer() { std::free(data); }

    bool ensure(const QSize &wanted)
    {
        if (wanted == size && data)
            return true;
        std::free(data);
        data = nullptr;
        image = QImage();
        size = wanted;
        if (wanted.isEmpty())
            return false;
        stride = (qsizetype(wanted.width()) * 4 + kAlign - 1) / kAlign * kAlign;
        const size_t bytes = size_t(stride) * size_t(wanted.height());
        data = std::aligned_alloc(kAlign, (bytes + kAlign - 1) / kAlign * kAlign);
        if (!data)
            return false;
        std::memset(data, 0, bytes);
        image = QImage(static_cast<uchar *>(data), wanted.width(), wanted.height(), stride, QImage::Format_RGB32);
        return true;
    }
};

VideoSurface::VideoSurface(QWidget *carrier, MpvMediaPlayer *player)
    : QWidget(carrier)
    , m_buffer(std::make_unique<Buffer>())
    , m_player(player)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_OpaquePaintEvent);
    if (carrier) {
        setGeometry(carrier->rect());
        carrier->installEventFilter(this);
    }
    lower();
    show();
}

VideoSurface::~VideoSurface() = default;

QImage VideoSurface::currentImage() const
{
    if (m_buffer->image.isNull())
        return {};
    return m_buffer->image.copy();
}

bool VideoSurface::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget()) {
        if (event->type() == QEvent::Resize) {
            setGeometry(parentWidget()->rect());
            // The next rendered frame takes the new size; ask for one now.
            if (m_player && m_player->surface() == this) {
                m_player->m_redrawWanted = true;
                m_player->scheduleRender();
            }
        } else if (event->type() == QEvent::ChildAdded) {
            lower(); // stay beneath everything the carrier holds
        }
    }
    return QWidget::eventFilter(watched, event);
}

void VideoSurface::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (m_buffer->image.isNull()) {
        painter.fillRect(rect(), Qt::black);
        return;
    }
    painter.drawImage(rect(), m_buffer->image);
}

bool VideoSurface::renderFrom(mpv_render_context *context)
{
    // A hidden carrier gets its resize events only when shown: follow its size here too.
    if (parentWidget() && geometry() != parentWidget()->rect())
        setGeometry(parentWidget()->rect());
    mpv_render_frame_info next {};
    mpv_render_param query[] = {{MPV_RENDER_PARAM_NEXT_FRAME_INFO, &next}, {MPV_RENDER_PARAM_INVALID, nullptr}};
    const bool newFrame = mpv_render_context_get_info(context, query[0]) >= 0
        && (next.flags & MPV_RENDER_FRAME_INFO_PRESENT) && !(next.flags & MPV_RENDER_FRAME_INFO_REDRAW);
    const qreal ratio = devicePixelRatioF();
    const QSize wanted(qMax(1, qRound(width() * ratio)), qMax(1, qRound(height() * ratio)));
    if (!m_buffer->ensure(wanted))
        return false;
    int size[2] = {wanted.width(), wanted.height()};
    char format[] = "bgr0";
    size_t stride = size_t(m_buffer->stride);
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_SW_SIZE, size},      {MPV_RENDER_PARAM_SW_FORMAT, format},
        {MPV_RENDER_PARAM_SW_STRIDE, &stride}, {MPV_RENDER_PARAM_SW_POINTER, m_buffer->data},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    if (mpv_render_context_render(context, params) < 0)
        return false;
    update();
    if (newFrame) {
        ++m_frameCount;
        emit frameDrawn();
    }
    return true;
}

void VideoSurface::clear()
{
    if (m_buffer->data)
        std::memset(m_buffer->data, 0, size_t(m_buffer->stride) * size_t(m_buffer->size.height()));
    update();
}

// ---------------------------------------------------------------------------------------------
// MpvMediaPlayer

MpvMediaPlayer::MpvMediaPlayer() = default;

MpvMediaPlayer::~MpvMediaPlayer()
{
    unSetupPlayer();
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

    // libmpv refuses to start unless numbers are formatted the C way.
    std::setlocale(LC_NUMERIC, "C");
    mpv_handle *mpv = mpv_create();
    if (!mpv)
        return false;

    // Nothing from the user's set-up and nothing that runs code or other programs.
    setOption(mpv, "config", "no");
    setOption(mpv, "load-scripts", "no");
    setOption(mpv, "ytdl", "no");
    setOption(mpv, "osc", "no");
    setOption(mpv, "load-stats-overlay", "no");
    setOption(mpv, "load-osd-console", "no");
    setOption(mpv, "load-auto-profiles", "no");
    setOption(mpv, "input-default-bindings", "no");
    setOption(mpv, "input-builtin-bindings", "no");
    setOption(mpv, "input-vo-keyboard", "no");
    setOption(mpv, "input-terminal", "no");
    setOption(mpv, "input-ipc-server", "");
    setOption(mpv, "terminal", "no");
    setOption(mpv, "load-unsafe-playlists", "no");
    setOption(mpv, "sub-auto", "no");
    setOption(mpv, "audio-file-auto", "no");
    setOption(mpv, "cover-art-auto", "no");
    setOption(mpv, "autoload-files", "no");
    setOption(mpv, "save-position-on-quit", "no");
    setOption(mpv, "resume-playback", "no");

    setOption(mpv, "network-timeout", QByteArray::number(networkTimeoutSeconds));
    setOption(mpv, "demuxer-max-bytes", QByteArray::number(m_bufferSize));
    setOption(mpv, "demuxer-max-back-bytes", QByteArray::number(m_bufferSize));

    setOption(mpv, "vo", "libmpv");
    setOption(mpv, "hwdec", "no");
    setOption(mpv, "idle", "yes");
    setOption(mpv, "keep-open", "no");
    setOption(mpv, "pause", "yes");
    if (!m_audioOutput.isEmpty())
        setOption(mpv, "ao", m_audioOutput.toUtf8());
    // The picture is drawn on the main thread. Frames reach it at their display time, rather
    // than the drawing waiting for that time (up to 50 ms a frame, with the main thread stuck).
    setOption(mpv, "video-timing-offset", "0");

    setDelegate(listener);
    if (listener) {
        listener->setupManagerPreference(this);
        listener->setupPlayerPreference(this);
    }
    // What the delegate chose on the way, as options: they cost no round trip to libmpv's
    // thread once it runs.
    setOption(mpv, "volume", QByteArray::number(qRound(m_volume * 100)));
    const FillOptions fill = fillOptions(m_fillMode);
    setOption(mpv, "video-unscaled", fill.unscaled);
    setOption(mpv, "panscan", fill.panscan);
    setOption(mpv, "keepaspect", fill.keepaspect);

    if (mpv_initialize(mpv) < 0) {
        mpv_terminate_destroy(mpv);
        setDelegate(nullptr);
        return false;
    }

    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_API_TYPE, const_cast<char *>(MPV_RENDER_API_TYPE_SW)},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    mpv_render_context *render = nullptr;
    if (mpv_render_context_create(&render, mpv, params) < 0) {
        mpv_terminate_destroy(mpv);
        setDelegate(nullptr);
        return false;
    }

    m_mpv = mpv;
    m_render = render;
    m_carrier = carrier;
    m_surface = new VideoSurface(carrier, this);
    m_carrierGone = connect(carrier, &QObject::destroyed, this, [this] { unSetupPlayer(); });

    mpv_observe_property(mpv, 0, "paused-for-cache", MPV_FORMAT_FLAG);
    mpv_observe_property(mpv, 0, "cache-buffering-state", MPV_FORMAT_INT64);
    mpv_observe_property(mpv, 0, "cache-speed", MPV_FORMAT_INT64);
    mpv_observe_property(mpv, 0, "frame-drop-count", MPV_FORMAT_INT64);
    mpv_observe_property(mpv, 0, "video-codec", MPV_FORMAT_STRING);

    mpv_set_wakeup_callback(
        mpv, [](void *self) { static_cast<MpvMediaPlayer *>(self)->scheduleEvents(); }, this);
    mpv_render_context_set_update_callback(
        render, [](void *self) { static_cast<MpvMediaPlayer *>(self)->scheduleRender(); }, this);
    return true;
}

void MpvMediaPlayer::unSetupPlayer()
{
    ++m_generation;
    m_state = State::Idle;
    m_source.clear();
    m_sourceError.clear();
    m_entryId = -1;
    m_buffering = false;
    m_bufferPercent = 100;
    if (m_carrierGone)
        disconnect(m_carrierGone);
    if (m_render) {
        mpv_render_context_set_update_callback(m_render, nullptr, nullptr);
        mpv_render_context_free(m_render);
        m_render = nullptr;
    }
    if (m_mpv) {
        mpv_set_wakeup_callback(m_mpv, nullptr, nullptr);
        mpv_terminate_destroy(m_mpv);
        m_mpv = nullptr;
    }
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
    m_seeking = false;
    m_buffering = false;
    m_bufferPercent = 100;
    m_droppedFrames = 0;

    // Each item gets a player of its own: the delegate is asked for its preferences again.
    if (MediaPlayerDelegate *d = delegate())
        d->setupPlayerPreference(this);
    if (!m_mpv)
        return; // the delegate tore the player down
    if (m_source.isEmpty()) {
        failPreparation(m_sourceError.isEmpty() ? QStringLiteral("no source") : m_sourceError);
        return;
    }
    mpv_set_property_string(m_mpv, "pause", "yes");
    const QByteArray path = m_source.toUtf8();
    // What an item may open in turn (HLS segments, the files of a segment list) is limited by
    // libmpv's origin rules: an item from the network opens nothing local, and no unsafe protocol.
    const char *command[] = {"loadfile", path.constData(), "replace", nullptr};
    if (mpv_command(m_mpv, command) < 0) {
        failPreparation(QStringLiteral("cannot open"));
        return;
    }
    // The new item is the only playlist entry; its id tells its events from older ones.
    int64_t id = -1;
    if (mpv_get_property(m_mpv, "playlist/0/id", MPV_FORMAT_INT64, &id) >= 0)
        m_entryId = id;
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
    if (m_mpv && m_state == State::Prepared)
        mpv_set_property_string(m_mpv, "pause", "no");
}

void MpvMediaPlayer::pause()
{
    if (m_mpv && m_state == State::Prepared)
        mpv_set_property_string(m_mpv, "pause", "yes");
}

bool MpvMediaPlayer::isPlaying() const
{
    if (!m_mpv || m_state != State::Prepared)
        return false;
    int paused = 1;
    mpv_get_property(m_mpv, "pause", MPV_FORMAT_FLAG, &paused);
    return !paused;
}

void MpvMediaPlayer::seekTo(qint64 msec)
{
    if (!m_mpv || m_state != State::Prepared)
        return;
    int seekable = 0;
    if (mpv_get_property(m_mpv, "seekable", MPV_FORMAT_FLAG, &seekable) < 0 || !seekable) {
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
    if (mpv_command(m_mpv, command) >= 0)
        m_seeking = true;
}

double MpvMediaPlayer::doubleProperty(const char *name, double fallback) const
{
    double value = fallback;
    if (!m_mpv || mpv_get_property(m_mpv, name, MPV_FORMAT_DOUBLE, &value) < 0)
        return fallback;
    return value;
}

qint64 MpvMediaPlayer::getCurrentPosition() const
{
    if (m_state != State::Prepared)
        return 0;
    return qMax<qint64>(0, qint64(doubleProperty("time-pos", 0) * 1000.0));
}

qint64 MpvMediaPlayer::getDuration() const
{
    if (m_state != State::Prepared)
        return 0;
    return qMax<qint64>(0, qint64(doubleProperty("duration", 0) * 1000.0));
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
    ++m_generation;
    m_state = State::Idle;
    m_source.clear();
    m_sourceError.clear();
    m_entryId = -1;
    m_entryStarted = false;
    m_seeking = false;
    m_buffering = false;
    m_bufferPercent = 100;
    if (m_mpv) {
        const char *command[] = {"stop", nullptr};
        mpv_command(m_mpv, command);
        mpv_set_property_string(m_mpv, "pause", "yes");
    }
    if (m_surface)
        m_surface->clear();
}

// Called on libmpv's threads: only hand the work to the main thread.
void MpvMediaPlayer::scheduleEvents()
{
    if (!m_eventsQueued.exchange(true))
        QMetaObject::invokeMethod(this, &MpvMediaPlayer::drainEvents, Qt::QueuedConnection);
}

void MpvMediaPlayer::scheduleRender()
{
    if (!m_renderQueued.exchange(true))
        QMetaObject::invokeMethod(this, &MpvMediaPlayer::renderFrame, Qt::QueuedConnection);
}

void MpvMediaPlayer::renderFrame()
{
    m_renderQueued = false;
    if (!m_render || !m_surface)
        return;
    // A new frame must be taken (the video output waits for it); a resize redraws the last one.
    const bool newFrame = mpv_render_context_update(m_render) & MPV_RENDER_UPDATE_FRAME;
    if (newFrame || m_redrawWanted) {
        m_redrawWanted = false;
        m_surface->renderFrom(m_render);
    }
}

void MpvMediaPlayer::drainEvents()
{
    m_eventsQueued = false;
    while (m_mpv) {
        mpv_event *event = mpv_wait_event(m_mpv, 0);
        if (!event || event->event_id == MPV_EVENT_NONE)
            break;
        // A handler may reset or tear the player down; the loop re-checks m_mpv.
        handleEvent(*event);
    }
}

void MpvMediaPlayer::handleEvent(const mpv_event &event)
{
    switch (event.event_id) {
    case MPV_EVENT_START_FILE: {
        const auto *start = static_cast<const mpv_event_start_file *>(event.data);
        if (m_state == State::Preparing && start && start->playlist_entry_id == m_entryId)
            m_entryStarted = true;
        break;
    }
    case MPV_EVENT_FILE_LOADED:
        // Events arrive in order: the file loaded belongs to the last started entry.
        if (m_state == State::Preparing && m_entryStarted) {
            m_state = State::Prepared;
            if (MediaPlayerDelegate *d = delegate())
                d->didPrepared(this, QVariant());
        }
        break;
    case MPV_EVENT_END_FILE: {
        const auto *end = static_cast<const mpv_event_end_file *>(event.data);
        if (!end || end->playlist_entry_id != m_entryId || m_entryId < 0)
            break;
        if (m_state != State::Preparing && m_state != State::Prepared)
            break;
        if (end->reason == MPV_END_FILE_REASON_REDIRECT) {
            // A playlist or a folder is not one playable item: its entries are not played.
            finishItem();
            if (MediaPlayerDelegate *d = delegate())
                d->error(this, QStringLiteral("not a playable item"));
            break;
        }
        if (end->reason != MPV_END_FILE_REASON_EOF && end->reason != MPV_END_FILE_REASON_ERROR)
            break;
        const bool wasPrepared = m_state == State::Prepared;
        // The item is over; libmpv must not go on to further entries of a playlist.
        finishItem();
        if (end->reason == MPV_END_FILE_REASON_EOF && wasPrepared) {
            if (MediaPlayerDelegate *d = delegate())
                d->playbackComplete(this, QVariant());
        } else {
            // An item that ends before it was loaded failed to open, whatever the reason says.
            const QString message = end->reason == MPV_END_FILE_REASON_ERROR
                ? QString::fromUtf8(mpv_error_string(end->error))
                : QStringLiteral("no playable streams");
            if (MediaPlayerDelegate *d = delegate())
                d->error(this, message);
        }
        break;
    }
    case MPV_EVENT_PLAYBACK_RESTART:
        if (m_seeking && m_state == State::Prepared) {
            m_seeking = false;
            if (MediaPlayerDelegate *d = delegate())
                d->seekComplete(this, getCurrentPosition());
        }
        break;
    case MPV_EVENT_PROPERTY_CHANGE:
        if (event.data)
            handlePropertyChange(*static_cast<const mpv_event_property *>(event.data));
        break;
    default:
        break;
    }
}

void MpvMediaPlayer::handlePropertyChange(const mpv_event_property &property)
{
    if (m_state != State::Prepared || property.format == MPV_FORMAT_NONE || !property.data)
        return;
    const char *name = property.name;
    if (std::strcmp(name, "paused-for-cache") == 0) {
        const bool waiting = *static_cast<int *>(property.data) != 0;
        if (waiting == m_buffering)
            return;
        m_buffering = waiting;
        if (waiting) {
            m_bufferPercent = 0;
            if (MediaPlayerDelegate *d = delegate())
                d->bufferingStart(this, QVariant());
        } else {
            m_bufferPercent = 100;
            if (MediaPlayerDelegate *d = delegate())
                d->bufferingEnd(this, QVariant());
        }
    } else if (std::strcmp(name, "cache-buffering-state") == 0) {
        if (!m_buffering)
            return;
        const int percent = int(std::clamp<int64_t>(*static_cast<int64_t *>(property.data), 0, 100));
        m_bufferPercent = percent;
        if (MediaPlayerDelegate *d = delegate())
            d->bufferingUpdate(this, percent);
    } else if (std::strcmp(name, "cache-speed") == 0) {
        if (MediaPlayerDelegate *d = delegate())
            d->downloadRate(this, qint64(*static_cast<int64_t *>(property.data) / 1024));
    } else if (std::strcmp(name, "frame-drop-count") == 0) {
        const qint64 dropped = *static_cast<int64_t *>(property.data);
        if (MediaPlayerDelegate *d = delegate(); d && dropped > m_droppedFrames)
            d->videoTrackLagging(this, dropped);
        m_droppedFrames = dropped;
    } else if (std::strcmp(name, "video-codec") == 0) {
        if (MediaPlayerDelegate *d = delegate())
            d->decodingSchemeChanged(this, QString::fromUtf8(*static_cast<char **>(property.data)));
    }
}

} // namespace components
