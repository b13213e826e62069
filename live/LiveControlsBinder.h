#pragma once

#include "playerkit/PlayerPans.h"

#include "platform/ui/Scheduler.h"

#include <QObject>
#include <QPointer>

class LivePlayView;
class PanValuePopup;

// The live player's controls, bound to its view: the top and bottom bars (shown by a tap,
// hidden four seconds after they show), the double tap and the play button, the sound button,
// vertical pans (the player kit's PlayerPans: volume on the right half of the picture,
// brightness on the left, no seeking) and the buffering ring.
class LiveControlsBinder : public QObject
{
    Q_OBJECT
public:
    explicit LiveControlsBinder(QObject *parent = nullptr);
    ~LiveControlsBinder() override;

    void bind(LivePlayView *view);
    LivePlayView *view() const { return m_view; }
    // The page is left: the bars' timer stops and the bars no longer touch the status bar.
    void stop();

    // Shows or hides the top bar; the status bar follows while the page is up.
    void setTopBarHidden(bool hidden);
    // Hides the top and the bottom bar.
    void hideBars();
    // The bars hide kBarsHideMs from now.
    void scheduleHidingBars();

    const platform::Timer &barsTimer() const { return m_barsTimer; }
    double volumeBeforeMute() const { return m_pans->volumeBeforeMute(); }
    PanValuePopup *brightnessPopup() const { return m_pans->popup(); }

signals:
    // The top bar showed or hid while the page is up (the banner ad and the title follow it).
    void topBarHiddenChanged(bool hidden);
    // A tap on the picture (the side list closes).
    void surfaceTapped();
    // The user paused playback (the interstitial is due).
    void pausedByUser();

private:
    void onSingleTap();
    void onDoubleTap();
    // Pauses a playing player (the interstitial is due) or starts it; true when it started.
    bool togglePlayback();
    void onBufferingStart();
    void onBufferingUpdate();
    void onBufferingEnd();

    QPointer<LivePlayView> m_view;
    platform::Timer m_barsTimer;
    PlayerPans *m_pans = nullptr;
    bool m_active = false;
};
