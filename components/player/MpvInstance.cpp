#include "components/player/MpvInstance.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace components {

int quarterTurns(qint64 degrees)
{
    // The nearest quarter turn, clockwise.
    return int(((degrees % 360 + 360) % 360 + 45) / 90 % 4);
}

void turnPicture(const quint32 *from, qsizetype fromStride, QSize fromSize, quint32 *to, qsizetype toStride, int turns)
{
    const int w = fromSize.width(), h = fromSize.height();
    // Where the pixel at (x, y) of the stored picture lands in the turned one.
    const auto turnWith = [&](auto target) {
        // Square blocks: the writes of a quarter turn walk down columns, and a block keeps the
        // rows they touch in the cache.
        constexpr int block = 32;
        for (int by = 0; by < h; by += block) {
            const int yEnd = std::min(h, by + block);
            for (int bx = 0; bx < w; bx += block) {
                const int xEnd = std::min(w, bx + block);
                for (int y = by; y < yEnd; ++y) {
                    const quint32 *row = from + y * fromStride;
                    for (int x = bx; x < xEnd; ++x)
                        to[target(x, y)] = row[x];
                }
            }
        }
    };
    switch (turns & 3) {
    case 1: // the top-left corner goes to the top right
        turnWith([&](int x, int y) { return qsizetype(x) * toStride + (h - 1 - y); });
        break;
    case 2:
        turnWith([&](int x, int y) { return qsizetype(h - 1 - y) * toStride + (w - 1 - x); });
        break;
    case 3: // the top-left corner goes to the bottom left
        turnWith([&](int x, int y) { return qsizetype(w - 1 - x) * toStride + y; });
        break;
    default:
        for (int y = 0; y < h; ++y)
            std::memcpy(to + y * toStride, from + y * fromStride, size_t(w) * sizeof(quint32));
        break;
    }
}

MpvInstance::MpvInstance(quint64 number)
    : serial(number)
    , m_drawing(std::make_unique<VideoFrame>())
    , m_ready(std::make_unique<VideoFrame>())
    , m_unturned(std::make_unique<VideoFrame>())
{}

void MpvInstance::setOwner(MpvMediaPlayer *player)
{
    std::lock_guard guard(m_ownerLock);
    m_owner = player;
}

void MpvInstance::tellOwner(void (MpvMediaPlayer::*take)(quint64))
{
    std::lock_guard guard(m_ownerLock);
    if (MpvMediaPlayer *owner = m_owner)
        QMetaObject::invokeMethod(
            owner, [owner, take, n = serial] { (owner->*take)(n); }, Qt::QueuedConnection);
}

void MpvInstance::startRendering()
{
    mpv_set_wakeup_callback(
        mpv,
        [](void *self) {
            auto *instance = static_cast<MpvInstance *>(self);
            if (!instance->eventsPosted.exchange(true))
                instance->tellOwner(&MpvMediaPlayer::takeEvents);
        },
        this);
    mpv_render_context_set_update_callback(
        render,
        [](void *self) {
            auto *instance = static_cast<MpvInstance *>(self);
            std::lock_guard guard(instance->m_lock);
            instance->m_update = true;
            instance->m_wake.notify_one();
        },
        this);
    m_thread = std::thread([this] { renderLoop(); });
    // Events queued before the callback was there.
    eventsPosted = true;
    tellOwner(&MpvMediaPlayer::takeEvents);
}

void MpvInstance::setTargetSize(const QSize &size)
{
    std::lock_guard guard(m_lock);
    m_size = size;
    m_redraw = m_haveVideo;
    m_wake.notify_one();
}

void MpvInstance::setQuarterTurns(int turns)
{
    std::lock_guard guard(m_lock);
    m_turns = turns & 3;
}

void MpvInstance::dropFrames()
{
    std::lock_guard guard(m_lock);
    ++m_generation;
    m_held = true;
    m_readyValid = false;
    m_readyFresh = 0;
}

void MpvInstance::acceptFrames()
{
    std::lock_guard guard(m_lock);
    m_held = false;
}

bool MpvInstance::takeFrame(std::unique_ptr<VideoFrame> &shown, quint64 &fresh)
{
    std::lock_guard guard(m_lock);
    m_posted = false;
    if (!m_readyValid)
        return false;
    std::swap(shown, m_ready);
    m_readyValid = false;
    fresh = std::exchange(m_readyFresh, 0);
    return true;
}

void MpvInstance::shutDown()
{
    if (mpv && hookHeld) {
        hookHeld = false;
        mpv_hook_continue(mpv, heldHook);
    }
    if (mpv && m_thread.joinable()) {
        // Stop while the render thread still takes frames: freeing the render context while
        // the video output waits for a frame to be drawn costs libmpv's 200 ms timeout.
        const char *stop[] = {"stop", nullptr};
        mpv_command(mpv, stop);
        QElapsedTimer waited;
        waited.start();
        for (;;) {
            int idle = 0, video = 1;
            mpv_get_property(mpv, "idle-active", MPV_FORMAT_FLAG, &idle);
            mpv_get_property(mpv, "vo-configured", MPV_FORMAT_FLAG, &video);
            if ((idle && !video) || waited.elapsed() >= 500)
                break;
            // Nobody else reads this instance's events now: a hook asked for is let go.
            if (mpv_event *event = mpv_wait_event(mpv, 0.02); event && event->event_id == MPV_EVENT_HOOK)
                mpv_hook_continue(mpv, static_cast<mpv_event_hook *>(event->data)->id);
        }
    }
    if (m_thread.joinable()) {
        {
            std::lock_guard guard(m_lock);
            m_quit = true;
            m_wake.notify_one();
        }
        m_thread.join();
    }
    if (render) {
        mpv_render_context_set_update_callback(render, nullptr, nullptr);
        mpv_render_context_free(render);
        render = nullptr;
    }
    if (mpv) {
        mpv_set_wakeup_callback(mpv, nullptr, nullptr);
        mpv_terminate_destroy(mpv);
        mpv = nullptr;
    }
}

void MpvInstance::renderLoop()
{
    std::unique_lock guard(m_lock);
    for (;;) {
        m_wake.wait(guard, [this] { return m_quit || m_update || m_redraw; });
        if (m_quit)
            return;
        const bool update = std::exchange(m_update, false);
        bool draw = std::exchange(m_redraw, false);
        const QSize size = m_size;
        const int turns = m_turns;
        const quint64 generation = m_generation;
        guard.unlock();

        bool fresh = false;
        // A new frame must be taken (the video output waits for it); a resize only draws
        // the last one again.
        if (update && (mpv_render_context_update(render) & MPV_RENDER_UPDATE_FRAME)) {
            draw = true;
            mpv_render_frame_info next {};
            mpv_render_param query {MPV_RENDER_PARAM_NEXT_FRAME_INFO, &next};
            fresh = mpv_render_context_get_info(render, query) >= 0 && (next.flags & MPV_RENDER_FRAME_INFO_PRESENT)
                && !(next.flags & MPV_RENDER_FRAME_INFO_REDRAW);
        }
        const bool drawn = draw && drawTurned(size, turns);

        guard.lock();
        if (!drawn)
            continue;
        m_haveVideo = true;
        if (generation != m_generation || m_held)
            continue; // dropped while it was drawn, or drawn before the next item started
        // Once frames are dropped, the video output may still draw the old picture again
        // (a redraw, not a new frame) until the next item's first frame: that is not shown.
        if (fresh)
            m_freshGeneration = generation;
        else if (m_freshGeneration != generation)
            continue;
        std::swap(m_drawing, m_ready);
        m_readyValid = true;
        m_readyFresh += fresh ? 1 : 0;
        if (!m_posted) {
            m_posted = true;
            guard.unlock();
            tellOwner(&MpvMediaPlayer::takeFrame);
            guard.lock();
        }
    }
}

bool MpvInstance::drawTurned(const QSize &size, int turns)
{
    if (turns == 0)
        return m_drawing->ensure(size) && m_drawing->renderFrom(render);
    const QSize lying = turns == 2 ? size : size.transposed();
    if (!m_unturned->ensure(lying) || !m_unturned->renderFrom(render) || !m_drawing->ensure(size))
        return false;
    turnPicture(static_cast<const quint32 *>(m_unturned->data), m_unturned->stride / 4, lying,
                static_cast<quint32 *>(m_drawing->data), m_drawing->stride / 4, turns);
    return true;
}

} // namespace components
