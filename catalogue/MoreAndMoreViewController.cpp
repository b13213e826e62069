#include "catalogue/MoreAndMoreViewController.h"

#include "platform/lists/PullToRefresh.h"

MoreAndMoreViewController::MoreAndMoreViewController(QObject *parent)
    : KVRTitleListViewController(parent)
{}

void MoreAndMoreViewController::viewDidLoad()
{
    KVRTitleListViewController::viewDidLoad();
    setTitle(m_titleStr);
    ViewsSub(view()->bounds(), true);
    m_header->beginRefreshing();
}

void MoreAndMoreViewController::requestPage(const KVRTitlePager::Request &request)
{
    KVRNetInterface::startInterface()->getMoreVideoWithUid(uid(), m_TypeV, QStringLiteral("1"), request.page,
                                                           answerFor(request));
}
