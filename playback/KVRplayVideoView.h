#pragma once

#include "components/player/MediaPlayer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Gesture.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

class KVRplayVideoView;

// What the player view reports to the title page. Every operation is optional: an empty
// function is an operation the delegate does not implement, and the view calls only those that
// are set (the three player outcomes included). The delegate object is held, not owned; whoever
// owns it clears the view's delegate before it goes away.
//
// Controls and gestures pass the view and the sender (the button, slider or recogniser); the
// player's notices pass the view, the player and the notice's argument.
struct KVRplayVideoViewDelegate
{
    using Control = std::function<void(KVRplayVideoView *view, QObject *sender)>;
    using Notice = std::function<void(KVRplayVideoView *view, components::MediaPlayer *player, const QVariant &arg)>;
    using Player = std::function<void(KVRplayVideoView *view, components::MediaPlayer *player)>;

    Notice KVRplayVideoViewWithmediaPlayerdidPrepared;
    Notice KVRplayVideoViewWithmediaPlayerplaybackComplete;
    Notice KVRplayVideoViewWithmediaPlayererror;

    Control KVRplayVideoViewWithbackClick;
    Control KVRplayVideoViewWithshareClick;
    Control KVRplayVideoViewWithListClick;
    Control KVRplayVideoViewWithCacheClick;
    Control KVRplayVideoViewWithCollectClick;
    Control KVRplayVideoViewWithplayClick;
    Control KVRplayVideoViewWithnextClick;
    Control KVRplayVideoViewWithsliderClickChanged;
    Control KVRplayVideoViewWithsliderUpDownChanged;
    Control KVRplayVideoViewWithsliderdownChanged;
    Control KVRplayVideoViewWithfullScreenClick;
    Control KVRplayVideoViewWithhandleSingleTap;
    Control KVRplayVideoViewWithhandleDoubleTap;
    Control KVRplayVideoViewWithpanGestureClick;

    Player KVRplayVideoViewWithmediaPlayersetupManagerPreference;
    Player KVRplayVideoViewWithmediaPlayersetupPlayerPreference;
    Notice KVRplayVideoViewWithmediaPlayerseekComplete;
    Notice KVRplayVideoViewWithmediaPlayernotSeekable;
    Notice KVRplayVideoViewWithmediaPlayerdecodingSchemeChanged;
    Notice KVRplayVideoViewWithmediaPlayervideoTrackLagging;
    Notice KVRplayVideoViewWithmediaPlayerdownloadRate;
    Notice KVRplayVideoViewWithmediaPlayerinfo;
    Notice KVRplayVideoViewWithmediaPlayerbufferingStart;
    Notice KVRplayVideoViewWithmediaPlayerbufferingUpdate;
    Notice KVRplayVideoViewWithmediaPlayerbufferingEnd;
};

// The on-demand player: the video surface with a top bar, a control bar, three gestures and a
// loading prompt. It owns the media player from creation until setRelease() and forwards every
// control, gesture and player notice to its delegate; apart from the play button's image it
// decides nothing itself. It is in its landscape look exactly when name() is visible.
class KVRplayVideoView : public platform::View, public components::MediaPlayerDelegate
{
    Q_OBJECT
public:
    explicit KVRplayVideoView(const QRectF &frame, QWidget *parent = nullptr);
    ~KVRplayVideoView() override;

    KVRplayVideoViewDelegate *delegate() const { return m_delegate; }
    void setDelegate(KVRplayVideoViewDelegate *delegate) { m_delegate = delegate; }

    components::MediaPlayer *myMedia() const { return m_myMedia; }

    platform::View *VideoView() const { return m_VideoView; }
    platform::View *backandshare() const { return m_backandshare; }
    platform::View *adViewBanner() const { return m_adViewBanner; }
    platform::View *operationView() const { return m_operationView; }
    platform::Button *btnBack() const { return m_btnBack; }
    platform::Label *name() const { return m_name; }
    platform::Button *btnShare() const { return m_btnShare; }
    platform::Button *btnList() const { return m_btnList; }
    platform::Button *btnCollect() const { return m_btnCollect; }
    platform::Button *btnPlay() const { return m_btnPlay; }
    platform::Button *btnNext() const { return m_btnNext; }
    platform::Label *currentTime() const { return m_currentTime; }
    platform::Slider *slider() const { return m_slider; }
    platform::Label *totalTime() const { return m_totalTime; }
    platform::Button *btnFullScreen() const { return m_btnFullScreen; }
    platform::Label *prompt() const { return m_prompt; }

    platform::TapGestureRecognizer *singleTap() const { return m_singleTap; }
    platform::TapGestureRecognizer *doubleTap() const { return m_doubleTap; }
    platform::PanGestureRecognizer *pan() const { return m_pan; }

    void addGess();
    void addVideoPlay();
    // Plays an address: prepares the player when the text is present and not empty.
    void setDataUrl(const std::optional<QString> &url);
    // Resets and tears down the player; the view plays nothing afterwards.
    void setRelease();
    void setIsMultiset(bool multiset);
    void HorizontalView();
    void PortraitView();

    void showLoadingVideo();
    void stopLoadingVideo();
    void showLoadingProVideoView();
    void setprogressf(double fraction);
    void stopLoadingProVideoView();
    void showLoadingPrompt();
    void stopLoadingPrompt();

    // Control actions, each forwarded to the delegate.
    void backClick(QObject *sender);
    void shareClick(QObject *sender);
    void ListClick(QObject *sender);
    void CacheClick(QObject *sender);
    void CollectClick(QObject *sender);
    void playClick(QObject *sender);
    void nextClick(QObject *sender);
    void sliderClickChanged(QObject *sender);
    void UpDownChanged(QObject *sender);
    void downChanged(QObject *sender);
    void fullScreenClick(QObject *sender);
    void handleSingleTap(QObject *sender);
    void handleDoubleTap(QObject *sender);
    void panGestureClick(QObject *sender);

    // The player's notices.
    void setupManagerPreference(components::MediaPlayer *player) override;
    void setupPlayerPreference(components::MediaPlayer *player) override;
    void didPrepared(components::MediaPlayer *player, const QVariant &arg) override;
    void playbackComplete(components::MediaPlayer *player, const QVariant &arg) override;
    void error(components::MediaPlayer *player, const QVariant &arg) override;
    void seekComplete(components::MediaPlayer *player, const QVariant &arg) override;
    void notSeekable(components::MediaPlayer *player, const QVariant &arg) override;
    void decodingSchemeChanged(components::MediaPlayer *player, const QVariant &arg) override;
    void videoTrackLagging(components::MediaPlayer *player, const QVariant &arg) override;
    void downloadRate(components::MediaPlayer *player, const QVariant &arg) override;
    void info(components::MediaPlayer *player, const QVariant &arg) override;
    void bufferingStart(components::MediaPlayer *player, const QVariant &arg) override;
    void bufferingUpdate(components::MediaPlayer *player, const QVariant &arg) override;
    void bufferingEnd(components::MediaPlayer *player, const QVariant &arg) override;

protected:
    void layoutSubviews() override;

private:
    void buildLayout();
    // Sets the play button's image from the player's state before a toggle.
    void updatePlayImageBeforeToggle();
    void forward(KVRplayVideoViewDelegate::Control KVRplayVideoViewDelegate::*operation, QObject *sender);
    void forward(KVRplayVideoViewDelegate::Notice KVRplayVideoViewDelegate::*operation, components::MediaPlayer *player,
                 const QVariant &arg);

    KVRplayVideoViewDelegate *m_delegate = nullptr;
    components::MediaPlayer *m_myMedia = nullptr;

    platform::View *m_VideoView = nullptr;
    platform::View *m_backandshare = nullptr;
    platform::View *m_adViewBanner = nullptr;
    platform::View *m_operationView = nullptr;
    platform::Button *m_btnBack = nullptr;
    platform::Label *m_name = nullptr;
    platform::Button *m_btnShare = nullptr;
    platform::Button *m_btnList = nullptr;
    platform::Button *m_btnCollect = nullptr;
    platform::Button *m_btnPlay = nullptr;
    platform::Button *m_btnNext = nullptr;
    platform::Label *m_currentTime = nullptr;
    platform::Slider *m_slider = nullptr;
    platform::Label *m_totalTime = nullptr;
    platform::Button *m_btnFullScreen = nullptr;
    platform::Label *m_prompt = nullptr;
    platform::TapGestureRecognizer *m_singleTap = nullptr;
    platform::TapGestureRecognizer *m_doubleTap = nullptr;
    platform::PanGestureRecognizer *m_pan = nullptr;
    platform::TapGestureRecognizer *m_nameTap = nullptr;
};
