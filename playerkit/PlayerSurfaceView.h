#pragma once

#include "playerkit/PlayerHold.h"

#include "components/player/MediaPlayer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Gesture.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

#include <QColor>
#include <QString>
#include <QVariant>

#include <optional>

// What both player views are made of: the video surface (the view's first child) with its
// gestures, the controls both show (back, title, share, list, play, the bottom bar and the banner
// area) and the player it holds from creation until setRelease(). Each control, gesture and
// player notice is reported as a signal; apart from the play button's image the view decides
// nothing. A player view lays its bars out itself and makes the shared controls on them with the
// make...() calls below, in its own order.
class PlayerSurfaceView : public platform::View, public components::MediaPlayerDelegate
{
    Q_OBJECT
public:
    ~PlayerSurfaceView() override;

    components::MediaPlayer *myMedia() const { return m_hold.player(); }

    platform::View *VideoView() const { return m_VideoView; }
    platform::View *operationView() const { return m_operationView; }
    platform::View *adViewBanner() const { return m_adViewBanner; }
    platform::Button *btnBack() const { return m_btnBack; }
    platform::Label *name() const { return m_name; }
    platform::Button *btnShare() const { return m_btnShare; }
    platform::Button *btnList() const { return m_btnList; }
    platform::Button *btnPlay() const { return m_btnPlay; }

    platform::TapGestureRecognizer *singleTap() const { return m_singleTap; }
    platform::TapGestureRecognizer *doubleTap() const { return m_doubleTap; }
    platform::PanGestureRecognizer *pan() const { return m_pan; }

    // Sets the player up on the surface; while it is not ready yet the view takes it when it comes.
    void addVideoPlay();
    // Plays an address: prepares the player when the text is present and not empty.
    void setDataUrl(const std::optional<QString> &url);
    // Resets and tears down the player; the view plays nothing afterwards.
    void setRelease();

    void showLoadingVideo();
    void stopLoadingVideo();
    void showLoadingProVideoView();
    void setprogressf(double fraction);
    void stopLoadingProVideoView();

    // Control and gesture actions, each reported by its signal. The play button and a double
    // tap first show what a tap does next: the play image while playing, the pause image else.
    void backClick(QObject *sender);
    void shareClick(QObject *sender);
    void listClick(QObject *sender);
    void playClick(QObject *sender);
    void handleSingleTap(QObject *sender);
    void handleDoubleTap(QObject *sender);
    void panGestureClick(QObject *sender);

    // The player's notices.
    void setupPlayerPreference(components::MediaPlayer *player) override;
    void didPrepared(components::MediaPlayer *player, const QVariant &arg) override;
    void playbackComplete(components::MediaPlayer *player, const QVariant &arg) override;
    void error(components::MediaPlayer *player, const QVariant &arg) override;
    void seekComplete(components::MediaPlayer *player, const QVariant &arg) override;
    void bufferingStart(components::MediaPlayer *player, const QVariant &arg) override;
    void bufferingUpdate(components::MediaPlayer *player, const QVariant &arg) override;
    void bufferingEnd(components::MediaPlayer *player, const QVariant &arg) override;

signals:
    // What the user asks for.
    void backRequested();
    void shareRequested();
    void listRequested();
    void playRequested();
    void surfaceTapped();
    void surfaceDoubleTapped();
    // Each step of a pan on the surface.
    void panned(platform::PanGestureRecognizer *pan);

    // What the player reports.
    void playerSetUp();
    void prepared();
    void ended();
    void failed(const QString &message);
    void seekCompleted();
    void bufferingStarted();
    void bufferingProgress(int percent);
    void bufferingEnded();

protected:
    // Makes the surface, black and filling `frame`'s size, with a single tap (waiting for the
    // double tap to fail), a double tap and a pan.
    explicit PlayerSurfaceView(const QRectF &frame, QWidget *parent = nullptr);

    bool playerWaiting() const { return m_hold.waiting(); }
    PlayerHold &hold() { return m_hold; }

    // A button showing the bundle image `image`.
    static platform::Button *imageButton(const QString &image, QWidget *parent);
    // The shared controls, each made once on the bar given.
    platform::View *makeOperationView(); // the bottom bar, black at 0.7
    platform::View *makeAdViewBanner(); // the banner area, clear at alpha 0.3
    platform::Button *makeBackButton(QWidget *bar);
    platform::Label *makeName(QWidget *bar, const QString &text);
    platform::Button *makeShareButton(QWidget *bar);
    platform::Button *makeListButton(QWidget *bar);
    platform::Button *makePlayButton(QWidget *bar);

private:
    void addGuessLike();
    // The play button shows what a tap does next: play while playing, pause while paused.
    void updatePlayImageBeforeToggle();

    PlayerHold m_hold {this, this};

    platform::View *m_VideoView = nullptr;
    platform::View *m_operationView = nullptr;
    platform::View *m_adViewBanner = nullptr;
    platform::Button *m_btnBack = nullptr;
    platform::Label *m_name = nullptr;
    platform::Button *m_btnShare = nullptr;
    platform::Button *m_btnList = nullptr;
    platform::Button *m_btnPlay = nullptr;
    platform::TapGestureRecognizer *m_singleTap = nullptr;
    platform::TapGestureRecognizer *m_doubleTap = nullptr;
    platform::PanGestureRecognizer *m_pan = nullptr;
};
