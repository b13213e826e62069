#pragma once

#include "platform/foundation/WeakDelegate.h"
#include "platform/ui/Scheduler.h"
#include "platform/ui/View.h"

#include <QObject>
#include <QPointer>
#include <QString>

namespace platform {
class ViewController;
}

namespace components {

// The ad-mediation key: 32 hexadecimal digits, from CORVANTA_AD_KEY (a built-in default
// otherwise). A key of another form gets no ads.
QString adApplicationKey();
bool isValidAdKey(const QString &key);

// The ads are house ads shipped with the application and drawn here, so they show without
// any network.

class AdBannerView;

class AdBannerDelegate
{
public:
    virtual ~AdBannerDelegate() = default;
    // The screen the component would present from.
    virtual platform::ViewController *viewControllerForPresentingModalView() = 0;
    virtual void adBannerDidStartRequest(AdBannerView *) {}
    virtual void adBannerDidReceiveAd(AdBannerView *) {}
    virtual void adBannerDidFailToReceiveAd(AdBannerView *) {}
    virtual void adBannerDidClick(AdBannerView *) {}
    // The banner's ad was taken away (closed by its mark, or none could be had); the view
    // stays but shows nothing.
    virtual void adBannerDidRemoveAd(AdBannerView *) {}
};

// A banner: made with the key, a banner kind (1, the standard strip) and a position kind
// (128). It asks for its ad on the main queue after it is made and then reports start and
// receipt (or failure followed by removal). A tap on its close mark removes the ad.
class AdBannerView : public platform::View
{
    Q_OBJECT
public:
    AdBannerView(const QString &appKey, int bannerKind, AdBannerDelegate *delegate, int positionKind,
                 QWidget *parent = nullptr);
    ~AdBannerView() override;

    void setDelegate(AdBannerDelegate *delegate);
    int bannerKind() const { return m_bannerKind; }
    int positionKind() const { return m_positionKind; }
    bool hasAd() const { return m_hasAd; }
    // The close mark's area in the view (tests tap it).
    QRectF closeMarkRect() const;
    // Takes the ad away and reports it, as the close mark does.
    void removeAd();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void load();
    AdBannerDelegate *delegate() const;

    QString m_appKey;
    int m_bannerKind;
    int m_positionKind;
    platform::WeakDelegate<AdBannerDelegate> m_delegate;
    bool m_hasAd = false;
};

class AdInterstitial;

class AdInterstitialDelegate
{
public:
    virtual ~AdInterstitialDelegate() = default;
    virtual platform::ViewController *viewControllerForPresentingModalView() = 0;
    virtual void adInterstitialWillPresent(AdInterstitial *) {}
    // The ad's showing time ran out; it leaves the screen and didDismiss follows.
    virtual void adInterstitialDidExpire(AdInterstitial *) {}
    virtual void adInterstitialDidDismiss(AdInterstitial *) {}
};

// The interstitial of one key: shown over the presenting screen's window until its close
// button is tapped or kLifetimeMs have passed (on the platform scheduler).
class AdInterstitial : public QObject
{
    Q_OBJECT
public:
    static constexpr int kLifetimeMs = 5000;

    // The one interstitial of the key (made on first use, kept for the process).
    static AdInterstitial *sharedInterstitial(const QString &appKey);

    QString appKey() const { return m_appKey; }
    // Not owned. A delegate that is also a QObject is forgotten when it is destroyed.
    void setDelegate(AdInterstitialDelegate *delegate);

    // Shows the ad over the delegate's presenting screen: will-present, then the ad. False,
    // with nothing shown, when it already shows, the key is not valid or there is no screen.
    bool showInterstitial();
    // Takes the ad off the screen at once, without notices.
    void cancel();
    bool isShowing() const { return !m_view.isNull(); }
    // The ad on screen (tests tap its close button: the child named "close").
    QWidget *view() const { return m_view; }
    void close();

private:
    explicit AdInterstitial(const QString &appKey);
    AdInterstitialDelegate *delegate() const;
    void takeDown();

    QString m_appKey;
    platform::WeakDelegate<AdInterstitialDelegate> m_delegate;
    QPointer<QWidget> m_view;
    platform::Timer m_expiry;
};

} // namespace components
