// The libmpv player's side of libmpv's events: which properties it observes, and what the
// events and property changes of its instance mean for the item being prepared or played.

#include "components/player/MpvInstance.h"
#include "components/player/MpvMediaPlayer.h"

#include <mpv/client.h>

#include <algorithm>
#include <cstring>

namespace components {

namespace {

// The rotation of the video track the item will play: tracks are not selected yet when the
// decoders are about to start, so the first video track (the default one, when one is marked)
// stands for it. 0 when there is none.
qint64 videoTrackRotation(mpv_handle *mpv)
{
    mpv_node tracks {};
    if (mpv_get_property(mpv, "track-list", MPV_FORMAT_NODE, &tracks) < 0)
        return 0;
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
    mpv_free_node_contents(&tracks);
    return rotation;
}

} // namespace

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
        if (std::strcmp(hook->name, "on_preloaded") == 0 && m_instance)
            m_instance->setQuarterTurns(quarterTurns(videoTrackRotation(m_mpv)));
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
            // Ready to play, or at its end already: a video that reached its end before one
            // picture was decoded has no data that can be read (an index at the end of a file
            // that cannot be read again from its start).
            // (The decoder of the item's video, made for it, has the size of its last picture.)
            int64_t videoId = 0, width = 0;
            if (mpv_get_property(m_mpv, "current-tracks/video/id", MPV_FORMAT_INT64, &videoId) >= 0
                && mpv_get_property(m_mpv, "video-dec-params/w", MPV_FORMAT_INT64, &width) < 0) {
                finishItem();
                if (MediaPlayerDelegate *d = delegate())
                    d->error(this, QStringLiteral("no picture could be read"));
                break;
            }
            m_state = State::Prepared;
            // Known from here on; their property changes may come after this event.
            setReportedPosition(doubleProperty("time-pos", 0));
            m_length = doubleProperty("duration", 0);
            if (MediaPlayerDelegate *d = delegate())
                d->didPrepared(this, QVariant());
            break;
        }
        if (m_seeking && m_state == State::Prepared) {
            m_seeking = false;
            // The position reached; its property change may come after this event.
            setReportedPosition(doubleProperty("time-pos", m_timePos));
            if (MediaPlayerDelegate *d = delegate())
                d->seekComplete(this, getCurrentPosition());
        }
        break;
    case MPV_EVENT_GET_PROPERTY_REPLY: {
        m_positionAsked = false;
        const auto *reply = static_cast<const mpv_event_property *>(event.data);
        // A report asked for before a hold (a pause, a seek) is older than the position kept.
        if (event.error >= 0 && reply && reply->format == MPV_FORMAT_DOUBLE && reply->data
            && event.reply_userdata == m_positionEpoch && positionMoves())
            setReportedPosition(*static_cast<double *>(reply->data));
        break;
    }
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
    const char *name = property.name;
    // Kept whatever the state: the changes come in order, so the last one is libmpv's value.
    const bool number = property.format == MPV_FORMAT_DOUBLE && property.data;
    if (std::strcmp(name, "duration") == 0) {
        m_length = number ? *static_cast<double *>(property.data) : 0;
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
