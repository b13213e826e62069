#include "catalogue/ClassDetailsViewController.h"

#include "platform/lists/PullToRefresh.h"

ClassDetailsViewController::ClassDetailsViewController(QObject *parent)
    : KVRTitleListViewController(parent)
{}

void ClassDetailsViewController::viewDidLoad()
{
    KVRTitleListViewController::viewDidLoad();
    setTitle(m_titile);
    m_categoryFeed = new CategoryTitlesFeed(m_Id, m_ContentsId, this);
    setFeed(m_categoryFeed);
    connect(m_categoryFeed, &CategoryTitlesFeed::childrenLoaded, this, &ClassDetailsViewController::getaddView);
    const QRectF bounds = view()->bounds();
    ViewsSub(QRectF(0, kBarsHeight, bounds.width(), bounds.height() - kBarsHeight), true);
    m_categoryFeed->loadChildren();
    m_categoryFeed->setPagenumber(1);
}

void ClassDetailsViewController::getaddView()
{
    const qreal w = view()->bounds().width();
    QStringList names;
    for (const auto &child : m_categoryFeed->children())
        names << child->Name().value_or(QString());
    if (!names.isEmpty()) {
        m_Sengmented1 = new KVRSengmentedControl(0, 0, w, names, 14, false, 60, this, view());
        m_Sengmented2 = new KVRSengmentedControl(0, 40, w, {QStringLiteral("最新"), QStringLiteral("最热")}, 14, false,
                                                 60, this, view());
        m_Sengmented1->show();
        m_Sengmented2->show();
    }
    if (m_categoryFeed->openedChild() >= 0 && m_Sengmented1)
        m_Sengmented1->changeSegmentedControlWithIndex(m_categoryFeed->openedChild());
    if (m_categoryFeed->videoType())
        m_header->beginRefreshing();
}

void ClassDetailsViewController::hySegmentedControlSelectAtIndex(qint64 index, KVRSengmentedControl *segmented)
{
    if (segmented && segmented == m_Sengmented1) {
        if (!m_categoryFeed->selectChild(int(index)))
            return;
        // The order bar goes back to "最新"; its notice is part of this change.
        m_resettingOrder = true;
        if (m_Sengmented2)
            m_Sengmented2->changeSegmentedControlWithIndex(0);
        m_resettingOrder = false;
    } else if (segmented && segmented == m_Sengmented2) {
        m_categoryFeed->selectOrder(int(index));
        if (m_resettingOrder)
            return;
    } else {
        return;
    }
    choiceChanged();
}

// Page 1 of the new choice is asked for at once, also while an earlier page is still on its
// way (the header then keeps spinning); what comes back for earlier choices is dropped.
void ClassDetailsViewController::choiceChanged()
{
    m_categoryFeed->changeChoice();
    if (m_footer && m_footer->isRefreshing())
        m_footer->endRefreshing();
    if (m_header->isRefreshing())
        loadNewData();
    else
        m_header->beginRefreshing();
}
