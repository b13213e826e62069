#pragma once

#include "components/player/MediaPlayer.h"

#include <QElapsedTimer>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QWidget>

#include <memory>
#include <optional>

struct mpv_handle;
struct mpv_event;
struct mpv_event_property;

namespace components {

class MpvMediaPlayer;
struct MpvInstance;
struct VideoFrame;

// The widget the player draws into. It is created as the bottom-most child of the carrier
// view, follows the carrier's size and lets touches through to the carrier. The pictures are
// drawn on the player's render thread; the surface only shows the newest finished one.
class VideoSurface : public QWidget
{
    Q_OBJECT
public:
    VideoSurface(QWidget *carrier, MpvMediaPlayer *player);
    ~VideoSurface() override;

    // Video frames shown in the surface since it was created (redraws not counted).
    quint64 frameCount() const { return m_frameCount; }
    // A copy of the picture as last shown (black before the first frame).
    QImage currentImage() const;

signals:
    void frameDrawn();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    friend class MpvMediaPlayer;
    // The picture was replaced by one holding `fresh` new video frames (0 for a redraw).
    void frameShown(quint64 fresh);
    void clear();

    std::unique_ptr<VideoFrame> m_frame;
    quint64 m_frameCount = 0;
    QPointer<MpvMediaPlayer> m_player;
};

// The production media player on libmpv, drawing in software into a VideoSurface.
//
// Each set-up runs one libmpv instance with a render thread of its own: the main thread never
// draws video nor waits for libmpv's video output, it only shows finished pictures. Tearing
// down hands the instance to a background thread, so leaving a page never waits for libmpv
// to stop; a new set-up meanwhile gets an instance of its own.
//
// A set-up takes the instance made ahead (see prepareAhead()) when there is one; it never waits
// for one on its way. readyToSetUp() says whether one is there and has the next made when none
// is: the player views set the player up once it is.
//
// It is embedded safely: no configuration files, scripts or external programs, no user input
// bindings, only file, http and https addresses (HLS playlists included), and a network
// timeout.
class MpvMediaPlayer : public MediaPlayer
{
    Q_OBJECT
public:
    MpvMediaPlayer();
    ~MpvMediaPlayer() override;

    static constexpr int networkTimeoutSeconds = 10;

    void setBufferSize(qint64 bytes) override;
    qint64 bufferSize() const override { return m_bufferSize; }
    void setAudioOutput(const QString &driver) override { m_audioOutput = driver; }

    bool readyToSetUp() override;
    void setReadyNotice(std::function<void()> notice) override;
    bool setupPlayer(QWidget *carrier, MediaPlayerDelegate *delegate) override;
    void unSetupPlayer() override;
    bool isSetUp() const override { return m_mpv != nullptr; }
    QWidget *carrierView() const override { return m_carrier; }
    VideoSurface *surface() const { return m_surface; }

    void setDataSource(const QUrl &url) override;
    void setDataSegmentsSource(const QString &directory, const QStringList &fileList) override;
    void prepareAsync() override;

    void start() override;
    void pause() override;
    bool isPlaying() const override;
    bool isPrepared() const override { return m_state == State::Prepared; }
    void seekTo(qint64 msec) override;
    qint64 getCurrentPosition() const override;
    qint64 getDuration() const override;
    int getBufferProgress() const override;

    void setVideoFillMode(int mode) override;
    int videoFillMode() const override { return m_fillMode; }

    void setVolume(double volume) override;
    double volume() const override { return m_volume; }

    void reset() override;

    // Blocks until every instance handed to the background has been destroyed (tests; the
    // application never waits). Virtual, so that a caller linked with its own copy of this class
    // reaches the teardown worker of the module the player came from.
    virtual void waitForTeardowns() const;
    // libmpv instances this player's module has started, and whether one is ready ahead (tests).
    virtual quint64 instancesMade() const;
    virtual bool hasInstanceAhead() const;
    // Times the event loop has taken libmpv's events (tests: steady playback takes none with
    // each frame).
    quint64 eventWakeups() const { return m_eventWakeups; }
    // While held, the instance made ahead is not given out, as while it is still being started:
    // the player is not ready to set up (tests).
    virtual void holdInstanceAhead(bool held) const;

    // Starts a libmpv instance ahead, on the calling thread (the module's preload worker): the
    // next set-up takes that instance instead of starting libmpv on the main thread. From then on,
    // once a set-up has taken it, the next is started in the background after the set-up's own
    // instance is torn down, or as soon as a set-up asks for one (readyToSetUp()). Until the
    // application object goes.
    static void prepareAhead();
    // Finds which audio output opens on this machine, on the calling thread (the preload worker,
    // once the player is announced ready: the first instance does not wait for it), for every
    // instance started after it.
    static void findAudioOutputAhead();

private:
    enum class State { Idle, Preparing, Prepared, Ended };
    friend class VideoSurface;
    friend struct MpvInstance;

    // Drops the item: its source, its state and what libmpv reported of it; its notices still on
    // their way are dropped too. Both a reset and a teardown go through here.
    void forgetItem();
    // Asks the instance for the events and property changes the player follows.
    static void observeInstance(mpv_handle *mpv);
    // Called from the event loop when the instance numbered `serial` has events or a frame.
    void takeEvents(quint64 serial);
    void takeFrame(quint64 serial);
    // Keeps the surface on the carrier's whole area and the render thread on its pixel size.
    void fitSurface();
    // Drops the frames drawn so far: the surface shows black until the next one.
    void clearPicture();
    void handleEvent(const mpv_event &event);
    void handlePropertyChange(const mpv_event_property &property);

    // What an asynchronous read of a property is for. Its reply id holds that and the epoch it
    // was asked in (see ask()): an answer to an older question is told apart and dropped.
    enum class Ask : quint64 {
        Position = 1, // while the item plays; epoch m_positionEpoch
        Tracks, // the item's rotation, while libmpv waits in its hook; always answered
        VideoTrack, // these five: what the prepared notice needs; epoch m_generation
        VideoWidth,
        StartPosition,
        Length,
        Seekable,
        SeekPosition, // where a seek arrived; epoch m_seekSerial
    };
    static quint64 replyId(Ask what, quint64 epoch);
    // Asks libmpv for the property `name` in `format` (an mpv_format) without waiting; false when
    // the question could not be put.
    bool ask(Ask what, quint64 epoch, const char *name, int format) const;
    void takeReply(const mpv_event &event);
    // At the item's first restart: asks what the prepared notice needs, and announces it (or the
    // failure) once every answer is in.
    void askWhatPreparedNeeds();
    void announcePrepared();
    // The seek under way has arrived at `seconds`.
    void completeSeek(double seconds);
    // Lets go of the hook libmpv waits in, if one is held.
    void continueHook();
    void setPaused(bool paused);
    void failPreparation(const QString &message);
    // The item ended: no more of its notices, and nothing after it plays.
    void finishItem();
    void applyFillMode();
    // The position in seconds: libmpv's last report, moved on by the time since while the item
    // plays (not paused, buffering or seeking), at most to its end.
    double positionNow() const;
    bool positionMoves() const;
    // Sets the reported position; holdPosition() keeps the position as it stands now, before
    // what moves it changes, and drops the reports still on their way.
    void setReportedPosition(double seconds);
    void holdPosition();
    static qint64 milliseconds(double seconds);

    std::shared_ptr<MpvInstance> m_instance;
    mpv_handle *m_mpv = nullptr; // the instance's handle while set up
    QPointer<QWidget> m_carrier;
    QPointer<VideoSurface> m_surface;
    QMetaObject::Connection m_carrierGone;
    QSize m_renderSize; // the pixel size last given to the render thread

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
    bool m_fileLoaded = false; // opened; prepared at its first restart
    bool m_paused = true; // what libmpv's pause was last set to
    // A seek goes out as an asynchronous command tagged with its serial. It is under way once its
    // reply has been read: a restart event read before that belongs to what came before it (the
    // item's own start, or an earlier seek).
    quint64 m_seekSerial = 0; // tag of the last seek sent
    bool m_seekSent = false; // the last seek's reply is still to come
    bool m_seeking = false; // the last seek is under way; the position read at its restart ends it
    // What the prepared notice needs, asked at the item's first restart without waiting: the
    // notice goes out once every answer is in, so that the length and whether the item can seek
    // are known when it is read.
    struct Readiness
    {
        bool asked = false; // the questions have gone out for this item
        int due = 0; // answers still to come
        bool hasVideo = false; // a video track is selected
        bool videoDecoded = false; // its decoder has the size of a picture
        double position = 0;
        std::optional<double> length; // absent when it could not be read
        std::optional<bool> seekable; // the same
    };
    Readiness m_readiness;
    // Whether the item can seek, as libmpv last reported it (observed, and read for the prepared
    // notice), so that a seek never waits for libmpv's core to ask.
    bool m_seekable = false;
    bool m_buffering = false;
    int m_bufferPercent = 100;
    qint64 m_droppedFrames = 0;
    // The item's length in seconds as libmpv last reported it (observed, so that reading it never
    // waits for libmpv's core); 0 while libmpv has none.
    double m_length = 0;
    // The position is not observed: it changes with every frame, and each change would wake the
    // main thread. It is asked for without waiting when it is read while the item plays, and
    // moved on meanwhile by the clock.
    double m_timePos = 0; // seconds, as last reported
    QElapsedTimer m_timePosClock; // since it was reported
    quint64 m_positionEpoch = 0; // tag of the reports asked for since the last hold
    mutable bool m_positionAsked = false; // a report is on its way
    quint64 m_eventWakeups = 0;
};

// Builds the libmpv path that plays `fileList` from `directory` as one item (an EDL list of
// absolute paths). Empty when the list is empty or a name is not a plain file name.
QString segmentsPath(const QString &directory, const QStringList &fileList);
// True for the addresses the player accepts: file, http and https.
bool isAllowedAddress(const QUrl &url);
// The quarter turns clockwise (0 to 3) that make a picture stored with a track rotation of
// `degrees` (clockwise, as libmpv reports it) upright. Other angles take the nearest quarter turn.
int quarterTurns(qint64 degrees);
// Copies the 32-bit picture `from` (`fromSize`, rows `fromStride` pixels apart) into `to` turned
// clockwise by `turns` quarter turns; `to` holds the turned size (width and height swapped for an
// odd number of turns), rows `toStride` pixels apart.
void turnPicture(const quint32 *from, qsizetype fromStride, QSize fromSize, quint32 *to, qsizetype toStride, int turns);

} // namespace components
