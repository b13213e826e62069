#include "catalogue/VideoCollectionViewController.h"

#include "playback/PlayViewController.h"

#include "service/KVRVideoInfoModel.h"

#include "platform/lists/PullToRefresh.h"
#include "platform/ui/NavigationController.h"

VideoCollectionViewController::VideoCollectionViewController(QObject *parent)
    : KVRTitleListViewController(parent)
{}

void VideoCollectionViewController::viewDidLoad()
{
    KVRTitleListViewController::viewDidLoad();
    setTitle(m_titleStr);
    ViewsSub(view()->bounds(), false);
    m_header->beginRefreshing();
}

// Every pull-down asks for the whole topic; the answer replaces the list (the counter is 1).
void VideoCollectionViewController::requestPage(const KVRTitlePager::Request &request)
{
    KVRNetInterface::startInterface()->getIntersectionWithUid(uid(), m_TypeV, QStringLiteral("1"), answerFor(request));
}

void VideoCollectionViewController::openTitle(std::shared_ptr<KVRVideoInfoModel> title)
{
    platform::NavigationController *navigation = navigationController();
    if (!navigation)
        return;
    auto *page = new PlayViewController;
    page->setModel(std::move(title));
    navigation->pushViewController(page, true);
}
