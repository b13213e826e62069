#pragma once

// One libmpv instance and the thread that renders its video in software, with the pictures it
// draws into. Internal to the libmpv player.

#include "components/player/MpvMediaPlayer.h"

#include <mpv/client.h>
#include <mpv/render.h>

#include <QByteArray>
#include <QImage>
#include <QMetaObject>
#include <QSize>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace components {

// The software renderer wants rows and the buffer start aligned to 64 bytes.
constexpr int kAlign = 64;

// A picture in memory as the software renderer draws it.
struct VideoFrame
{
    QSize size;
    qsizetype stride = 0;
    void *data = nullptr;
    QImage image; // wraps data

    VideoFrame() = default;
    VideoFrame(const VideoFrame &) = delete;
    VideoFrame &operator=(const VideoFrame &) = delete;
    ~VideoFrame() { std::free(data); }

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

    void clear()
    {
        if (data)
            std::memset(data, 0, size_t(stride) * size_t(size.height()));
    }

    bool renderFrom(mpv_render_context *context)
    {
        int dims[2] = {size.width(), size.height()};
        char format[] = "bgr0";
        size_t bytesPerLine = size_t(stride);
        mpv_render_param params[] = {
            {MPV_RENDER_PARAM_SW_SIZE, dims},
            {MPV_RENDER_PARAM_SW_FORMAT, format},
            {MPV_RENDER_PARAM_SW_STRIDE, &bytesPerLine},
            {MPV_RENDER_PARAM_SW_POINTER, data},
            {MPV_RENDER_PARAM_INVALID, nullptr},
        };
        return mpv_render_context_render(context, params) >= 0;
    }
};

// One libmpv instance and the thread that renders its video. The player holds it while set
// up; the render thread and libmpv's callbacks reach the player only through tellOwner(),
// which stops once the player lets go. The teardown worker destroys it.
struct MpvInstance
{
    explicit MpvInstance(quint64 number);
    ~MpvInstance() { shutDown(); }

    mpv_handle *mpv = nullptr;
    mpv_render_context *render = nullptr;
    const quint64 serial;
    QByteArray audioDrivers; // the "ao" list it was started with; empty: libmpv's own
    std::atomic<bool> eventsPosted {false};
    // A hook libmpv waits in while its owner asks, without waiting, what it needs to let it go.
    // The owner lets it go, or shutDown() does when the owner has let go of the instance first.
    bool hookHeld = false;
    uint64_t heldHook = 0;

    void setOwner(MpvMediaPlayer *player);
    // Asks the owner's event loop to run `take` for this instance, if there is an owner.
    void tellOwner(void (MpvMediaPlayer::*take)(quint64));
    void startRendering();
    // The size in pixels to draw at; the current picture is drawn again at that size.
    void setTargetSize(const QSize &size);
    // The quarter turns, clockwise, that make the item's pictures upright. Set before the item's
    // decoders start, so that its first picture is drawn turned.
    void setQuarterTurns(int turns);
    // Pictures drawn before this call are never handed out, nor any drawn after it until
    // acceptFrames(): the video output may still present a frame it had queued for the item
    // before, and that frame is new to it.
    void dropFrames();
    // The next item has started (libmpv has left the one before): its pictures are handed out.
    void acceptFrames();
    // Swaps the newest finished picture into `shown` (the picture given back is drawn over
    // later); `fresh` is the number of new video frames since the last take.
    bool takeFrame(std::unique_ptr<VideoFrame> &shown, quint64 &fresh);
    // Stops playback and every thread of the instance and destroys it. Runs on the teardown
    // worker, once the owner has let go.
    void shutDown();

private:
    void renderLoop();
    // Draws the current picture into m_drawing at `size`. A turned item is drawn lying (at the
    // size turned back, so that libmpv fits and scales it for the view as it stands) and then
    // turned: libmpv's own rotation is off, as its software renderer cannot apply it.
    bool drawTurned(const QSize &size, int turns);

    std::mutex m_ownerLock;
    MpvMediaPlayer *m_owner = nullptr;

    // The render thread's state, under m_lock.
    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_update = false; // libmpv has something for the renderer
    bool m_redraw = false; // the picture is wanted again (new size)
    bool m_quit = false;
    bool m_haveVideo = false;
    quint64 m_freshGeneration = 0; // the generation of the last new frame drawn
    bool m_held = false; // frames were dropped and the next item has not started yet
    bool m_posted = false; // a takeFrame is on its way to the owner
    QSize m_size {1, 1};
    quint64 m_generation = 0;
    std::unique_ptr<VideoFrame> m_drawing; // render thread only
    std::unique_ptr<VideoFrame> m_ready; // the newest finished picture
    std::unique_ptr<VideoFrame> m_unturned; // render thread only: a turned item's picture as stored
    int m_turns = 0;
    bool m_readyValid = false;
    quint64 m_readyFresh = 0;
    std::thread m_thread;
};

} // namespace components
