#include "catalogue/ClassDetailsViewController.h"

#include "platform/lists/PullToRefresh.h"

ClassDetailsViewController::ClassDetailsViewController(QObject *parent)
    : TitleListViewController(parent)
{}

void ClassDetailsViewController::viewDidLoad()
{
    TitleListViewController::viewDidLoad();
    setTitle(m_categoryTitle);
    m_categoryFeed = new CategoryTitlesFeed(m_Id, m_ContentsId, this);
    setFeed(m_categoryFeed);
    connect(m_categoryFeed, &CategoryTitlesFeed::childrenLoaded, this, &ClassDetailsViewController::addViews);
    const QRectF bounds = view()->bounds();
    ViewsSub(QRectF(0, kBarsHeight, bounds.width(), bounds.height() - kBarsHeight), true);
    m_categoryFeed->loadChildren();
    m_categoryFeed->setPageNumber(1);
}

void ClassDetailsViewController::addViews()
{
    const qreal w = view()->bounds().width();
    QStringList names;
    for (const auto &child : m_categoryFeed->children())
        names << child->Name().value_or(QString());
    if (!names.isEmpty()) {
        m_Segmented1 = new KVRSegmentedControl(0, 0, w, names, 14, false, 60, this, view());
        m_Segmented2 = new KVRSegmentedControl(0, 40, w, {QStringLiteral("最新"), QStringLiteral("最热")}, 14, false,
                                               60, this, view());
        m_Segmented1->show();
        m_Segmented2->show();
    }
    if (m_categoryFeed->openedChild() >= 0 && m_Segmented1)
        m_Segmented1->changeSegmentedControlWithIndex(m_categoryFeed->openedChild());
    if (m_categoryFeed->videoType())
        m_header->beginRefreshing();
}

void ClassDetailsViewController::hySegmentedControlSelectAtIndex(qint64 index, KVRSegmentedControl *segmented)
{
    if (segmented && segmented == m_Segmented1) {
        if (!m_categoryFeed->selectChild(int(index)))
            return;
        // The order bar goes back to "最新"; its notice is part of this change.
        m_resettingOrder = true;
        if (m_Segmented2)
            m_Segmented2->changeSegmentedControlWithIndex(0);
        m_resettingOrder = false;
    } else if (segmented && segmented == m_Segmented2) {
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
    m_header->restart(m_footer);
}
