#pragma once

#include "catalogue/DisclaimerView.h"
#include "catalogue/HomeCarousel.h"
#include "catalogue/HomeFeed.h"
#include "catalogue/HomeRouter.h"
#include "catalogue/HomeScreenModel.h"
#include "catalogue/KVRRecommendTableCell.h"
#include "shell/ApplicationNotices.h"
#include "shell/KVRBaseViewController.h"
#include "shell/KVRPromptsView.h"
#include "shell/KVRSearchButton.h"

#include "platform/lists/PullToRefresh.h"
#include "platform/lists/TableView.h"
#include "platform/overlays/AlertView.h"

#include <QPointer>

#include <memory>

namespace platform {
class Label;
}

// The root screen of the home tab: the ad carousel and the promotion strip over one row per
// home section, the search box with a hot word, the no-network and notice banners, and the
// disclaimer check. Its session (HomeFeed) runs the start-up chain at load and by every
// pull-down and keeps the archives; the screen binds the feed's changes to its widgets.
class RecommendViewController : public KVRBaseViewController,
                                public KVRNetDelegateRecommend,
                                public KVRPromptsViewDelegate,
                                public KVRRecommendTableCellDelegate,
                                public DisclaimerViewDelegate,
                                public platform::AlertViewDelegate,
                                public platform::TableViewDataSource,
                                public platform::TableViewDelegate
{
    Q_OBJECT
public:
    static constexpr int kTabDotTag = 10000;

    explicit RecommendViewController(QObject *parent = nullptr);
    ~RecommendViewController() override;

    // Replaces where taps lead (tests); the screen owns the router.
    void setRouter(std::unique_ptr<HomeRouter> router);
    HomeRouter *router() const { return m_router.get(); }

    // Notices.
    void updateNet(AppNetworkStatus status) override;
    void KVRPromptsViewBtnClick(KVRPromptsView *view, platform::Button *button) override;
    void ClickButtonMore(KVRRecommendTableCell *cell) override;
    void ClickImageForTag(KVRRecommendTableCell *cell, int tag) override;
    void DisclaimerViewWithRefuseClick(DisclaimerView *view, platform::Button *button) override;
    void DisclaimerViewWithAgreeClick(DisclaimerView *view, platform::Button *button) override;
    void clickedButtonAtIndex(platform::AlertView *alert, int buttonIndex) override;
    void RightClick();
    void clickMoreClassify();

    // The list.
    int numberOfRows(platform::TableView *tableView, int section) override;
    platform::TableViewCell *cellForRow(platform::TableView *tableView, const platform::IndexPath &indexPath) override;
    std::optional<qreal> heightForRow(platform::TableView *tableView, const platform::IndexPath &indexPath) override;

    void loadNewData();
    void Disclaimer();

    // The session whose state the screen shows.
    HomeFeed *feed() const { return m_feed; }
    platform::TableView *tableview() const { return m_tableview; }
    // The list's top edge under the banners: 0, 40 or 80.
    int top() const { return m_top; }
    HomeCarousel *adCarousel() const { return m_adCarousel; }
    // The promotion strip, shown when the feature switch was on at load.
    HomeCarousel *promotionStrip() const { return m_promotionStrip; }
    KVRSearchButton *buttonRight() const { return m_buttonRight; }
    KVRPromptsView *promptsview() const { return m_promptsview; }
    KVRPromptsView *Notice() const { return m_Notice; }
    platform::RefreshHeader *refreshHeader() const { return m_header; }
    DisclaimerView *disclaimerView() const { return m_disclaimer; }
    platform::AlertView *refusalAlert() const { return m_refusalAlert; }
    platform::Button *footerButton() const { return m_footerButton; }
    // Whether the feature switch was on when the screen loaded.
    bool featureSwitchOn() const { return m_switchOn; }

    static const QColor kGrey238;

signals:
    // A reply of the five home requests has been handled (its method name), as the feed says;
    // benchmarks watch them.
    void homeReplyHandled(const QString &method);

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void networkStatusChanged();
    void createPromptLabelWithNum();
    void setNavigationView();
    void addSubviewTable();
    void createIsWiFi();
    void bindFeed();
    void showHotWord();
    KVRSearchButton *ensureSearchBox();
    void applyBanners(const HomeScreenModel::BannerPlan &plan);
    void setTop(int top);
    void layoutList();
    void perform(const HomeScreenModel::Action &action);
    void endRefreshing();
    void ensureTabDot();

    HomeFeed *m_feed;
    std::unique_ptr<HomeRouter> m_router;
    QPointer<platform::TableView> m_tableview;
    int m_top = 0;
    bool m_switchOn = false;
    QPointer<HomeCarousel> m_adCarousel;
    QPointer<HomeCarousel> m_promotionStrip;
    QPointer<KVRSearchButton> m_buttonRight;
    QPointer<KVRPromptsView> m_promptsview;
    QPointer<KVRPromptsView> m_Notice;
    QPointer<platform::RefreshHeader> m_header;
    QPointer<DisclaimerView> m_disclaimer;
    QPointer<platform::AlertView> m_refusalAlert;
    QPointer<platform::Button> m_footerButton;
    QPointer<platform::Label> m_tabDot;
};
