#pragma once

#include "playerkit/PlayerPans.h"

#include "platform/ui/Scheduler.h"

#include <QObject>
#include <QPointer>

class KVRPlayVideoView;

namespace platform {
class PanGestureRecognizer;
}

// The title page's player controls, bound to its player view: the controls' tick (time, seek
// bar, hiding the bars), the seek bar, the pans (seek, volume, brightness), the mute button in
// landscape, the play toggle and the buffering spinner.
//
// The seek bar follows the position the tick reports unless it is held: while the thumb is
// pressed or a sideways pan drags it, the bar shows the target, the bars stay shown and
// playback is untouched; the release seeks there, and a touch that is cancelled instead seeks
// nowhere and shows the position again.
class TitleControlsBinder : public QObject, private PlayerPans::Seeking
{
    Q_OBJECT
public:
    explicit TitleControlsBinder(QObject *parent = nullptr);
    ~TitleControlsBinder() override;

    // Binds a new player view (a new title builds a new one); the old one is let go.
    void bind(KVRPlayVideoView *view);
    KVRPlayVideoView *view() const { return m_view; }

    // The player prepared: shows the duration and starts the tick.
    void startTicking(qint64 durationMs);
    // Stops the tick (the page is left, or a new title comes).
    void stop();
    // A new title's bars count towards hiding from its own start.
    void restartBarCount() { m_TimingNumber = 0; }

    bool isTicking() const { return m_timer.isValid(); }
    // Whether the seek bar follows the position now.
    bool followsPosition() const { return m_ticking && !m_held; }
    double TimingNumber() const { return m_TimingNumber; }
    qint64 durationMs() const { return m_durationMs; }

    // Whether the window is in landscape now.
    static bool landscapeNow();

signals:
    // The tick's position of the player, in ms.
    void positionChanged(qint64 positionMs);
    // The user paused playback (the interstitial is due).
    void pausedByUser();
    // The full-screen button in portrait.
    void fullScreenRequested();

private:
    void tick();
    void showPosition(qint64 positionMs);
    void updateStatusBarForBars();
    void onSingleTap();
    void onPlayToggle();
    void onSeekMoved(float value);
    void onSeekReleased(float value);
    void onSeekCancelled();
    void onFullScreen();
    // PlayerPans::Seeking: a sideways pan drags the seek bar.
    void panSeekBegan() override;
    QString panSeekStep(bool forwards) override;
    void panSeekEnded(bool seek) override;

    QPointer<KVRPlayVideoView> m_view;
    PlayerPans *m_pans = nullptr;
    platform::Timer m_timer;
    bool m_ticking = false;
    bool m_held = false; // the thumb is pressed or a sideways pan drags it
    double m_TimingNumber = 0;
    qint64 m_durationMs = 0;
};
