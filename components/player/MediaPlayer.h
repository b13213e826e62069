#pragma once

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <QWidget>

#include <atomic>
#include <memory>

struct mpv_handle;
struct mpv_render_context;
struct mpv_event;
struct mpv_event_property;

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

// The widget the player draws into. It is created as the bottom-most child of the carrier
// view, follows the carrier's size and lets touches through to the carrier.
class VideoSurface : public QWidget
{
    Q_OBJECT
public:
    explicit VideoSurface(QWidget *carrier);
    ~VideoSurface() override;

    // Video frames drawn into the surface since it was created (redraws not counted).
    quint64 frameCount() const { return m_frameCount; }
    // A copy of the picture as last drawn (black before the first frame).
    QImage currentImage() const;

signals:
    void frameDrawn();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    friend class MediaPlayer;
    // Renders the player's current frame into the buffer; false when nothing could be drawn.
    bool renderFrom(mpv_render_context *context);
    void clear();

    struct Buffer;
    std::unique_ptr<Buffer> m_buffer;
    quint64 m_frameCount = 0;
};

// The media player: one shared instance on libmpv. Set it up on a carrier view with a
// delegate, give it a source, prepare it, then start, pause, seek and read its position. Reset
// before a new source; tear it down when the carrier goes away. Main thread only.
//
// It is embedded safely: no configuration files, scripts or external programs, no user input
// bindings, only file, http and https addresses (HLS playlists included), and a network
// timeout.
class MediaPlayer : public QObject
{
    Q_OBJECT
public:
    static MediaPlayer *sharedInstance();
    ~MediaPlayer() override;

    static constexpr qint64 defaultBufferSize = 0x80000;
    static constexpr int networkTimeoutSeconds = 10;

    // Bytes of demuxed data held ahead; takes effect at the next set-up.
    void setBufferSize(qint64 bytes);
    qint64 bufferSize() const { return m_bufferSize; }
    // The audio output driver, e.g. "null"; empty means the default. Takes effect at set-up.
    void setAudioOutput(const QString &driver) { m_audioOutput = driver; }

    // Creates the player drawing into `carrier` and reporting to `delegate` (held, not owned),
    // asking the delegate for its preferences on the way. False when the player cannot be
    // created. A second set-up first tears the previous one down. When the carrier is
    // destroyed the player tears itself down.
    bool setupPlayer(QWidget *carrier, MediaPlayerDelegate *delegate);
    void unSetupPlayer();
    bool isSetUp() const { return m_mpv != nullptr; }
    QWidget *carrierView() const { return m_carrier; }
    VideoSurface *surface() const { return m_surface; }

    // The item to prepare next: one address, or files of one directory played as one item.
    void setDataSource(const QUrl &url);
    void setDataSegmentsSource(const QString &directory, const QStringList &fileList);
    // Opens the item in the background; ends in exactly one didPrepared or error notice.
    // Once prepared the player holds still on the first frame until start().
    void prepareAsync();

    void start();
    void pause();
    bool isPlaying() const;
    bool isPrepared() const { return m_state == State::Prepared; }
    void seekTo(qint64 msec);
    qint64 getCurrentPosition() const;
    qint64 getDuration() const;
    // How full the buffer is, 0-100: the refill while playback waits for data, else 100.
    int getBufferProgress() const;

    void setVideoFillMode(int mode);
    int videoFillMode() const { return m_fillMode; }

    // Output volume 0-1, following the platform's system volume.
    void setVolume(double volume);
    double volume() const { return m_volume; }

    // Stops the item and forgets the source; pending notices of it are dropped.
    void reset();

private:
    enum class State { Idle, Preparing, Prepared, Ended };
    friend class VideoSurface;

    // The delegate, or null once a QObject delegate has been destroyed.
    MediaPlayerDelegate *delegate() const
    {
        return m_delegateIsObject && m_delegateObject.isNull() ? nullptr : m_delegate;
    }

    explicit MediaPlayer(QObject *parent = nullptr);
    void scheduleEvents();
    void drainEvents();
    void scheduleRender();
    void renderFrame();
    void handleEvent(const mpv_event &event);
    void handlePropertyChange(const mpv_event_property &property);
    void failPreparation(const QString &message);
    // The item ended: no more of its notices, and nothing after it plays.
    void finishItem();
    void applyFillMode();
    double doubleProperty(const char *name, double fallback) const;

    mpv_handle *m_mpv = nullptr;
    mpv_render_context *m_render = nullptr;
    QPointer<QWidget> m_carrier;
    QPointer<VideoSurface> m_surface;
    MediaPlayerDelegate *m_delegate = nullptr;
    QPointer<QObject> m_delegateObject; // set when the delegate is a QObject, to see it go
    bool m_delegateIsObject = false;
    QMetaObject::Connection m_carrierGone;

    qint64 m_bufferSize = defaultBufferSize;
    QString m_audioOutput;
    int m_fillMode = VideoFillModeFit;
    double m_volume = 1.0;

    // The source to open next: an mpv path, or empty with m_sourceError set when rejected.
    QString m_source;
    QString m_sourceError;
    State m_state = State::Idle;
    quint64 m_generation = 0; // bumped by every reset and preparation; stale notices drop
    qint64 m_entryId = -1; // mpv playlist entry of the item being prepared or played
    bool m_entryStarted = false;
    bool m_seeking = false;
    bool m_buffering = false;
    int m_bufferPercent = 100;
    qint64 m_droppedFrames = 0;

    std::atomic<bool> m_eventsQueued {false};
    std::atomic<bool> m_renderQueued {false};
    bool m_redrawWanted = false; // main thread only
};

// Builds the libmpv path that plays `fileList` from `directory` as one item (an EDL list of
// absolute paths). Empty when the list is empty or a name is not a plain file name.
QString segmentsPath(const QString &directory, const QStringList &fileList);
// True for the addresses the player accepts: file, http and https.
bool isAllowedAddress(const QUrl &url);

} // namespace components
