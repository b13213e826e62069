/*
 * On load, titles the screen, feeds it the section's titles by its type id, builds a paged grid
 * over the whole view and starts a first refresh.
 */
#include "catalogue/MoreAndMoreViewController.h"

#include "platform/lists/PullToRefresh.h"

MoreAndMoreViewController::MoreAndMoreViewController(QObject *parent)
    : TitleListViewController(parent)
{}

void MoreAndMoreViewController::viewDidLoad()
{
    TitleListViewController::viewDidLoad();
    setTitle(m_titleStr);
    setFeed(TitleListFeed::sectionTitles(m_TypeV, this));
    ViewsSub(view()->bounds(), true);
    m_header->beginRefreshing();
}
