#include "catalogue/KVRTitleListViewController.h"

#include "catalogue/KVRRateGate.h"

#include "service/KVRVideoInfoModel.h"
#include "service/KVRsharedManger.h"

#include "platform/lists/PullToRefresh.h"

KVRTitleListViewController::KVRTitleListViewController(QObject *parent)
    : KVRBaseViewController(parent)
{}

KVRTitleListViewController::~KVRTitleListViewController() = default;

QString KVRTitleListViewController::uid()
{
    return KVRsharedManger::startManger()->Uid().value_or(QString());
}

void KVRTitleListViewController::ViewsSub(const QRectF &frame, bool paged)
{
    m_grid = std::make_unique<KVRTitleGrid>(frame, 5, view());
    m_grid->setItems([this]() -> const KVRTitleRecords & { return m_pager.items(); });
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
    requestPage(m_pager.loadNewData());
}

void KVRTitleListViewController::loadMoreData()
{
    requestPage(m_pager.loadMoreData());
}

void KVRTitleListViewController::openTitle(std::shared_ptr<KVRVideoInfoModel> title)
{
    KVRRateGate::openTitle(this, std::move(title));
}

KVRTitlesCompletion KVRTitleListViewController::answerFor(const KVRTitlePager::Request &request)
{
    QPointer<KVRTitleListViewController> self(this);
    return [self, request](bool success, const KVRTitleList &reply, const OptionalText &message) {
        if (self)
            self->handle(request, success, reply, message);
    };
}

void KVRTitleListViewController::handle(const KVRTitlePager::Request &request, bool success, const KVRTitleList &reply,
                                        const OptionalText &message)
{
    const KVRTitlePager::Outcome outcome = m_pager.onReply(request, success, reply, message);
    if (!outcome.applied)
        return;
    if (outcome.stopHeader && m_header)
        m_header->endRefreshing();
    if (outcome.stopFooter && m_footer)
        m_footer->endRefreshing();
    if (outcome.error) {
        showError(*outcome.error);
        return;
    }
    if (!m_grid)
        return;
    if (outcome.replaced)
        m_grid->showReplaced();
    else
        m_grid->showAppended(outcome.firstNew, outcome.added);
}
