#include "components/ads/Ads.h"
#include "tests/components/Support.h"

#include "platform/ui/Application.h"
#include "platform/ui/Scheduler.h"
#include "platform/ui/ViewController.h"

#include <QMouseEvent>
#include <QObject>
#include <QTest>

#include <gtest/gtest.h>

using components::AdBannerView;
using components::AdInterstitial;

namespace {

platform::ViewController *rootScreen()
{
    return platform::Application::shared()->keyWindow()->rootViewController();
}

// A screen that answers both ad delegates and writes down what it hears, in order.
class Listener : public QObject, public components::AdInterstitialDelegate, public components::AdBannerDelegate
{
public:
    platform::ViewController *viewControllerForPresentingModalView() override { return rootScreen(); }
    void adInterstitialWillPresent(AdInterstitial *) override { heard << QStringLiteral("will present"); }
    void adInterstitialDidExpire(AdInterstitial *) override { heard << QStringLiteral("did expire"); }
    void adInterstitialDidDismiss(AdInterstitial *ad) override
    {
        heard << QStringLiteral("did dismiss");
        ad->cancel(); // the title page cancels inside its dismissal notice
    }
    void adBannerDidStartRequest(AdBannerView *) override { heard << QStringLiteral("start"); }
    void adBannerDidReceiveAd(AdBannerView *) override { heard << QStringLiteral("receive"); }
    void adBannerDidFailToReceiveAd(AdBannerView *) override { heard << QStringLiteral("fail"); }
    void adBannerDidClick(AdBannerView *) override { heard << QStringLiteral("click"); }
    void adBannerDidRemoveAd(AdBannerView *) override { heard << QStringLiteral("removed"); }
    QStringList heard;
};

void tapClose(AdInterstitial *ad)
{
    QWidget *close = ad->view()->findChild<QWidget *>(QStringLiteral("close"));
    ASSERT_NE(close, nullptr);
    QTest::mouseClick(ad->view(), Qt::LeftButton, {}, close->geometry().center());
}

} // namespace

TEST(AdsTest, InterstitialClosesByItsButtonOrExpires)
{
    platform::VirtualClock clock;
    Listener listener;
    AdInterstitial *ad = AdInterstitial::sharedInterstitial(components::adApplicationKey());
    EXPECT_EQ(AdInterstitial::sharedInterstitial(components::adApplicationKey()), ad);
    ad->setDelegate(&listener);

    ASSERT_TRUE(ad->showInterstitial());
    EXPECT_FALSE(ad->showInterstitial()) << "only one at a time";
    EXPECT_EQ(listener.heard, QStringList {QStringLiteral("will present")});
    ASSERT_TRUE(ad->isShowing());
    EXPECT_EQ(ad->view()->window(), platform::Application::shared()->keyWindow());
    EXPECT_TRUE(ad->view()->isVisible());
    tapClose(ad);
    EXPECT_FALSE(ad->isShowing());
    EXPECT_EQ(listener.heard, (QStringList {QStringLiteral("will present"), QStringLiteral("did dismiss")}));
    clock.advance(AdInterstitial::kLifetimeMs * 2); // a closed ad does not expire later
    EXPECT_EQ(listener.heard.size(), 2);

    listener.heard.clear();
    ASSERT_TRUE(ad->showInterstitial());
    clock.advance(AdInterstitial::kLifetimeMs - 1);
    EXPECT_TRUE(ad->isShowing());
    clock.advance(1);
    EXPECT_FALSE(ad->isShowing());
    EXPECT_EQ(
        listener.heard,
        (QStringList {QStringLiteral("will present"), QStringLiteral("did expire"), QStringLiteral("did dismiss")}));
}

TEST(AdsTest, CancelledInterstitialGoesQuietly)
{
    platform::VirtualClock clock;
    AdInterstitial *ad = AdInterstitial::sharedInterstitial(components::adApplicationKey());
    auto *listener = new Listener;
    ad->setDelegate(listener);
    ASSERT_TRUE(ad->showInterstitial());
    ad->cancel();
    EXPECT_FALSE(ad->isShowing());
    clock.advance(AdInterstitial::kLifetimeMs);
    EXPECT_EQ(listener->heard, QStringList {QStringLiteral("will present")});

    // A screen that went away is no longer asked or told anything.
    ASSERT_TRUE(ad->showInterstitial());
    delete listener;
    clock.advance(AdInterstitial::kLifetimeMs); // must not reach the destroyed listener
    EXPECT_FALSE(ad->isShowing());
    EXPECT_FALSE(ad->showInterstitial()) << "no screen to present from";

    // A key of the wrong form shows nothing.
    Listener other;
    AdInterstitial *badKey = AdInterstitial::sharedInterstitial(QStringLiteral("1234"));
    badKey->setDelegate(&other);
    EXPECT_FALSE(badKey->showInterstitial());
    EXPECT_TRUE(other.heard.isEmpty());
}

TEST(AdsTest, BannerReceivesItsAdAndReportsRemoval)
{
    platform::VirtualClock clock;
    struct Case
    {
        const char *name;
        QString key;
        QStringList loaded;
    } cases[] = {
        {"valid key", components::adApplicationKey(), {QStringLiteral("start"), QStringLiteral("receive")}},
        {"bad key",
         QStringLiteral("not-a-key"),
         {QStringLiteral("start"), QStringLiteral("fail"), QStringLiteral("removed")}},
    };
    for (const Case &c : cases) {
        Listener listener;
        AdBannerView banner(c.key, 1, &listener, 128, rootScreen()->view());
        banner.setFrame(QRectF(0, 0, 375, 45));
        EXPECT_EQ(banner.bannerKind(), 1);
        EXPECT_EQ(banner.positionKind(), 128);
        EXPECT_TRUE(listener.heard.isEmpty()) << c.name << ": loads on the main queue";
        clock.runPending();
        EXPECT_EQ(listener.heard, c.loaded) << c.name;
    }

    Listener listener;
    AdBannerView banner(components::adApplicationKey(), 1, &listener, 128, rootScreen()->view());
    banner.setFrame(QRectF(0, 0, 375, 45));
    banner.show();
    clock.runPending();
    ASSERT_TRUE(banner.hasAd());
    QTest::mouseClick(&banner, Qt::LeftButton, {}, QPoint(100, 20));
    QTest::mouseClick(&banner, Qt::LeftButton, {}, banner.closeMarkRect().center().toPoint());
    EXPECT_FALSE(banner.hasAd());
    EXPECT_EQ(listener.heard,
              (QStringList {QStringLiteral("start"), QStringLiteral("receive"), QStringLiteral("click"),
                            QStringLiteral("removed")}));
}

TEST(AdsTest, KeyIsExactlyThirtyTwoHexadecimalDigits)
{
    const QString good = QStringLiteral("0123456789abcdefABCDEF0123456789");
    struct Case
    {
        QString key;
        bool valid;
    };
    const Case cases[] = {
        {good, true},
        {QString(), false},
        {good.left(31), false},
        {good + QLatin1Char('0'), false},
        {good.left(31) + QLatin1Char('g'), false},
        {good + QLatin1Char('\n'), false},
        {QStringLiteral("０") + good.mid(1), false}, // a full-width digit
    };
    for (const Case &c : cases)
        EXPECT_EQ(components::isValidAdKey(c.key), c.valid) << qPrintable(c.key);
}
