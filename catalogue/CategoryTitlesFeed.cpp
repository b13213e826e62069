/*
 * Feeds one category's title list. `loadChildren` fetches the child categories and picks the video
 * type to ask for. `selectChild` and `selectOrder` change that type and the order. `request` asks
 * for one page of the current choice, or ends paging at once while no type is set.
 */
#include "catalogue/CategoryTitlesFeed.h"

#include "shell/ReplyGuard.h"

#include "service/KVRSharedManager.h"

namespace {
QString uid()
{
    return KVRSharedManager::startManger()->Uid().value_or(QString());
}
} // namespace

CategoryTitlesFeed::CategoryTitlesFeed(const QString &categoryId, const std::optional<QString> &openOn, QObject *parent)
    : TitleListFeed(Fetch(), parent)
    , m_categoryId(categoryId)
    , m_openOn(openOn)
{}

void CategoryTitlesFeed::loadChildren()
{
    KVRNetInterface::startInterface()->getFirstChildTypeWithUid(
        uid(), m_categoryId, QStringLiteral("1"),
        shell::guardedReply<CategoriesReply>(
            this,
            [this](const CategoriesReply &reply) {
                m_children = reply.records;
                m_order = QStringLiteral("2");
                // With an opener id, the video type becomes that id even when no child matches it;
                // openedChild then stays -1, and with duplicate ids the last match wins.
                m_openedChild = -1;
                if (m_openOn) {
                    m_videoType = *m_openOn;
                    for (int k = 0; k < m_children.size(); ++k)
                        if (m_children[k]->Id() == *m_openOn)
                            m_openedChild = k;
                } else if (!m_children.isEmpty()) {
                    m_videoType = m_children.first()->Id().value_or(QString());
                }
                // An empty child list without a child to open on leaves no video type: nothing
                // is asked for then.
                emit childrenLoaded();
            },
            [this](const QString &message) { emit failed(message); }));
}

bool CategoryTitlesFeed::selectChild(int index)
{
    if (index < 0 || index >= m_children.size())
        return false;
    // Picking a child resets the order to "2"; a child without an Id gives an empty video type,
    // which is still sent.
    m_order = QStringLiteral("2");
    m_videoType = m_children[index]->Id().value_or(QString());
    return true;
}

void CategoryTitlesFeed::selectOrder(int index)
{
    // Any index other than 0 or 1 leaves the order unchanged.
    if (index == 0)
        m_order = QStringLiteral("2");
    else if (index == 1)
        m_order = QStringLiteral("1");
}

void CategoryTitlesFeed::request(const TitlePager::Request &request)
{
    if (!m_videoType) {
        // No video type yet (the children failed or have not come): nothing to ask.
        endBoth();
        return;
    }
    KVRNetInterface::startInterface()->getVideoListWithUid(uid(), request.page, *m_videoType, m_order,
                                                           QStringLiteral("1"), answerFor(request));
}
