#include "components/player/MpvInstancePool.h"

#include "components/player/MpvInstance.h"

#include <QElapsedTimer>
#include <QThreadPool>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace components {

void setOption(mpv_handle *mpv, const char *name, const QByteArray &value)
{
    // Unknown options are not fatal: the list covers several libmpv versions.
    mpv_set_option_string(mpv, name, value.constData());
}

namespace {

std::atomic<quint64> g_instancesMade {0};

// Starts libmpv in `instance` with the options every item plays with; false when it cannot start
// (a handle made is then the caller's to destroy).
bool startLibmpv(MpvInstance &instance, const QByteArray &audioDrivers)
{
    mpv_handle *mpv = instance.mpv = mpv_create();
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

    setOption(mpv, "network-timeout", QByteArray::number(MpvMediaPlayer::networkTimeoutSeconds));

    setOption(mpv, "vo", "libmpv");
    setOption(mpv, "hwdec", "no");
    setOption(mpv, "idle", "yes");
    setOption(mpv, "keep-open", "no");
    setOption(mpv, "pause", "yes");
    if (!audioDrivers.isEmpty())
        setOption(mpv, "ao", audioDrivers);
    // A machine without a usable sound device plays without sound: otherwise libmpv ends every
    // item with an error instead of its end.
    setOption(mpv, "audio-fallback-to-null", "yes");
    // libmpv's own rotation is off: its software renderer cannot honour it (it aborts on a
    // rotated track). The render thread turns the finished picture instead (see turnPicture()).
    setOption(mpv, "video-rotate", "no");

    return mpv_initialize(mpv) >= 0;
}

} // namespace

std::shared_ptr<MpvInstance> startInstance(const QByteArray &audioDrivers)
{
    auto instance = std::make_shared<MpvInstance>(++g_instancesMade);
    instance->audioDrivers = audioDrivers;
    if (!startLibmpv(*instance, audioDrivers)) {
        // The handle is destroyed on the teardown thread, whichever thread started it.
        if (instance->mpv)
            tearDownInBackground(std::move(instance));
        return nullptr;
    }
    return instance;
}

bool addRenderContext(MpvInstance &instance)
{
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_API_TYPE, const_cast<char *>(MPV_RENDER_API_TYPE_SW)},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    if (mpv_render_context_create(&instance.render, instance.mpv, params) < 0) {
        instance.render = nullptr;
        return false;
    }
    return true;
}

quint64 instancesStarted()
{
    return g_instancesMade;
}

namespace {

// Reads the instance's events until `done` holds for one, or `seconds` have passed; true when it
// held. Only for an instance nobody else reads the events of.
template <typename Done> bool waitForEvent(mpv_handle *mpv, double seconds, Done done)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        const double left = seconds - double(clock.elapsed()) / 1000.0;
        if (left <= 0)
            return false;
        mpv_event *event = mpv_wait_event(mpv, left);
        if (event->event_id == MPV_EVENT_NONE)
            continue;
        if (done(*event))
            return true;
    }
}

// The audio output that opens on this machine, as an "ao" list: libmpv tries each of its
// drivers in turn when an item first opens its sound, and on a machine without a sound device
// failing them all takes a tenth of a second or more (one driver waits out a 100 ms sleep).
// Found once, on a started instance that plays nothing else, by opening two seconds of silence
// (an 8-bit WAV held in the address itself): held paused, a moment of it can end before the
// output has opened, and nothing is learnt then; two seconds do not. A driver that works is
// tried first from then on, with libmpv's others after it (the trailing comma); with none, the
// silent output is used directly. Empty when nothing was learnt: libmpv's own list stays.
QByteArray findAudioOutput(mpv_handle *mpv)
{
    static const QByteArray silence = [] {
        QByteArray wav;
        const auto le = [&wav](quint32 value, int bytes) {
            for (int i = 0; i < bytes; ++i)
                wav.append(char((value >> (8 * i)) & 0xff));
        };
        const quint32 rate = 8000, samples = 2 * rate;
        wav.append("RIFF");
        le(36 + samples, 4);
        wav.append("WAVEfmt ");
        le(16, 4); // format block size
        le(1, 2); // PCM
        le(1, 2); // one channel
        le(rate, 4);
        le(rate, 4); // bytes per second
        le(1, 2); // block align
        le(8, 2); // bits per sample
        wav.append("data");
        le(samples, 4);
        wav.append(QByteArray(int(samples), char(0x80))); // silence in unsigned 8-bit
        return QByteArray("hex://") + wav.toHex();
    }();
    // Opened as what it is (options of this item only): libmpv would otherwise try every demuxer
    // it has on it, which leaves megabytes of their code resident.
    char name[] = "name", loadfile[] = "loadfile", url[] = "url", flags[] = "flags", replace[] = "replace",
         options[] = "options", itemOptions[] = "demuxer=lavf,demuxer-lavf-format=wav";
    char *keys[] = {name, url, flags, options};
    mpv_node values[4];
    values[0].format = values[1].format = values[2].format = values[3].format = MPV_FORMAT_STRING;
    values[0].u.string = loadfile;
    values[1].u.string = const_cast<char *>(silence.constData());
    values[2].u.string = replace;
    values[3].u.string = itemOptions;
    mpv_node_list args {4, values, keys};
    mpv_node command {};
    command.format = MPV_FORMAT_NODE_MAP;
    command.u.list = &args;
    if (mpv_command_node(mpv, &command, nullptr) < 0)
        return {};
    QByteArray driver;
    // The output is open once the item's sound is configured and playback can begin (paused).
    waitForEvent(mpv, 5.0, [&](const mpv_event &event) {
        if (event.event_id == MPV_EVENT_END_FILE)
            return true;
        if (event.event_id != MPV_EVENT_PLAYBACK_RESTART && event.event_id != MPV_EVENT_AUDIO_RECONFIG)
            return false;
        if (char *name = mpv_get_property_string(mpv, "current-ao")) {
            driver = name;
            mpv_free(name);
        }
        return !driver.isEmpty();
    });
    const char *stop[] = {"stop", nullptr};
    mpv_command(mpv, stop);
    waitForEvent(mpv, 2.0, [](const mpv_event &event) { return event.event_id == MPV_EVENT_IDLE; });
    while (mpv_wait_event(mpv, 0)->event_id != MPV_EVENT_NONE) {}
    if (driver.isEmpty())
        return {};
    return driver == "null" ? driver : driver + ',';
}

// One instance made ready ahead, so that a set-up (a tap on a title) does not start libmpv on
// the main thread. The first is made on the player module's preload worker and is ready as soon
// as it is started with its render context: it plays with libmpv's own audio output list, as a
// plain libmpv client does. Only then, on the same worker, is the audio output found, on an
// instance of its own (destroyed there), for every instance made after it. Once a set-up has
// taken the ready instance, the next is made on the teardown worker after the set-up's own
// instance is torn down (so never while an item is opening), or at once on a worker of its own
// when a set-up asks for one before then. Nobody waits for it: a set-up asks whether one is
// there (available()) and hears through the notice when it comes.
class Standby
{
public:
    static Standby &shared()
    {
        static Standby standby;
        return standby;
    }

    // Makes the instance on the calling thread, unless one is ready or on its way, with the
    // audio output list found so far (libmpv's own until it is found).
    void prepare()
    {
        QByteArray audio;
        {
            std::lock_guard guard(m_lock);
            if (m_closed || m_ready || m_preparing)
                return;
            m_preparing = true;
            m_wanted = true;
            audio = m_audioDrivers;
        }
        std::shared_ptr<MpvInstance> instance = startInstance(audio);
        if (instance && !addRenderContext(*instance))
            instance.reset();
        std::function<void()> notice;
        {
            std::lock_guard guard(m_lock);
            m_preparing = false;
            m_failed = !instance;
            if (!m_closed)
                m_ready = std::move(instance);
            if (!m_held && !m_closed)
                notice = m_notice;
        }
        if (notice)
            notice();
        // An instance made after the close is destroyed here, on this worker.
    }

    // Finds the audio output once, on the calling thread, on an instance that plays nothing else
    // and is destroyed here. Instances made from then on use what it found.
    void findAudio()
    {
        {
            std::lock_guard guard(m_lock);
            if (m_closed || std::exchange(m_audioSearched, true))
                return;
        }
        // Not one of the instances a set-up plays on: not counted, and numbered 0.
        QByteArray found;
        {
            MpvInstance probe(0);
            if (startLibmpv(probe, {}))
                found = findAudioOutput(probe.mpv);
        }
        std::lock_guard guard(m_lock);
        m_audioDrivers = found;
    }

    // Makes the next instance if standbys are in use and none is ready.
    void refill()
    {
        bool wanted = false;
        {
            std::lock_guard guard(m_lock);
            wanted = m_wanted && !m_closed && !m_ready;
        }
        if (wanted)
            prepare();
    }

    // Whether a set-up finds what it needs now: the ready instance, or nothing to wait for (no
    // instances are made ahead, or the last one could not be made, so that it starts its own).
    // When one is wanted and none is ready or on its way, `makeOne` is asked to have one made.
    bool available(const std::function<void()> &makeOne)
    {
        bool make = false;
        {
            std::lock_guard guard(m_lock);
            if (!m_wanted || m_closed)
                return true;
            if (m_held)
                return false;
            if (m_ready || (m_failed && !m_preparing))
                return true;
            make = !m_preparing;
        }
        if (make)
            makeOne();
        return false;
    }

    // The ready instance; null when there is none (on its way, or not made). Never waits.
    std::shared_ptr<MpvInstance> take()
    {
        std::lock_guard guard(m_lock);
        if (m_held)
            return nullptr;
        return std::move(m_ready);
    }

    // Called, on the thread that made it, whenever an instance has been made ahead (or could not
    // be), and when the instances are let out again (hold()).
    void setNotice(std::function<void()> notice)
    {
        std::lock_guard guard(m_lock);
        m_notice = std::move(notice);
    }

    // While held, no instance made ahead is given out, as while it is still on its way (tests).
    void hold(bool held)
    {
        std::function<void()> notice;
        {
            std::lock_guard guard(m_lock);
            if (m_held == held)
                return;
            m_held = held;
            if (!held)
                notice = m_notice;
        }
        if (notice)
            notice();
    }

    QByteArray audioDrivers()
    {
        std::lock_guard guard(m_lock);
        return m_audioDrivers;
    }

    bool ready()
    {
        std::lock_guard guard(m_lock);
        return m_ready != nullptr && !m_held;
    }

    // No more instances ahead; the ready one is given back (to be torn down).
    std::shared_ptr<MpvInstance> close()
    {
        std::lock_guard guard(m_lock);
        m_closed = true;
        return std::move(m_ready);
    }

private:
    std::mutex m_lock;
    bool m_wanted = false; // an instance was once made ahead: keep one ready
    bool m_preparing = false;
    bool m_failed = false; // the last preparation made none
    bool m_closed = false;
    bool m_held = false;
    std::shared_ptr<MpvInstance> m_ready;
    bool m_audioSearched = false;
    QByteArray m_audioDrivers; // the "ao" list found; empty until found
    std::function<void()> m_notice;
};

// Destroys released instances on a thread of its own: stopping libmpv's threads takes
// milliseconds that the main thread must not wait for. It also makes the next instance ahead
// after the last teardown queued. Waits for the last one at exit.
class Teardown
{
public:
    static Teardown &shared()
    {
        static Teardown teardown;
        return teardown;
    }

    ~Teardown()
    {
        {
            std::lock_guard guard(m_lock);
            m_stop = true;
            m_wake.notify_all();
        }
        if (m_thread.joinable())
            m_thread.join();
    }

    void add(std::shared_ptr<MpvInstance> instance)
    {
        std::lock_guard guard(m_lock);
        m_queue.push_back(std::move(instance));
        if (!m_thread.joinable())
            m_thread = std::thread([this] { run(); });
        m_wake.notify_all();
    }

    void waitUntilIdle()
    {
        std::unique_lock guard(m_lock);
        m_wake.wait(guard, [this] { return m_queue.empty() && !m_busy; });
    }

private:
    void run()
    {
        std::unique_lock guard(m_lock);
        for (;;) {
            m_wake.wait(guard, [this] { return m_stop || !m_queue.empty(); });
            if (m_queue.empty())
                return; // stopping, nothing left
            std::shared_ptr<MpvInstance> instance = std::move(m_queue.front());
            m_queue.pop_front();
            m_busy = true;
            guard.unlock();
            instance->shutDown();
            instance.reset();
            // The next set-up's instance, made now that nothing is left to tear down.
            guard.lock();
            const bool last = m_queue.empty();
            guard.unlock();
            if (last)
                Standby::shared().refill();
            guard.lock();
            m_busy = false;
            m_wake.notify_all();
        }
    }

    std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<std::shared_ptr<MpvInstance>> m_queue;
    bool m_busy = false;
    bool m_stop = false;
    std::thread m_thread;
};

} // namespace

void prepareInstanceAhead()
{
    Standby::shared().prepare();
}

void findAudioOutputAhead()
{
    Standby::shared().findAudio();
}

std::shared_ptr<MpvInstance> takeInstanceAhead()
{
    std::shared_ptr<MpvInstance> instance = Standby::shared().take();
    // Made before the machine's audio output was found, and found since: it is tried first all
    // the same (on a machine without sound, libmpv's own list takes a tenth of a second or more).
    // The instance plays nothing yet, so the option is only noted.
    if (instance && instance->audioDrivers.isEmpty()) {
        if (const QByteArray found = audioDriversFound(); !found.isEmpty()) {
            setOption(instance->mpv, "ao", found);
            instance->audioDrivers = found;
        }
    }
    return instance;
}

bool instanceAheadReady()
{
    return Standby::shared().ready();
}

bool instanceAheadAvailable()
{
    return Standby::shared().available([] {
        // On a thread of its own rather than the teardown thread, which may be stopping the
        // instance of the page just left: the new page's comes first. Waited for at exit.
        static QThreadPool *makers = [] {
            static QThreadPool pool;
            pool.setMaxThreadCount(1);
            return &pool;
        }();
        makers->start([] { Standby::shared().refill(); });
    });
}

void setInstanceAheadNotice(std::function<void()> notice)
{
    Standby::shared().setNotice(std::move(notice));
}

void holdInstancesAhead(bool held)
{
    Standby::shared().hold(held);
}

QByteArray audioDriversFound()
{
    return Standby::shared().audioDrivers();
}

void closeInstancesAhead()
{
    if (std::shared_ptr<MpvInstance> instance = Standby::shared().close())
        Teardown::shared().add(std::move(instance));
}

void tearDownInBackground(std::shared_ptr<MpvInstance> instance)
{
    Teardown::shared().add(std::move(instance));
}

void waitForBackgroundTeardowns()
{
    Teardown::shared().waitUntilIdle();
}

} // namespace components
