#pragma once

#include "live/LivePlayModel.h"
#include "live/LivePlayView.h"
#include "playerkit/InterstitialFlow.h"
#include "playerkit/KVRVideoShareView.h"
#include "playerkit/PlayerPans.h"

#include "shell/KVRBaseViewController.h"
#include "shell/PlayerPopups.h"
#include "shell/VideoShareRows.h"

#include "components/ads/Ads.h"
#include "components/share/ShareKit.h"

#include "platform/lists/TableView.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Label.h"
#include "platform/ui/Scheduler.h"
#include "platform/ui/View.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>

// A row of the live player's side channel list: the channel's number, a white line, and its
// name over the programme now playing, white on black.
class LiveListSecondTableViewCell : public platform::TableViewCell
{
    Q_OBJECT
public:
    static inline const QString kIdentifier = QStringLiteral("LiveListSecondTableViewCell");
    // `width`: the list's width, which the row's parts are laid out by.
    explicit LiveListSecondTableViewCell(qreal width);

    platform::View *blackView() const { return m_blackView; }
    platform::Label *numberLabel() const { return m_numberLabel; }
    platform::View *lineView() const { return m_lineView; }
    platform::Label *channelName() const { return m_channelName; }
    platform::Label *progName() const { return m_progName; }

private:
    QPointer<platform::View> m_blackView;
    QPointer<platform::Label> m_numberLabel;
    QPointer<platform::View> m_lineView;
    QPointer<platform::Label> m_channelName;
    QPointer<platform::Label> m_progName;
};

// The live player: one channel full screen in landscape, its programme as the title, bars that
// hide four seconds after they show, a side list to switch channels in place, volume and
// brightness swipes, mute, reload, the landscape share panel, a banner ad and interstitials.
//
// Openers call setModelDic() with the channel and setListArray() with the class's channels,
// then present it.
class LivePlayViewController : public KVRBaseViewController,
                               public platform::TableViewDataSource,
                               public platform::TableViewDelegate,
                               public KVRVideoShareViewDelegate,
                               public components::AdBannerDelegate,
                               public components::AdInterstitialDelegate
{
    Q_OBJECT
public:
    static constexpr qreal kListRowHeight = 44;

    explicit LivePlayViewController(QObject *parent = nullptr);
    ~LivePlayViewController() override;

    // The opening contract.
    const QJsonObject &modelDic() const { return m_model->modelDic(); }
    void setModelDic(const QJsonObject &channel) { m_model->setModelDic(channel); }
    const QJsonArray &listArray() const { return m_model->listArray(); }
    void setListArray(const QJsonArray &channels) { m_model->setListArray(channels); }

    LivePlayModel *model() const { return m_model; }
    LivePlayView *playView() const { return m_playView; }
    platform::TableView *tableView() const { return m_tableView; }
    KVRVideoShareView *share() const { return m_share; }
    components::AdBannerView *adView() const { return m_adView; }
    const platform::Timer &myTimer() const { return m_myTimer; }
    bool isAdViewShown() const { return m_isAdViewShown; }
    double systemVolumeBefore() const { return m_pans->volumeBeforeMute(); }
    PanValuePopup *pro() const { return m_pans->popup(); }

    // Asks for the current channel's detail and plays its address.
    void requestDatasAndPlay();
    // Names the programme on the air from the guide (each time the top bar shows).
    void checkAndUpdateTheName();
    // Hides the top and the bottom bar; hides the side list.
    void hidTwoView();
    void HidTable();
    // Shows or hides the top bar; everything that follows its state (the banner ad, the status
    // bar, the programme title) follows here.
    void setTopBarHidden(bool hidden);

    // The interstitial: asked for, shown 0.3 s later, the back button back 3 s after that.
    void AdViewInsertView();

    // Posts the channel to the target at `row` of `targets`; the share panel goes when the post
    // ends, and a success says "分享成功".
    void shareViewWithType(const QList<components::ShareTarget> &targets, int row);

    // The side channel list.
    int numberOfRows(platform::TableView *tableView, int section) override;
    platform::TableViewCell *cellForRow(platform::TableView *tableView, const platform::IndexPath &path) override;
    std::optional<qreal> heightForRow(platform::TableView *, const platform::IndexPath &) override
    {
        return kListRowHeight;
    }
    std::optional<qreal> heightForHeader(platform::TableView *, int) override { return 1; }
    void didSelectRow(platform::TableView *tableView, const platform::IndexPath &path) override;

    // KVRVideoShareViewDelegate
    void KVRVideoShareViewDidSelectItem(KVRVideoShareView *view, platform::CollectionView *collectionView,
                                        const platform::IndexPath &indexPath) override;
    // Ads.
    platform::ViewController *viewControllerForPresentingModalView() override { return this; }
    void adInterstitialDidExpire(components::AdInterstitial *) override;
    void adInterstitialDidDismiss(components::AdInterstitial *) override;

    // Landscape right only, never turning by itself.
    bool shouldAutorotate() const override { return false; }
    platform::InterfaceOrientationMask supportedInterfaceOrientations() const override
    {
        return platform::OrientationMaskLandscapeRight;
    }
    platform::InterfaceOrientation preferredInterfaceOrientationForPresentation() const override
    {
        return platform::InterfaceOrientation::LandscapeRight;
    }
    bool prefersStatusBarHidden() const override { return false; }

    // The desktop's back inputs, once the ad and the share panel have closed (they take the
    // inputs first): the side channel list closes, else what the back button does now, nothing
    // while the interstitial locks it.
    bool answerBackInput() override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    void addPlayView();
    void addListTable();
    void bindPlayView();
    void scheduleHiding();

    // The live view's reports.
    void onPrepared();
    void onSingleTap();
    void onDoubleTap();
    void onPlayClick();
    void onListClick();
    void onSoundClick();
    void onReload();
    void onShareClick();
    void onBack();
    // The channel failed, or its stream ended.
    void onCannotPlay();
    // Before another channel or a reload: the player lets the channel go at once, playing,
    // paused, preparing or buffering, so that its last picture never stands under the next
    // channel's title, and its buffering ring goes.
    void dropChannel();
    void onBufferingStart();
    void onBufferingUpdate();
    void onBufferingEnd();

    LivePlayModel *m_model = nullptr;
    QPointer<LivePlayView> m_playView;
    QPointer<platform::TableView> m_tableView;
    QPointer<KVRVideoShareView> m_share;
    // The rows the share panel was opened with, which map a picked row to its target.
    VideoShareRows m_shareRows;
    QPointer<components::AdBannerView> m_adView;
    PlayerPans *m_pans = nullptr;
    platform::Timer m_myTimer;
    InterstitialFlow *m_interstitial = nullptr;
    bool m_isAdViewShown = false;
    bool m_observing = false;
    bool m_leaving = false;
};
