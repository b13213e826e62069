#include "catalogue/VideoCollectionViewController.h"

#include "playback/PlayViewController.h"

#include "service/KVRVideoInfoModel.h"

#include "platform/lists/PullToRefresh.h"
#include "platform/ui/NavigationController.h"

VideoCollectionViewController::VideoCollectionViewController(QObject *parent)
    : TitleListViewController(parent)
{}

void VideoCollectionViewController::viewDidLoad()
{
    TitleListViewController::viewDidLoad();
    setTitle(m_titleStr);
    setFeed(TitleListFeed::topicTitles(m_TypeV, this));
    ViewsSub(view()->bounds(), false);
    m_header->beginRefreshing();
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
