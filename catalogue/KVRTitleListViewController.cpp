/*
 * Ties a title list screen to a TitleListFeed and a KVRTitleGrid. setFeed routes the feed's
 * signals to ending the header and footer refreshes, showing errors and updating the grid.
 * ViewsSub builds the grid with pull-to-refresh controls whose actions go back to the feed through
 * loadNewData and loadMoreData, which do nothing while no feed is set.
 */
#include "catalogue/KVRTitleListViewController.h"

#include "catalogue/KVRRateGate.h"

#include "service/KVRVideoInfoModel.h"

#include "platform/lists/PullToRefresh.h"

KVRTitleListViewController::KVRTitleListViewController(QObject *parent)
    : KVRBaseViewController(parent)
{}

KVRTitleListViewController::~KVRTitleListViewController() = default;

void KVRTitleListViewController::setFeed(TitleListFeed *feed)
{
    m_feed = feed;
    // Each connection has this screen as its context, so it ends with the screen; header and
    // footer may already be gone or never built.
    connect(feed, &TitleListFeed::headerEnded, this, [this] {
        if (m_header)
            m_header->endRefreshing();
    });
    connect(feed, &TitleListFeed::footerEnded, this, [this] {
        if (m_footer)
            m_footer->endRefreshing();
    });
    connect(feed, &TitleListFeed::failed, this, &KVRTitleListViewController::showError);
    connect(feed, &TitleListFeed::replaced, this, [this] {
        if (m_grid)
            m_grid->showReplaced();
    });
    connect(feed, &TitleListFeed::appended, this, [this](int first, int count) {
        if (m_grid)
            m_grid->showAppended(first, count);
    });
}

void KVRTitleListViewController::ViewsSub(const QRectF &frame, bool paged)
{
    // A static empty list lets the item getter answer a reference while no feed is set.
    static const KVRTitleRecords kNone;
    m_grid = std::make_unique<KVRTitleGrid>(frame, 5, view());
    m_grid->setItems([this]() -> const KVRTitleRecords & { return m_feed ? m_feed->items() : kNone; });
    m_grid->setOnTap([this](std::shared_ptr<KVRVideoInfoModel> title) { openTitle(std::move(title)); });
    platform::CollectionView *grid = m_grid->collectionView();
    grid->setAutoresizingMask(platform::FlexibleWidth | platform::FlexibleHeight);
    m_header = platform::RefreshHeader::attach(grid, [this] { loadNewData(); });
    if (paged)
        m_footer = platform::LoadMoreFooter::attach(grid, [this] { loadMoreData(); });
    grid->show();
}

void KVRTitleListViewController::loadNewData()
{
    if (m_feed)
        m_feed->loadNewData();
}

void KVRTitleListViewController::loadMoreData()
{
    if (m_feed)
        m_feed->loadMoreData();
}

void KVRTitleListViewController::openTitle(std::shared_ptr<KVRVideoInfoModel> title)
{
    // Titles open through the rate gate, not by pushing the title page directly.
    KVRRateGate::openTitle(this, std::move(title));
}
