// The libmpv player's side of libmpv's events: which properties it observes, and what the
// events, property changes and answers to its reads mean for the item being prepared or played.
// On the main thread nothing is read from libmpv by waiting for its core: what changes rarely is
// observed, and the rest is asked for without waiting, each answer matched to its question.

#include "components/player/MpvInstance.h"
#include "components/player/MpvMediaPlayer.h"

#include <mpv/client.h>

#include <algorithm>
#include <cstring>

namespace components {

namespace {

// The rotation of the video track the item will play, from its "track-list": tracks are not
// selected yet when the decoders are about to start, so the first video track (the default one,
// when one is marked) stands for it. 0 when there is none.
qint64 videoTrackRotation(const mpv_node &tracks)
{
    qint64 rotation = 0;
    bool found = false;
    if (tracks.format == MPV_FORMAT_NODE_ARRAY) {
        for (int i = 0; i < tracks.u.list->num; ++i) {
            const mpv_node &track = tracks.u.list->values[i];
            if (track.format != MPV_FORMAT_NODE_MAP)
                continue;
            bool video = false, isDefault = false, cover = false;
            qint64 degrees = 0;
            for (int k = 0; k < track.u.list->num; ++k) {
                const char *key = track.u.list->keys[k];
                const mpv_node &value = track.u.list->values[k];
                if (std::strcmp(key, "type") == 0 && value.format == MPV_FORMAT_STRING)
                    video = std::strcmp(value.u.string, "video") == 0;
                else if (std::strcmp(key, "default") == 0 && value.format == MPV_FORMAT_FLAG)
                    isDefault = value.u.flag != 0;
                else if (std::strcmp(key, "albumart") == 0 && value.format == MPV_FORMAT_FLAG)
                    cover = value.u.flag != 0;
                else if (std::strcmp(key, "demux-rotation") == 0 && value.format == MPV_FORMAT_INT64)
                    degrees = value.u.int64;
            }
            if (!video || cover)
                continue;
            if (!found || isDefault) {
                rotation = degrees;
                found = true;
                if (isDefault)
                    break;
            }
        }
    }
    return rotation;
}

constexpr int kAskShift = 56;
constexpr quint64 kEpochMask = (quint64(1) << kAskShift) - 1;

} // namespace

quint64 MpvMediaPlayer::replyId(Ask what, quint64 epoch)
{
    return (quint64(what) << kAskShift) | (epoch & kEpochMask);
}

bool MpvMediaPlayer::ask(Ask what, quint64 epoch, const char *name, int format) const
{
    return m_mpv && mpv_get_property_async(m_mpv, replyId(what, epoch), name, mpv_format(format)) >= 0;
}

void MpvMediaPlayer::observeInstance(mpv_handle *mpv)
{
    // Asked after an item is opened, before its decoders start: the item's rotation.
    mpv_hook_add(mpv, 0, "on_preloaded", 0);
    mpv_observe_property(mpv, 0, "paused-for-cache", MPV_FORMAT_FLAG);
    mpv_observe_property(mpv, 0, "cache-buffering-state", MPV_FORMAT_INT64);
    mpv_observe_property(mpv, 0, "cache-speed", MPV_FORMAT_INT64);
    mpv_observe_property(mpv, 0, "frame-drop-count", MPV_FORMAT_INT64);
    mpv_observe_property(mpv, 0, "video-codec", MPV_FORMAT_STRING);
    mpv_observe_property(mpv, 0, "duration", MPV_FORMAT_DOUBLE);
    mpv_observe_property(mpv, 0, "seekable", MPV_FORMAT_FLAG);
}

void MpvMediaPlayer::takeEvents(quint64 serial)
{
    if (!m_instance || m_instance->serial != serial)
        return;
    m_instance->eventsPosted = false;
    ++m_eventWakeups;
    // A handler may reset or tear the player down; the loop checks the instance each time.
    while (m_instance && m_instance->serial == serial) {
        mpv_event *event = mpv_wait_event(m_mpv, 0);
        if (!event || event->event_id == MPV_EVENT_NONE)
            break;
        handleEvent(*event);
    }
}

void MpvMediaPlayer::handleEvent(const mpv_event &event)
{
    switch (event.event_id) {
    case MPV_EVENT_START_FILE: {
        const auto *start = static_cast<const mpv_event_start_file *>(event.data);
        if (m_state == State::Preparing && start && start->playlist_entry_id == m_entryId) {
            m_entryStarted = true;
            if (m_instance)
                m_instance->acceptFrames();
        }
        break;
    }
    case MPV_EVENT_HOOK: {
        // Always let the hook go, whichever item it belongs to: libmpv waits for it.
        const auto *hook = static_cast<const mpv_event_hook *>(event.data);
        if (!hook)
            break;
        if (std::strcmp(hook->name, "on_preloaded") == 0 && m_instance && !m_instance->hookHeld
            && ask(Ask::Tracks, 0, "track-list", MPV_FORMAT_NODE)) {
            // Let go once the tracks are read (see takeReply()).
            m_instance->hookHeld = true;
            m_instance->heldHook = hook->id;
            break;
        }
        mpv_hook_continue(m_mpv, hook->id);
        break;
    }
    case MPV_EVENT_FILE_LOADED:
        // Events arrive in order: the file loaded belongs to the last started entry. It is
        // prepared once its first picture is ready (the restart below): a source whose index
        // opens but whose data cannot be read fails here, in its preparation.
        if (m_state == State::Preparing && m_entryStarted)
            m_fileLoaded = true;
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
    case MPV_EVENT_COMMAND_REPLY:
        if (m_seekSent && event.reply_userdata == m_seekSerial) {
            m_seekSent = false;
            m_seeking = event.error >= 0 && m_state == State::Prepared;
        }
        break;
    case MPV_EVENT_PLAYBACK_RESTART:
        if (m_state == State::Preparing && m_fileLoaded) {
            // Ready to play, or at its end already: what the prepared notice needs is asked, and
            // the notice (or the failure) goes out once it is in.
            if (!m_readiness.asked)
                askWhatPreparedNeeds();
            break;
        }
        if (m_seeking && m_state == State::Prepared) {
            // The position reached: the seek is complete once it is read.
            if (!ask(Ask::SeekPosition, m_seekSerial, "time-pos", MPV_FORMAT_DOUBLE))
                completeSeek(m_timePos);
        }
        break;
    case MPV_EVENT_GET_PROPERTY_REPLY:
        takeReply(event);
        break;
    case MPV_EVENT_PROPERTY_CHANGE:
        if (event.data)
            handlePropertyChange(*static_cast<const mpv_event_property *>(event.data));
        break;
    default:
        break;
    }
}

void MpvMediaPlayer::askWhatPreparedNeeds()
{
    struct Read
    {
        Ask ask;
        const char *name;
        mpv_format format;
    };
    // (The decoder of the item's video, made for it, has the size of its last picture.)
    static const Read reads[] = {
        {Ask::VideoTrack, "current-tracks/video/id", MPV_FORMAT_INT64},
        {Ask::VideoWidth, "video-dec-params/w", MPV_FORMAT_INT64},
        {Ask::StartPosition, "time-pos", MPV_FORMAT_DOUBLE},
        {Ask::Length, "duration", MPV_FORMAT_DOUBLE},
        {Ask::Seekable, "seekable", MPV_FORMAT_FLAG},
    };
    m_readiness = {};
    m_readiness.asked = true;
    for (const Read &read : reads)
        m_readiness.due += ask(read.ask, m_generation, read.name, read.format) ? 1 : 0;
    if (m_readiness.due == 0)
        announcePrepared();
}

void MpvMediaPlayer::announcePrepared()
{
    // A video that reached its end before one picture was decoded has no data that can be read
    // (an index at the end of a file that cannot be read again from its start).
    if (m_readiness.hasVideo && !m_readiness.videoDecoded) {
        finishItem();
        if (MediaPlayerDelegate *d = delegate())
            d->error(this, QStringLiteral("no picture could be read"));
        return;
    }
    m_state = State::Prepared;
    // Read after the restart, so at least as new as what was observed before it.
    setReportedPosition(m_readiness.position);
    m_length = m_readiness.length.value_or(m_length);
    m_seekable = m_readiness.seekable.value_or(m_seekable);
    if (MediaPlayerDelegate *d = delegate())
        d->didPrepared(this, QVariant());
}

void MpvMediaPlayer::completeSeek(double seconds)
{
    m_seeking = false;
    setReportedPosition(seconds);
    if (MediaPlayerDelegate *d = delegate())
        d->seekComplete(this, getCurrentPosition());
}

void MpvMediaPlayer::continueHook()
{
    if (!m_instance || !m_instance->hookHeld)
        return;
    m_instance->hookHeld = false;
    mpv_hook_continue(m_mpv, m_instance->heldHook);
}

void MpvMediaPlayer::takeReply(const mpv_event &event)
{
    const auto what = Ask(event.reply_userdata >> kAskShift);
    const auto *reply = static_cast<const mpv_event_property *>(event.data);
    const bool read = event.error >= 0 && reply && reply->data && reply->format != MPV_FORMAT_NONE;
    const auto number = [&] { return *static_cast<const double *>(reply->data); };
    const auto current = [&](quint64 epoch) { return event.reply_userdata == replyId(what, epoch); };
    switch (what) {
    case Ask::Position:
        m_positionAsked = false;
        // A report asked for before a hold (a pause, a seek) is older than the position kept.
        if (read && reply->format == MPV_FORMAT_DOUBLE && current(m_positionEpoch) && positionMoves())
            setReportedPosition(number());
        return;
    case Ask::Tracks:
        // Whichever item it belongs to: libmpv waits for the hook to be let go.
        if (m_instance && m_instance->hookHeld) {
            const bool tracks = read && reply->format == MPV_FORMAT_NODE;
            m_instance->setQuarterTurns(
                tracks ? quarterTurns(videoTrackRotation(*static_cast<const mpv_node *>(reply->data))) : 0);
        }
        continueHook();
        return;
    case Ask::SeekPosition:
        if (current(m_seekSerial) && m_seeking && !m_seekSent && m_state == State::Prepared)
            completeSeek(read && reply->format == MPV_FORMAT_DOUBLE ? number() : m_timePos);
        return;
    case Ask::VideoTrack:
    case Ask::VideoWidth:
    case Ask::StartPosition:
    case Ask::Length:
    case Ask::Seekable:
        break;
    default:
        return; // not a question of this player's
    }
    if (!current(m_generation) || m_state != State::Preparing || m_readiness.due == 0)
        return;
    const bool isNumber = read && reply->format == MPV_FORMAT_DOUBLE;
    switch (what) {
    case Ask::VideoTrack:
        m_readiness.hasVideo = read;
        break;
    case Ask::VideoWidth:
        m_readiness.videoDecoded = read;
        break;
    case Ask::StartPosition:
        m_readiness.position = isNumber ? number() : 0;
        break;
    case Ask::Length:
        if (isNumber)
            m_readiness.length = number();
        break;
    case Ask::Seekable:
        if (read && reply->format == MPV_FORMAT_FLAG)
            m_readiness.seekable = *static_cast<const int *>(reply->data) != 0;
        break;
    default:
        break;
    }
    if (--m_readiness.due == 0)
        announcePrepared();
}

void MpvMediaPlayer::handlePropertyChange(const mpv_event_property &property)
{
    const char *name = property.name;
    // Kept whatever the state: the changes come in order, so the last one is libmpv's value.
    const bool number = property.format == MPV_FORMAT_DOUBLE && property.data;
    if (std::strcmp(name, "duration") == 0) {
        m_length = number ? *static_cast<double *>(property.data) : 0;
        return;
    }
    if (std::strcmp(name, "seekable") == 0) {
        m_seekable = property.format == MPV_FORMAT_FLAG && property.data && *static_cast<int *>(property.data) != 0;
        return;
    }
    if (m_state != State::Prepared || property.format == MPV_FORMAT_NONE || !property.data)
        return;
    if (std::strcmp(name, "paused-for-cache") == 0) {
        const bool waiting = *static_cast<int *>(property.data) != 0;
        if (waiting == m_buffering)
            return;
        holdPosition();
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
