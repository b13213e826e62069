#pragma once

#include "catalogue/TitleGrid.h"
#include "catalogue/TitleListFeed.h"

#include "shell/KVRBaseViewController.h"

#include "platform/lists/PullToRefresh.h"

#include <QPointer>

#include <memory>

// What the title lists share: the grid of tiles under a pull-to-refresh header (and, for the
// paged lists, a load-more footer), bound to the list's feed.
class TitleListViewController : public KVRBaseViewController
{
    Q_OBJECT
public:
    explicit TitleListViewController(QObject *parent = nullptr);
    ~TitleListViewController() override;

    // The session whose titles the list shows (none before the view is loaded).
    TitleListFeed *feed() const { return m_feed; }
    platform::CollectionView *collectionview() const { return m_grid ? m_grid->collectionView() : nullptr; }
    platform::RefreshHeader *refreshHeader() const { return m_header; }
    platform::LoadMoreFooter *loadMoreFooter() const { return m_footer; }

    // The pull actions.
    virtual void loadNewData();
    virtual void loadMoreData();

protected:
    // Takes the feed (a child of this screen) and binds its changes to the list.
    void setFeed(TitleListFeed *feed);
    // Builds the grid in `frame` of the screen's view, with a footer when the list pages.
    void ViewsSub(const QRectF &frame, bool paged);
    // A tap on a title, with a record of its own.
    virtual void openTitle(std::shared_ptr<KVRVideoInfoModel> title);

    QPointer<TitleListFeed> m_feed;
    std::unique_ptr<TitleGrid> m_grid;
    QPointer<platform::RefreshHeader> m_header;
    QPointer<platform::LoadMoreFooter> m_footer;
};
