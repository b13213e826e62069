/*
 * Declares the root controller of the categories tab, which serves as data source and delegate for
 * one table view and two collection views, all filled from its CategoriesFeed. The table reports
 * no rows, so what it shows comes from its header and footer views. The static height functions
 * size those views from item counts and a width. The remaining accessors expose the built views,
 * the refresh header and the vertical offset to outside code.
 */
#pragma once

#include "catalogue/CategoriesFeed.h"

#include "shell/ApplicationNotices.h"
#include "shell/KVRBaseViewController.h"
#include "shell/KVRPromptsView.h"
#include "shell/KVRSearchButton.h"

#include "platform/lists/CollectionView.h"
#include "platform/lists/PullToRefresh.h"
#include "platform/lists/TableView.h"

#include <QPointer>

#include <optional>

// The root screen of the categories tab: the channels of its session (CategoriesFeed) as a grid
// of icons and, under "热门频道", the hot sub-categories. A tap opens the category page.
class ClassifyViewController : public KVRBaseViewController,
                               public KVRNetDelegateClass,
                               public platform::TableViewDataSource,
                               public platform::TableViewDelegate,
                               public platform::CollectionViewDataSource,
                               public platform::CollectionViewDelegate
{
    Q_OBJECT
public:
    explicit ClassifyViewController(QObject *parent = nullptr);
    ~ClassifyViewController() override;

    // Overrides the network-status hook inherited from KVRNetDelegateClass.
    void updateNet(AppNetworkStatus status) override;

    // Heights of the channel grid (with its header view) and of the hot-type footer.
    static qreal headerHeightFor(qint64 channels, qreal width);
    static qreal hotGridHeightFor(qint64 hotTypes, qreal width);
    static qreal footerHeightFor(qint64 hotTypes, qreal width);
    // Reuses the feed's cap on grid items, so the controller and CategoriesFeed share one limit.
    static constexpr qsizetype kMaxGridItems = CategoriesFeed::kMaxGridItems;
    // A random word of the list, "搜索" for an empty one.
    static QString searchRom(const QStringList &words);

    void loadNewData();
    void RightClick();

    CategoriesFeed *feed() const { return m_feed; }
    platform::TableView *tableview() const { return m_tableview; }
    platform::CollectionView *collectionViewOne() const { return m_collectionViewOne; }
    platform::CollectionView *collectionViewTwo() const { return m_collectionViewTwo; }
    platform::View *headerView() const { return m_headerView; }
    platform::View *footerView() const { return m_footerView; }
    KVRSearchButton *buttonRight() const { return m_buttonRight; }
    KVRPromptsView *promptsview() const { return m_promptsview; }
    platform::RefreshHeader *refreshHeader() const { return m_header; }
    qreal top() const { return m_top; }

    // Every section of the table has zero rows, so the table's visible content comes only from its
    // header and footer views.
    int numberOfRows(platform::TableView *, int) override { return 0; }
    platform::TableViewCell *cellForRow(platform::TableView *tableView, const platform::IndexPath &path) override;
    // These three methods serve both collection views; the grid argument tells which one is
    // asking.
    int numberOfItems(platform::CollectionView *grid, int section) override;
    platform::CollectionViewCell *cellForItem(platform::CollectionView *grid, const platform::IndexPath &path) override;
    void didSelectItem(platform::CollectionView *grid, const platform::IndexPath &path) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    void networkStatusChanged(qint64 status);
    void buildNavigation();
    void buildGrids();
    void bindFeed();
    void reloadHeader();
    void reloadFooter();
    void setTop(qreal top);

    // The categories session whose channels and hot types the grids show; unlike the other
    // pointers, it has no default initializer here.
    CategoriesFeed *m_feed;
    // Item counts kept for the first and second grids, zero until set.
    qint64 m_numberCollectionOne = 0;
    qint64 m_numberCollectionTwo = 0;
    platform::TableView *m_tableview = nullptr;
    platform::CollectionView *m_collectionViewOne = nullptr;
    platform::CollectionView *m_collectionViewTwo = nullptr;
    platform::View *m_headerView = nullptr;
    platform::View *m_footerView = nullptr;
    KVRSearchButton *m_buttonRight = nullptr;
    KVRPromptsView *m_promptsview = nullptr;
    // A QPointer that becomes null if the refresh header is destroyed elsewhere, so it must be
    // checked before use.
    QPointer<platform::RefreshHeader> m_header;
    // Vertical offset read through top() and changed through the private setTop().
    qreal m_top = 0;
};
