/*
 * Drives the favourites session against the service. Each load goes through TitlePager, which
 * numbers the page and decides whether a reply still applies; the reply then becomes loadEnded
 * plus either listChanged or failed. The selection holds the title records themselves. A
 * successful removal ends edit mode and asks for page 1 again. m_awaited counts requests still
 * waiting for an answer.
 */
#include "user/MineCollectModel.h"

#include "shell/ReplyGuard.h"

#include "service/KVRNetInterface.h"
#include "service/KVRSharedManager.h"

#include <QStringList>

namespace {

// The signed-in user's id, or an empty string when the shared manager holds none.
QString uid()
{
    return KVRSharedManager::startManger()->Uid().value_or(QString());
}

} // namespace

MineCollectModel::MineCollectModel(QObject *parent)
    : QObject(parent)
{
    m_pager.setPageNumber(0);
}

std::shared_ptr<KVRVideoInfoModel> MineCollectModel::item(int row) const
{
    // A row outside 0..count()-1 gives a null pointer, which select and deselect take as nothing
    // to do.
    if (row < 0 || row >= count())
        return nullptr;
    return m_pager.items()[size_t(row)];
}

void MineCollectModel::loadNewData()
{
    // changeChoice runs before the request, so the pager can tell older replies from this fresh
    // page 1.
    m_pager.changeChoice();
    request(m_pager.loadNewData());
}

void MineCollectModel::loadMoreData()
{
    request(m_pager.loadMoreData());
}

void MineCollectModel::request(const TitlePager::Request &page)
{
    // Counted before sending; the answer lambda gives it back on success and on failure alike.
    ++m_awaited;
    auto answered = [this, page](bool success, const TitleList &titles, const QString &message) {
        --m_awaited;
        const TitlePager::Outcome outcome
            = m_pager.onReply(page, success, titles, success ? std::nullopt : std::optional<QString>(message));
        // A dropped reply ends only the control that asked for it, so a stale footer answer leaves
        // a running pull-down alone.
        if (!outcome.applied) {
            emit loadEnded(page.from == TitlePager::Control::Header, page.from == TitlePager::Control::Footer);
            return;
        }
        if (outcome.error) {
            emit loadEnded(true, true);
            emit failed(*outcome.error);
            return;
        }
        // New rows would leave the selection stale, so edit mode ends before the screen hears of
        // the change.
        m_editing = false;
        m_selection.clear();
        emit loadEnded(outcome.stopHeader, outcome.stopFooter);
        emit listChanged();
    };
    KVRNetInterface::startInterface()->getCollectedVideoWithUid(
        uid(), QStringLiteral("1"), page.page,
        shell::guardedReply<TitleList>(
            this, [answered](const TitleList &titles) { answered(true, titles, QString()); },
            [answered](const QString &message) { answered(false, {}, message); }));
}

void MineCollectModel::setEditing(bool editing)
{
    m_editing = editing;
    m_selection.clear();
}

void MineCollectModel::select(int row)
{
    if (const std::shared_ptr<KVRVideoInfoModel> title = item(row))
        m_selection.append(title);
}

void MineCollectModel::deselect(int row)
{
    if (const std::shared_ptr<KVRVideoInfoModel> title = item(row))
        m_selection.removeAll(title);
}

void MineCollectModel::selectAll()
{
    m_selection = QList<std::shared_ptr<KVRVideoInfoModel>>(items().begin(), items().end());
}

QString MineCollectModel::deleteTitle() const
{
    return m_selection.isEmpty() ? QStringLiteral("删除") : QStringLiteral("删除(%1)").arg(m_selection.size());
}

std::optional<MineCollectModel::Removal>
MineCollectModel::removalOf(const QList<std::shared_ptr<KVRVideoInfoModel>> &selection)
{
    if (selection.isEmpty())
        return std::nullopt;
    QStringList ids, types;
    for (const std::shared_ptr<KVRVideoInfoModel> &title : selection) {
        // An absent id or type becomes an empty entry, so both texts keep one entry per title in
        // the same order. For example, ids a and b with types 1 and 2 give "a,b" and "1,2".
        ids.append(title->movieId().value_or(QString()));
        types.append(title->ThirdType().value_or(QString()));
    }
    return Removal {ids.join(QLatin1Char(',')), types.join(QLatin1Char(','))};
}

bool MineCollectModel::removeSelection()
{
    const std::optional<Removal> texts = removal();
    if (!texts)
        return false;
    ++m_awaited;
    // The last callback gives back the awaited count. On success, edit mode ends, removed() goes
    // out and a fresh page 1 is requested.
    KVRNetInterface::startInterface()->getScoreCollectWithUid(uid(), texts->videoIds, texts->thirdTypes,
                                                              QStringLiteral("0"), QStringLiteral("1"),
                                                              shell::guardedReply<QJsonObject>(
                                                                  this,
                                                                  [this](const QJsonObject &) {
                                                                      setEditing(false);
                                                                      emit removed();
                                                                      loadNewData();
                                                                  },
                                                                  {}, [this] { --m_awaited; }));
    return true;
}
