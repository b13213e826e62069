/*
 * Shows a TitleListFeed in a title grid. setFeed connects the feed's signals to the pull controls,
 * the error display and the grid updates, and ViewsSub builds the grid with a pull-down and, for
 * paged lists, a pull-up that both call into the feed.
 */
#include "catalogue/TitleListViewController.h"

#include "catalogue/RateGate.h"

#include "service/KVRVideoInfoModel.h"

#include "platform/lists/PullToRefresh.h"

TitleListViewController::TitleListViewController(QObject *parent)
    : KVRBaseViewController(parent)
{}

TitleListViewController::~TitleListViewController() = default;

void TitleListViewController::setFeed(TitleListFeed *feed)
{
    // setFeed and ViewsSub may come in either order, since every connection checks m_grid and the
    // controls when the signal arrives.
    m_feed = feed;
    connect(feed, &TitleListFeed::headerEnded, this, [this] {
        if (m_header)
            m_header->endRefreshing();
    });
    connect(feed, &TitleListFeed::footerEnded, this, [this] {
        if (m_footer)
            m_footer->endRefreshing();
    });
    connect(feed, &TitleListFeed::failed, this, &TitleListViewController::showError);
    connect(feed, &TitleListFeed::replaced, this, [this] {
        if (m_grid)
            m_grid->showReplaced();
    });
    connect(feed, &TitleListFeed::appended, this, [this](int first, int count) {
        if (m_grid)
            m_grid->showAppended(first, count);
    });
}

void TitleListViewController::ViewsSub(const QRectF &frame, bool paged)
{
    // An empty list for the grid to read while no feed is set.
    static const TitleRecords kNone;
    m_grid = std::make_unique<TitleGrid>(frame, 5, view());
    m_grid->setItems([this]() -> const TitleRecords & { return m_feed ? m_feed->items() : kNone; });
    m_grid->setOnTap([this](std::shared_ptr<KVRVideoInfoModel> title) { openTitle(std::move(title)); });
    platform::CollectionView *grid = m_grid->collectionView();
    grid->setAutoresizingMask(platform::FlexibleWidth | platform::FlexibleHeight);
    m_header = platform::RefreshHeader::attach(grid, [this] { loadNewData(); });
    // Without paging there is no pull-up, so m_footer stays null and footerEnded changes nothing.
    if (paged)
        m_footer = platform::LoadMoreFooter::attach(grid, [this] { loadMoreData(); });
    grid->show();
}

void TitleListViewController::loadNewData()
{
    if (m_feed)
        m_feed->loadNewData();
}

void TitleListViewController::loadMoreData()
{
    if (m_feed)
        m_feed->loadMoreData();
}

void TitleListViewController::openTitle(std::shared_ptr<KVRVideoInfoModel> title)
{
    // The grid's tap delivers a copied record, which is handed on to RateGate.
    RateGate::openTitle(this, std::move(title));
}
