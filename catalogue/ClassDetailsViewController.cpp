#include "catalogue/ClassDetailsViewController.h"

#include "service/ReplyValue.h"

#include "platform/lists/PullToRefresh.h"

ClassDetailsViewController::ClassDetailsViewController(QObject *parent)
    : KVRTitleListViewController(parent)
{}

void ClassDetailsViewController::viewDidLoad()
{
    KVRTitleListViewController::viewDidLoad();
    setTitle(m_titile);
    const QRectF bounds = view()->bounds();
    ViewsSub(QRectF(0, kBarsHeight, bounds.width(), bounds.height() - kBarsHeight), true);
    getDataFirstChildType();
    m_pager.setPagenumber(1);
}

void ClassDetailsViewController::getDataFirstChildType()
{
    QPointer<ClassDetailsViewController> self(this);
    KVRNetInterface::startInterface()->getFirstChildTypeWithUid(
        uid(), m_Id, QStringLiteral("1"), [self](bool success, const QJsonObject &reply, const OptionalText &message) {
            if (!self)
                return;
            if (!success) {
                self->showError(message.value_or(QString()));
                return;
            }
            self->m_SpeciesAry = KVRTitlePager::itemsOf(reply);
            self->getaddView();
            if (self->m_Species)
                self->m_header->beginRefreshing();
        });
}

void ClassDetailsViewController::getaddView()
{
    const qreal w = view()->bounds().width();
    QStringList names;
    for (const QJsonValue &child : std::as_const(m_SpeciesAry))
        names << ReplyValue::textAt(child.toObject(), "Name").value_or(QString());
    m_NewHot = QStringLiteral("2");
    if (!names.isEmpty()) {
        m_Sengmented1 = new KVRSengmentedControl(0, 0, w, names, 14, false, 60, this, view());
        m_Sengmented2 = new KVRSengmentedControl(0, 40, w, {QStringLiteral("最新"), QStringLiteral("最热")}, 14, false,
                                                 60, this, view());
        m_Sengmented1->show();
        m_Sengmented2->show();
    }
    if (m_ContentsId) {
        m_Species = *m_ContentsId;
        for (int k = 0; k < m_SpeciesAry.size(); ++k)
            if (ReplyValue::textAt(m_SpeciesAry.at(k).toObject(), "Id") == *m_ContentsId && m_Sengmented1)
                m_Sengmented1->changeSegmentedControlWithIndex(k);
    } else if (!m_SpeciesAry.isEmpty()) {
        m_Species = ReplyValue::textAt(m_SpeciesAry.first().toObject(), "Id").value_or(QString());
    }
    // An empty child list without a child to open on leaves the page without a video type:
    // nothing is asked for then.
}

void ClassDetailsViewController::hySegmentedControlSelectAtIndex(qint64 index, KVRSengmentedControl *segmented)
{
    if (segmented && segmented == m_Sengmented1) {
        if (index < 0 || index >= m_SpeciesAry.size())
            return;
        m_NewHot = QStringLiteral("2");
        m_Species = ReplyValue::textAt(m_SpeciesAry.at(int(index)).toObject(), "Id").value_or(QString());
        // The order bar goes back to "最新"; its notice is part of this change.
        m_resettingOrder = true;
        if (m_Sengmented2)
            m_Sengmented2->changeSegmentedControlWithIndex(0);
        m_resettingOrder = false;
    } else if (segmented && segmented == m_Sengmented2) {
        if (index == 0)
            m_NewHot = QStringLiteral("2");
        else if (index == 1)
            m_NewHot = QStringLiteral("1");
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
    m_pager.changeChoice();
    if (m_footer && m_footer->isRefreshing())
        m_footer->endRefreshing();
    if (m_header->isRefreshing())
        loadNewData();
    else
        m_header->beginRefreshing();
}

void ClassDetailsViewController::requestPage(const KVRTitlePager::Request &request)
{
    if (!m_Species) {
        // No video type yet (the child categories failed or have not come): nothing to ask.
        if (m_header)
            m_header->endRefreshing();
        if (m_footer)
            m_footer->endRefreshing();
        return;
    }
    KVRNetInterface::startInterface()->getVideoListWithUid(uid(), request.page, *m_Species, m_NewHot,
                                                           QStringLiteral("1"), answerFor(request));
}
