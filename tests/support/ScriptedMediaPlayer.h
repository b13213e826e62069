#pragma once

#include "components/player/MediaPlayer.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <QWidget>

#include <deque>
#include <functional>

namespace testsupport {

// A media player for tests of the views and screens that play: it opens nothing and decides
// nothing by itself. Every notice comes from the test's script and is delivered through the
// scheduler, so with a VirtualClock installed it arrives only when the test advances the clock.
// Every call made of it is recorded by name ("setDataSource http://a/x.mp4", "start", ...).
//
// Preparations: each prepareAsync() takes the next scripted outcome (see preparesWith and
// failsWith), or succeeds when none is left; the outcome arrives `delay` ms later. A source that
// was never given fails with "no source", as the real player does. While prepared and started,
// the position runs with the clock up to the duration; complete() ends the item.
class ScriptedMediaPlayer : public components::MediaPlayer
{
public:
    ScriptedMediaPlayer();
    ~ScriptedMediaPlayer() override; // uninstalls itself if installed

    // Makes this the shared player (MediaPlayer::sharedInstance()) until destroyed.
    void install();

    // --- the script ---------------------------------------------------------------------
    // The next preparation ends in didPrepared after `delayMs`, with an item of `durationMs`.
    void preparesWith(int delayMs = 0, qint64 durationMs = 60000);
    // The next preparation ends in error(message) after `delayMs`.
    void failsWith(const QString &message, int delayMs = 0);
    // Outcomes given to preparations that have no script left.
    void setDefaultPreparation(int delayMs, qint64 durationMs);

    // Notices about the item being played, `delayMs` from now (0: at the next clock step).
    // Each is dropped when a reset or a new preparation comes first.
    void completeAfter(int delayMs = 0); // plays to the end: playbackComplete
    void failAfter(const QString &message, int delayMs = 0); // stops on a failure: error
    void bufferingStartAfter(int delayMs = 0); // stalls: bufferingStart, progress 0
    void bufferingUpdateAfter(int percent, int delayMs = 0); // bufferingUpdate(percent)
    void bufferingEndAfter(int delayMs = 0); // goes on: bufferingEnd, progress 100
    // Seeks on an item that cannot seek report notSeekable; by default items can seek.
    void setSeekable(bool seekable) { m_seekable = seekable; }

    // --- what was asked of it -----------------------------------------------------------
    QStringList calls() const { return m_calls; }
    void clearCalls() { m_calls.clear(); }
    int count(const QString &callPrefix) const;
    QUrl dataSource() const { return m_source; }
    components::MediaPlayerDelegate *currentDelegate() const { return delegate(); }

    // --- MediaPlayer --------------------------------------------------------------------
    void setBufferSize(qint64 bytes) override;
    qint64 bufferSize() const override { return m_bufferSize; }
    void setAudioOutput(const QString &driver) override;
    bool setupPlayer(QWidget *carrier, components::MediaPlayerDelegate *delegate) override;
    void unSetupPlayer() override;
    bool isSetUp() const override { return m_setUp; }
    QWidget *carrierView() const override { return m_carrier; }
    void setDataSource(const QUrl &url) override;
    void setDataSegmentsSource(const QString &directory, const QStringList &fileList) override;
    void prepareAsync() override;
    void start() override;
    void pause() override;
    bool isPlaying() const override { return m_state == State::Prepared && m_playing && !m_buffering; }
    bool isPrepared() const override { return m_state == State::Prepared; }
    void seekTo(qint64 msec) override;
    qint64 getCurrentPosition() const override;
    qint64 getDuration() const override { return m_state == State::Prepared ? m_duration : 0; }
    int getBufferProgress() const override { return m_bufferPercent; }
    void setVideoFillMode(int mode) override;
    int videoFillMode() const override { return m_fillMode; }
    void setVolume(double volume) override;
    double volume() const override { return m_volume; }
    void reset() override;

private:
    enum class State { Idle, Preparing, Prepared, Ended };
    struct Preparation
    {
        bool succeeds = true;
        int delayMs = 0;
        qint64 durationMs = 60000;
        QString error;
    };
    // Runs `notice` after `delayMs` unless the item changed meanwhile.
    void later(int delayMs, std::function<void()> notice);
    void record(const QString &call) { m_calls << call; }
    // Folds the time played so far into m_position.
    void settlePosition();

    bool m_setUp = false;
    QPointer<QWidget> m_carrier;
    QUrl m_source;
    bool m_hasSource = false;
    State m_state = State::Idle;
    quint64 m_generation = 0;
    std::deque<Preparation> m_script;
    Preparation m_default;
    bool m_playing = false;
    bool m_buffering = false;
    bool m_seekable = true;
    int m_bufferPercent = 100;
    qint64 m_duration = 0;
    qint64 m_position = 0;
    qint64 m_playingSince = 0; // clock time the current run of playing began
    qint64 m_bufferSize = defaultBufferSize;
    int m_fillMode = components::VideoFillModeFit;
    double m_volume = 1.0;
    QStringList m_calls;
    QObject m_context; // scheduled notices die with the player
};

} // namespace testsupport
