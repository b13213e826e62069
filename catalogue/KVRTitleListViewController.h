#pragma once

#include "catalogue/KVRTitleGrid.h"
#include "catalogue/KVRTitlePager.h"

#include "shell/KVRBaseViewController.h"

#include "service/KVRNetInterface.h"

#include "platform/lists/PullToRefresh.h"

#include <QPointer>

#include <memory>

// What the title lists share: the grid of tiles under a pull-to-refresh header (and, for the
// paged lists, a load-more footer), the paging rule and the handling of each answer.
class KVRTitleListViewController : public KVRBaseViewController
{
    Q_OBJECT
public:
    explicit KVRTitleListViewController(QObject *parent = nullptr);
    ~KVRTitleListViewController() override;

    platform::CollectionView *collectionview() const { return m_grid ? m_grid->collectionView() : nullptr; }
    const KVRTitleRecords &DataAry() const { return m_pager.items(); }
    qint64 pagenumber() const { return m_pager.pagenumber(); }
    platform::RefreshHeader *refreshHeader() const { return m_header; }
    platform::LoadMoreFooter *loadMoreFooter() const { return m_footer; }

    // The pull actions.
    virtual void loadNewData();
    virtual void loadMoreData();

protected:
    // Builds the grid in `frame` of the screen's view, with a footer when the list pages.
    void ViewsSub(const QRectF &frame, bool paged);
    // Sends the list request for a page; the screen calls handle() with the answer.
    virtual void requestPage(const KVRTitlePager::Request &request) = 0;
    // A tap on a title, with a record of its own.
    virtual void openTitle(std::shared_ptr<KVRVideoInfoModel> title);
    // Applies an answer by the paging rule.
    void handle(const KVRTitlePager::Request &request, bool success, const KVRTitleList &reply,
                const OptionalText &message);
    // A completion that reaches this screen only while it exists.
    KVRTitlesCompletion answerFor(const KVRTitlePager::Request &request);

    static QString uid();

    KVRTitlePager m_pager;
    std::unique_ptr<KVRTitleGrid> m_grid;
    QPointer<platform::RefreshHeader> m_header;
    QPointer<platform::LoadMoreFooter> m_footer;
};
