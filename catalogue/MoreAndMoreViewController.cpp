#include "catalogue/MoreAndMoreViewController.h"

#include "platform/lists/PullToRefresh.h"

MoreAndMoreViewController::MoreAndMoreViewController(QObject *parent)
    : KVRTitleListViewController(parent)
{}

void MoreAndMoreViewController::viewDidLoad()
{
    KVRTitleListViewController::viewDidLoad();
    setTitle(m_titleStr);
    setFeed(TitleListFeed::sectionTitles(m_TypeV, this));
    ViewsSub(view()->bounds(), true);
    m_header->beginRefreshing();
}
