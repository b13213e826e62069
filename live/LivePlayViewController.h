#pragma once

#include "live/LiveControlsBinder.h"
#include "live/LivePlaySession.h"
#include "live/LivePlayView.h"
#include "playerkit/InterstitialFlow.h"
#include "playerkit/KVRVideoShareView.h"

#include "shell/KVRBaseViewController.h"
#include "shell/VideoShareRows.h"

#include "components/ads/Ads.h"
#include "components/share/ShareKit.h"

#include "platform/lists/TableView.h"
#include "platform/ui/Controls.h"

#include <QPointer>

// The live player: one channel full screen in landscape, its programme as the title, bars that
// hide four seconds after they show, a side list to switch channels in place, volume and
// brightness swipes, mute, reload, the landscape share panel, a banner ad and interstitials.
//
// Openers call setChannel() with the channel and setChannels() with the class's channels, then
// present it.
class LivePlayViewController : public KVRBaseViewController,
                               public platform::TableViewDataSource,
                               public platform::TableViewDelegate,
                               public KVRVideoShareViewDelegate,
                               public components::AdBannerDelegate,
                               public components::AdInterstitialDelegate
{
    Q_OBJECT
public:
    explicit LivePlayViewController(QObject *parent = nullptr);
    ~LivePlayViewController() override;

    // The opening contract.
    void setChannel(const LiveChannelModel &channel) { m_session->setChannel(channel); }
    void setChannels(LivePlaySession::Channels channels) { m_session->setChannels(std::move(channels)); }

    LivePlaySession *session() const { return m_session; }
    LiveControlsBinder *controls() const { return m_controls; }
    LivePlayView *playView() const { return m_playView; }
    platform::TableView *channelList() const { return m_channelList; }
    KVRVideoShareView *sharePanel() const { return m_sharePanel; }
    components::AdBannerView *banner() const { return m_banner; }
    // Whether the interstitial is still due at the first picture.
    bool interstitialDueAtStart() const { return m_interstitialDueAtStart; }

    void hideChannelList();

    // The interstitial: asked for, shown 0.3 s later, the back button back 3 s after that.
    void requestInterstitial();

    // Posts the channel to the target at `row` of `targets`; the share panel goes when the post
    // ends, and a success says "分享成功".
    void shareViewWithType(const QList<components::ShareTarget> &targets, int row);

    // The side channel list.
    int numberOfRows(platform::TableView *tableView, int section) override;
    platform::TableViewCell *cellForRow(platform::TableView *tableView, const platform::IndexPath &path) override;
    std::optional<qreal> heightForRow(platform::TableView *, const platform::IndexPath &) override;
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
    void addChannelList();
    void bindSession();
    void bindPlayView();
    // The banner ad follows the top bar; the title names the programme on the air as it shows.
    void onTopBarHiddenChanged(bool hidden);

    void onPrepared();
    void onListClick();
    void onReload();
    void onShareClick();
    void onBack();
    // The channel failed, or its stream ended.
    void onCannotPlay();
    // Before another channel or a reload: the player lets the channel go at once, playing,
    // paused, preparing or buffering, so that its last picture never stands under the next
    // channel's title, and its buffering ring goes.
    void dropChannel();

    LivePlaySession *m_session = nullptr;
    LiveControlsBinder *m_controls = nullptr;
    QPointer<LivePlayView> m_playView;
    QPointer<platform::TableView> m_channelList;
    QPointer<KVRVideoShareView> m_sharePanel;
    // The rows the share panel was opened with, which map a picked row to its target.
    VideoShareRows m_shareRows;
    QPointer<components::AdBannerView> m_banner;
    InterstitialFlow *m_interstitial = nullptr;
    bool m_interstitialDueAtStart = false;
    bool m_leaving = false;
};
