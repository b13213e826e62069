#include "components/player/MediaPlayer.h"

#include "platform/foundation/ShippedFiles.h"

#include <QLibrary>
#include <QThreadPool>

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace components {

namespace {

// Stands in when the libmpv module cannot be loaded: it cannot be set up, so the player views
// report that the player could not be created; everything else does nothing.
class UnavailableMediaPlayer : public MediaPlayer
{
public:
    void setBufferSize(qint64 bytes) override
    {
        if (bytes > 0)
            m_bufferSize = bytes;
    }
    qint64 bufferSize() const override { return m_bufferSize; }
    void setAudioOutput(const QString &) override {}
    bool setupPlayer(QWidget *, MediaPlayerDelegate *) override { return false; }
    void unSetupPlayer() override {}
    bool isSetUp() const override { return false; }
    QWidget *carrierView() const override { return nullptr; }
    void setDataSource(const QUrl &) override {}
    void setDataSegmentsSource(const QString &, const QStringList &) override {}
    void prepareAsync() override {}
    void start() override {}
    void pause() override {}
    bool isPlaying() const override { return false; }
    bool isPrepared() const override { return false; }
    void seekTo(qint64) override {}
    qint64 getCurrentPosition() const override { return 0; }
    qint64 getDuration() const override { return 0; }
    int getBufferProgress() const override { return 100; }
    void setVideoFillMode(int mode) override { m_fillMode = mode; }
    int videoFillMode() const override { return m_fillMode; }
    void setVolume(double volume) override { m_volume = qBound(0.0, volume, 1.0); }
    double volume() const override { return m_volume; }
    void reset() override {}

private:
    qint64 m_bufferSize = defaultBufferSize;
    int m_fillMode = VideoFillModeFit;
    double m_volume = 1.0;
};

using MakePlayer = MediaPlayer *(*)();
using PrepareAhead = void (*)();

// What the module offers: its player, the set-up it can do ahead of the first one, and what it
// does after that set-up, once the instance made ahead is ready.
struct Module
{
    MakePlayer make = nullptr;
    PrepareAhead prepare = nullptr;
    PrepareAhead finish = nullptr;
};

// Where the module is looked for: next to the executable, else the build's copy.
QStringList moduleCandidates()
{
    return platform::shippedFileCandidates(QStringLiteral(CORVANTA_PLAYER_MODULE_NAME),
                                           QStringLiteral(CORVANTA_PLAYER_MODULE_FALLBACK));
}

// The module's entry points from the first candidate that loads.
Module loadModule(const QStringList &candidates)
{
    for (const QString &path : candidates) {
        // Kept loaded for the life of the process (a QLibrary does not unload on destruction).
        QLibrary library(path);
        if (!library.load()) {
            qInfo("media player module: %s", qPrintable(library.errorString()));
            continue;
        }
        if (auto make = reinterpret_cast<MakePlayer>(library.resolve("corvanta_make_media_player")))
            return {make, reinterpret_cast<PrepareAhead>(library.resolve("corvanta_prepare_media_player")),
                    reinterpret_cast<PrepareAhead>(library.resolve("corvanta_finish_preparing_media_player"))};
        qWarning("media player module %s has no player", qPrintable(path));
    }
    return {};
}

// The module is loaded once per process, by whichever comes first: the preload's worker or the
// first player made. The other waits for that load to end. When a preload was asked for, the load
// includes the module's set-up ahead, so that a player made meanwhile waits for it rather than
// doing it a second time. The rest of the preload (the module's `finish`, which finds the audio
// output) follows that set-up within the load: the instance made ahead is ready before it, and
// whoever waits for the load (the program's end among them) also waits for it, so that nothing
// of libmpv still runs on the worker while the program ends.
struct ModuleLoad
{
    std::once_flag once;
    MakePlayer make = nullptr;
    std::atomic<int> loads {0};
    std::atomic<bool> begun {false};
    std::atomic<bool> preloadAsked {false};
    std::mutex lock; // with `ended`, for waitForModule
    std::condition_variable endedChanged;
    std::atomic<bool> ended {false};
};

ModuleLoad &moduleLoad()
{
    static ModuleLoad load;
    return load;
}

MakePlayer loadedModule(const QStringList &candidates)
{
    ModuleLoad &m = moduleLoad();
    std::call_once(m.once, [&m, &candidates] {
        m.begun = true;
        ++m.loads;
        const Module module = loadModule(candidates);
        m.make = module.make;
        if (m.preloadAsked && module.make && module.prepare) {
            module.prepare();
            if (module.finish)
                module.finish();
        }
        {
            const std::lock_guard<std::mutex> guard(m.lock);
            m.ended = true;
            m.endedChanged.notify_all();
        }
        // Whoever waits on the main thread takes the player from there.
        announceSharedInstanceReady();
    });
    return m.make;
}

} // namespace

void MediaPlayer::preloadModule()
{
    ModuleLoad &m = moduleLoad();
    if (mediaPlayerInstalled())
        return;
    m.preloadAsked = true; // before any load can begin: whoever loads also starts libmpv ahead
    if (m.begun.exchange(true))
        return;
    // The paths are read here: the application object is not the worker's to ask.
    QThreadPool::globalInstance()->start([candidates = moduleCandidates()] { loadedModule(candidates); });
}

void MediaPlayer::waitForModule()
{
    ModuleLoad &m = moduleLoad();
    if (!m.begun)
        return;
    std::unique_lock<std::mutex> guard(m.lock);
    m.endedChanged.wait(guard, [&m] { return m.ended.load(); });
}

bool productionMediaPlayerLoaded()
{
    return moduleLoad().ended;
}

int MediaPlayer::moduleLoads()
{
    return moduleLoad().loads;
}

bool MediaPlayer::preloadFinished()
{
    ModuleLoad &m = moduleLoad();
    if (!m.preloadAsked)
        return false;
    const std::lock_guard<std::mutex> guard(m.lock);
    return m.ended;
}

// The production player is the libmpv one, from its module, loaded on first use (or earlier by
// preloadModule) so that the application starts without libmpv and its dependencies.
MediaPlayer *makeProductionMediaPlayer()
{
    if (const MakePlayer make = loadedModule(moduleCandidates()))
        if (MediaPlayer *player = make())
            return player;
    qWarning("media player unavailable: the libmpv player module could not be loaded");
    return new UnavailableMediaPlayer();
}

} // namespace components
