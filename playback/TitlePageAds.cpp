/*
 * Decides where the title page's ads go and places them. The pure functions in TitleAds compute
 * the layout, and TitlePageAds applies it to the widgets. The strip layout depends on three flags:
 * whether the strip banner still has its ad, whether an interstitial covers the page, and whether
 * the list is shown. layoutStrip recomputes the layout after each of them changes. Interstitial
 * requests go through an InterstitialFlow whose steps set the delegate, show the ad and switch the
 * player's back button, and the flow is told whenever an interstitial ends.
 */
#include "playback/TitlePageAds.h"

#include "playback/PlayViewController.h"

#include "platform/lists/TableView.h"
#include "platform/ui/View.h"

#include <utility>

namespace TitleAds {

// Example: an area of 320 by 500 with an ad and no interstitial gives a table of 320 by 455 and a
// banner at y 455, 45 high. Without the strip the table takes the full 500, but the banner
// rectangle stays at the foot either way.
StripLayout stripLayout(const QSizeF &area, bool bannerHasAd, bool interstitialShown, bool listShown)
{
    const qreal w = area.width();
    const qreal h = area.height();
    const bool strip = bannerHasAd && !interstitialShown;
    StripLayout layout;
    layout.table = QRectF(0, 0, w, strip ? h - kStripHeight : h);
    layout.banner = QRectF(0, h - kStripHeight, w, kStripHeight);
    // The strip can be reserved while the banner stays hidden, when the introduction or the
    // comments are shown.
    layout.bannerShown = strip && listShown;
    return layout;
}

bool bannerContainerHiddenAfterAd(bool landscape, bool controlBarHidden)
{
    // In portrait the result is true whatever the control bar does. In landscape it follows the
    // control bar.
    return !landscape || controlBarHidden;
}

} // namespace TitleAds

TitlePageAds::TitlePageAds(PlayViewController *page)
    : QObject(page)
    , m_page(page)
{
    InterstitialFlow::Steps steps;
    steps.ask = [this] { interstitial()->setDelegate(this); };
    steps.show = [this] { interstitial()->showInterstitial(); };
    // Once the page or its player view is gone, switching the back button does nothing.
    steps.setBackTouchable = [this](bool touchable) {
        if (m_page && m_page->playView())
            m_page->playView()->btnBack()->setUserInteractionEnabled(touchable);
    };
    m_flow = new InterstitialFlow(std::move(steps), this);
}

TitlePageAds::~TitlePageAds() = default;

components::AdInterstitial *TitlePageAds::interstitial() const
{
    // The shared interstitial is looked up by the application key on each call rather than kept.
    return components::AdInterstitial::sharedInterstitial(components::adApplicationKey());
}

platform::ViewController *TitlePageAds::viewControllerForPresentingModalView()
{
    return m_page;
}

bool TitlePageAds::backTouchable() const
{
    return m_flow->backTouchable();
}

void TitlePageAds::requestInterstitial()
{
    // After the page is destroyed, requests are dropped without reaching the flow.
    if (m_page)
        m_flow->request();
}

void TitlePageAds::cancelInterstitial()
{
    m_flow->cancel();
    interstitial()->cancel();
    // This is cleared here because cancelling brings no dismiss notice.
    m_interstitialShown = false;
}

void TitlePageAds::adInterstitialWillPresent(components::AdInterstitial *)
{
    if (m_page && m_page->playView()) {
        // The player's banner container hides while the interstitial is up.
        if (platform::View *container = m_page->playView()->adViewBanner(); !container->isHidden())
            container->setHidden(true);
    }
    m_interstitialShown = true;
    // With the flag set, layoutStrip gives the table the whole area and hides the strip banner.
    layoutStrip();
}

void TitlePageAds::adInterstitialDidExpire(components::AdInterstitial *)
{
    m_flow->adEnded();
}

void TitlePageAds::adInterstitialDidDismiss(components::AdInterstitial *ad)
{
    m_flow->adEnded();
    m_interstitialShown = false;
    layoutStrip();
    if (ad)
        ad->cancel();
    if (!m_page || !m_page->playView())
        return;
    // The page's orientation and the banner container are restored only while the player view
    // still exists.
    KVRPlayVideoView *player = m_page->playView();
    // The page's present orientation again: landscape exactly when the player shows its title.
    const bool landscape = !player->name()->isHidden();
    if (landscape)
        m_page->turnToLandscape();
    else
        m_page->turnToPortrait();
    player->adViewBanner()->setHidden(
        TitleAds::bannerContainerHiddenAfterAd(landscape, player->operationView()->isHidden()));
}

components::AdBannerView *TitlePageAds::makeStripBanner(platform::View *area, platform::TableView *table)
{
    m_area = area;
    m_table = table;
    // A new strip banner starts out assumed to have an ad under a shown list.
    m_bannerHasAd = true;
    m_listShown = true;
    const TitleAds::StripLayout layout
        = TitleAds::stripLayout(area->frame().size(), m_bannerHasAd, m_interstitialShown, m_listShown);
    m_adView = new components::AdBannerView(components::adApplicationKey(), TitleAds::kBannerKind, this,
                                            TitleAds::kPositionKind, area);
    // The banner frame is taken from this layout; layoutStrip then sizes the table and sets the
    // banner's visibility.
    m_adView->setFrame(layout.banner);
    m_adView->show();
    layoutStrip();
    return m_adView;
}

void TitlePageAds::setListShown(bool shown)
{
    m_listShown = shown;
    layoutStrip();
}

void TitlePageAds::placeLandscapeBanner()
{
    if (!m_page || !m_page->playView())
        return;
    KVRPlayVideoView *player = m_page->playView();
    platform::View *slot = player->adViewBanner();
    // A new banner is built only when there is none yet or the existing one sits in another
    // container, as it does after the player view has changed.
    if (!m_fullAdView || m_fullAdView->parentWidget() != slot) {
        // The banner takes the container's place of whatever it held.
        for (QWidget *old : slot->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
            old->deleteLater();
        m_fullAdView = new components::AdBannerView(components::adApplicationKey(), TitleAds::kBannerKind, this,
                                                    TitleAds::kPositionKind, slot);
        m_fullAdView->setFrame(slot->bounds());
        // Autoresizing keeps the banner filling the container as it changes size.
        m_fullAdView->setAutoresizingMask(platform::FlexibleWidth | platform::FlexibleHeight);
        m_fullAdView->show();
    }
    // In landscape the container goes with the top bar, also right after the turn.
    slot->setHidden(player->backAndShare()->isHidden());
}

void TitlePageAds::adBannerDidRemoveAd(components::AdBannerView *)
{
    // Without an ad the strip is no longer reserved, so the table grows back over it and the
    // banner hides.
    m_bannerHasAd = false;
    layoutStrip();
}

void TitlePageAds::layoutStrip()
{
    // Nothing is laid out before makeStripBanner has set the area and the table, or after either
    // of them is destroyed.
    if (!m_area || !m_table)
        return;
    const TitleAds::StripLayout layout
        = TitleAds::stripLayout(m_area->frame().size(), m_bannerHasAd, m_interstitialShown, m_listShown);
    m_table->setFrame(layout.table);
    if (m_adView)
        m_adView->setHidden(!layout.bannerShown);
}
