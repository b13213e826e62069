#pragma once

#include "platform/foundation/WeakDelegate.h"
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <QWidget>

#include <functional>

namespace components {

class MediaPlayer;

// Receives the player's notices, always on the main thread. Every notice has an empty default,
// so a delegate overrides only what it cares about. `arg` is the notice's value where it has
// one (see each notice), otherwise an invalid QVariant.
class MediaPlayerDelegate
{
public:
    virtual ~MediaPlayerDelegate() = default;

    // Asked while the player is being set up on its carrier, before any media is opened.
    virtual void setupManagerPreference(MediaPlayer *player) { (void)player; }
    // Asked at set-up and again at the start of every preparation, before its outcome.
    virtual void setupPlayerPreference(MediaPlayer *player) { (void)player; }

    // The end of one asynchronous preparation: exactly one of didPrepared or error.
    virtual void didPrepared(MediaPlayer *player, const QVariant &arg)
    {
        (void)player;
        (void)arg;
    }
    // The item played to its end.
    virtual void playbackComplete(MediaPlayer *player, const QVariant &arg)
    {
        (void)player;
        (void)arg;
    }
    // The item could not be opened or stopped playing on a failure. arg: a text describing it.
    virtual void error(MediaPlayer *player, const QVariant &arg)
    {
        (void)player;
        (void)arg;
    }

    // A seek has finished; arg: the position reached in ms.
    virtual void seekComplete(MediaPlayer *player, const QVariant &arg)
    {
        (void)player;
        (void)arg;
    }
    // A seek was asked of an item that cannot seek; arg: the asked position in ms.
    virtual void notSeekable(MediaPlayer *player, const QVariant &arg)
    {
        (void)player;
        (void)arg;
    }
    // arg: the name of the decoder in use.
    virtual void decodingSchemeChanged(MediaPlayer *player, const QVariant &arg)
    {
        (void)player;
        (void)arg;
    }
    // Frames were dropped because decoding fell behind; arg: the total dropped so far.
    virtual void videoTrackLagging(MediaPlayer *player, const QVariant &arg)
    {
        (void)player;
        (void)arg;
    }
    // arg: the network read rate in KiB per second.
    virtual void downloadRate(MediaPlayer *player, const QVariant &arg)
    {
        (void)player;
        (void)arg;
    }
    // Reserved for other notices of the component; the libmpv player sends none.
    virtual void info(MediaPlayer *player, const QVariant &arg)
    {
        (void)player;
        (void)arg;
    }

    // Playback stalled for want of data; updates carry the refill as a whole percentage (0-100);
    // the end comes when enough is buffered to go on.
    virtual void bufferingStart(MediaPlayer *player, const QVariant &arg)
    {
        (void)player;
        (void)arg;
    }
    virtual void bufferingUpdate(MediaPlayer *player, const QVariant &arg)
    {
        (void)player;
        (void)arg;
    }
    virtual void bufferingEnd(MediaPlayer *player, const QVariant &arg)
    {
        (void)player;
        (void)arg;
    }
};

// How the picture fills the carrier view.
enum VideoFillMode : int {
    VideoFillModeFit = 0, // whole picture, aspect kept, bars where it does not fill (default)
    VideoFillModeOriginal = 1, // unscaled, centred
    VideoFillModeCrop = 2, // fills the view, aspect kept, edges cut off
    VideoFillModeStretch = 4, // fills the view, aspect not kept
};

// The media player the player views depend on. One instance is shared: sharedInstance() gives
// the one installed with setSharedInstance() (tests install a scripted player), else the
// production one on libmpv, made on first use. Set it up on a carrier view with a delegate,
// give it a source, prepare it, then start, pause, seek and read its position. Reset before a
// new source; tear it down when the carrier goes away. Main thread only.
class MediaPlayer : public QObject
{
public:
    static MediaPlayer *sharedInstance();
    // Installs `player` (not owned) as the shared instance; null goes back to the production
    // player.
    static void setSharedInstance(MediaPlayer *player);

    // Whether sharedInstance() gives its player without waiting: one is installed, or the
    // production player's module has loaded (with the set-up a preload does ahead). Main thread.
    static bool sharedInstanceReady();
    // Calls `ready` on the main thread once sharedInstanceReady() holds: at once when it does,
    // else from the event loop when the module's load ends (which this begins on a worker when
    // none has begun), the player becomes ready to set up, or a player is installed. Never once
    // `context` is destroyed. Main thread.
    static void whenSharedInstanceReady(QObject *context, std::function<void()> ready);
    // Until setSharedInstance() is next called, no shared instance is ready, as while the
    // module still loads: tests set screens up before their player comes.
    static void setSharedInstancePending();

    // Loads the libmpv player's module on a worker thread and has it start libmpv there, so that
    // the first player set up later (on a tap) finds both done instead of doing them on the main
    // thread; the player views take the player only once it is ready (whenSharedInstanceReady).
    // After that, within the same load, the module finds the audio output later instances use
    // (the instance made ahead is ready before it). Does nothing when a player is installed, or once the
    // module is loaded or loading. Any thread.
    static void preloadModule();
    // Blocks until a load of the module that has begun has ended (with the set-up a preload does
    // ahead, the audio output's search included); returns at once when none has begun. Any thread.
    static void waitForModule();
    // How many times the module has been loaded in this process: 0 before the first use or
    // preload, 1 after (the module is loaded once, whoever asks first).
    static int moduleLoads();
    // Whether a preload asked for has ended: the module loaded, libmpv started ahead (or found
    // not to be had) and the audio output searched for. Any thread; never waits.
    static bool preloadFinished();

    ~MediaPlayer() override = default;

    static constexpr qint64 defaultBufferSize = 0x80000;

    // Bytes of data held ahead; takes effect at the next set-up.
    virtual void setBufferSize(qint64 bytes) = 0;
    virtual qint64 bufferSize() const = 0;
    // The audio output driver, e.g. "null"; empty means the default. Takes effect at set-up.
    virtual void setAudioOutput(const QString &driver) = 0;

    // Whether setupPlayer() finds what it needs at once. A player that makes that in the
    // background says no while it is on its way (having it made when nothing is) and calls the
    // notice given to setReadyNotice() when it has come. Never waits. Main thread.
    virtual bool readyToSetUp() { return true; }
    // `notice` is called, on any thread, whenever the player may have become ready to set up.
    virtual void setReadyNotice(std::function<void()> notice) { (void)notice; }

    // Sets the player up drawing into `carrier` and reporting to `delegate` (held, not owned),
    // asking the delegate for its preferences on the way. False when the player cannot be
    // set up. A second set-up first tears the previous one down. When the carrier is destroyed
    // the player tears itself down.
    virtual bool setupPlayer(QWidget *carrier, MediaPlayerDelegate *delegate) = 0;
    // Stops the item and forgets the source as reset() does, and lets go of the carrier and the
    // delegate. Never waits for the item to stop.
    virtual void unSetupPlayer() = 0;
    virtual bool isSetUp() const = 0;
    virtual QWidget *carrierView() const = 0;

    // The item to prepare next: one address, or files of one directory played as one item.
    virtual void setDataSource(const QUrl &url) = 0;
    virtual void setDataSegmentsSource(const QString &directory, const QStringList &fileList) = 0;
    // Opens the item in the background; ends in exactly one didPrepared or error notice.
    // Once prepared the player holds still on the first frame until start().
    virtual void prepareAsync() = 0;

    virtual void start() = 0;
    virtual void pause() = 0;
    virtual bool isPlaying() const = 0;
    virtual bool isPrepared() const = 0;
    virtual void seekTo(qint64 msec) = 0;
    // The position the player last reported (it moves with playback); 0 unless prepared.
    virtual qint64 getCurrentPosition() const = 0;
    virtual qint64 getDuration() const = 0;
    // How full the buffer is, 0-100: the refill while playback waits for data, else 100.
    virtual int getBufferProgress() const = 0;

    virtual void setVideoFillMode(int mode) = 0;
    virtual int videoFillMode() const = 0;

    // Output volume 0-1, following the platform's system volume.
    virtual void setVolume(double volume) = 0;
    virtual double volume() const = 0;

    // Stops the item and forgets the source; pending notices of it are dropped.
    virtual void reset() = 0;

protected:
    MediaPlayer() = default;

    // The delegate given at set-up, or null once a QObject delegate has been destroyed.
    MediaPlayerDelegate *delegate() const { return m_delegate.get(); }
    void setDelegate(MediaPlayerDelegate *delegate) { m_delegate.set(delegate); }

private:
    platform::WeakDelegate<MediaPlayerDelegate> m_delegate;
};

// Makes the production player (the libmpv one); called once, on first use of sharedInstance().
MediaPlayer *makeProductionMediaPlayer();
// Whether a player is installed with setSharedInstance() (the production one is then not used).
bool mediaPlayerInstalled();
// Whether the production player's module has loaded (with the set-up a preload does ahead).
bool productionMediaPlayerLoaded();
// Has whenSharedInstanceReady()'s waiters answered from the main thread's event loop. Any thread.
void announceSharedInstanceReady();

} // namespace components
