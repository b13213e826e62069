#pragma once

#include "playerkit/InterstitialFlow.h"

#include "components/ads/Ads.h"

#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QSizeF>

class PlayViewController;

namespace platform {
class TableView;
class View;
} // namespace platform

// The title page's ads, as decisions without widgets.
namespace TitleAds {

// The banner strip under the episode table.
constexpr qreal kStripHeight = 45;
constexpr int kBannerKind = 1;
constexpr int kPositionKind = 128;

// Where the episode table and the banner strip go in the information area.
struct StripLayout
{
    QRectF table;
    QRectF banner;
    bool bannerShown = false;
};
// The table keeps the area less the strip while the strip banner has its ad and no interstitial
// covers the page; otherwise it fills the area. The banner shows only under a shown list.
StripLayout stripLayout(const QSizeF &area, bool bannerHasAd, bool interstitialShown, bool listShown);

// Whether the player's banner container is hidden once an interstitial has gone: always in
// portrait, with the control bar in landscape.
bool bannerContainerHiddenAfterAd(bool landscape, bool controlBarHidden);

} // namespace TitleAds

// The title page's ads: the interstitial at the first start and at every pause the user makes,
// the banner under the episode table and the banner in the landscape player. It answers the
// ad component for the page: the page is the presenting screen of all of them.
class TitlePageAds : public QObject, public components::AdInterstitialDelegate, public components::AdBannerDelegate
{
    Q_OBJECT
public:
    explicit TitlePageAds(PlayViewController *page);
    ~TitlePageAds() override;

    // Asks for the interstitial: back goes untouchable at once, the ad shows
    // Interstitial::kShowDelayMs later.
    void requestInterstitial();
    // Takes the interstitial off without notices (leaving the page).
    void cancelInterstitial();

    // Makes the banner under `table`, in the 45-point strip at the foot of `area`, and lays the
    // two out.
    components::AdBannerView *makeStripBanner(platform::View *area, platform::TableView *table);
    // The upper bar shows the episode list (true) or the introduction or comments.
    void setListShown(bool shown);
    // Puts the landscape banner into the player's banner container, once per player view, and
    // shows the container exactly when the player's top bar shows.
    void placeLandscapeBanner();

    components::AdBannerView *adView() const { return m_adView; }
    components::AdBannerView *fullAdView() const { return m_fullAdView; }
    bool backTouchable() const;

    // components::AdInterstitialDelegate and AdBannerDelegate (the banners' other notices keep
    // the component's empty answers).
    platform::ViewController *viewControllerForPresentingModalView() override;
    void adInterstitialWillPresent(components::AdInterstitial *ad) override;
    void adInterstitialDidExpire(components::AdInterstitial *ad) override;
    void adInterstitialDidDismiss(components::AdInterstitial *ad) override;
    void adBannerDidRemoveAd(components::AdBannerView *banner) override;

private:
    components::AdInterstitial *interstitial() const;
    void layoutStrip();

    QPointer<PlayViewController> m_page;
    InterstitialFlow *m_flow = nullptr;
    QPointer<platform::View> m_area;
    QPointer<platform::TableView> m_table;
    QPointer<components::AdBannerView> m_adView;
    QPointer<components::AdBannerView> m_fullAdView;
    bool m_bannerHasAd = true;
    bool m_interstitialShown = false;
    bool m_listShown = true;
};
