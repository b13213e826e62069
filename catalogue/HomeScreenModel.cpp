/*
 * Makes the home screen's decisions as plain values: banner plans from the network status and
 * notice text, actions from taps on records, and a hot word pick. Nothing here touches widgets or
 * requests. The screen applies what comes back, so a default BannerPlan (everything Keep, no top)
 * or a Nothing action leaves the screen unchanged.
 */
#include "catalogue/HomeScreenModel.h"

#include <QRandomGenerator>

HomeScreenModel::BannerPlan HomeScreenModel::bannersForStatus(qint64 status, const QString &notice)
{
    BannerPlan plan;
    // For example, status 1 with a notice gives top 80 with the notice shown at y 40 under the
    // no-network banner. Status 2 without a notice gives top 0 with both banners removed. Any
    // other status, such as 0, returns the default plan.
    const bool hasNotice = !notice.isEmpty();
    if (status == 1) {
        plan.noNetwork = BannerChange::Show;
        if (hasNotice) {
            plan.top = 80;
            plan.notice = BannerChange::Show;
            plan.noticeY = kBannerHeight;
        } else {
            plan.top = 40;
            plan.notice = BannerChange::Remove;
        }
    } else if (status == 2 || status == 3) {
        plan.noNetwork = BannerChange::Remove;
        if (hasNotice) {
            plan.top = 40;
            plan.notice = BannerChange::Show;
            plan.noticeY = 0;
        } else {
            plan.top = 0;
            plan.notice = BannerChange::Remove;
        }
    }
    return plan;
}

HomeScreenModel::BannerPlan HomeScreenModel::bannersForNoticeReply(qint64 status, const QString &notice)
{
    BannerPlan plan;
    // An empty text always removes the notice. The top changes only for a known status, and the
    // no-network banner is left as it is.
    if (notice.isEmpty()) {
        plan.notice = BannerChange::Remove;
        if (status == 1)
            plan.top = 40;
        else if (status == 2 || status == 3)
            plan.top = 0;
        return plan;
    }
    // This is the same layout as bannersForStatus, except the no-network banner stays Keep because
    // a notice reply says nothing about the network.
    if (status == 1) {
        plan.top = 80;
        plan.notice = BannerChange::Show;
        plan.noticeY = kBannerHeight;
    } else if (status == 2 || status == 3) {
        plan.top = 40;
        plan.notice = BannerChange::Show;
        plan.noticeY = 0;
    }
    return plan;
}

HomeScreenModel::Action HomeScreenModel::adTap(bool answered, const HomeAd &ad)
{
    Action action;
    if (!answered)
        return action;
    switch (ad.linkType) {
    case 1:
        action.kind = Action::OpenTitle;
        action.video = ad.video;
        break;
    case 2:
        // LinkType 2 and 3 need params; without them the action stays Nothing. Present params
        // without a "url" key still give OpenURL, with the url absent. An unknown LinkType gives
        // Nothing.
        if (ad.params) {
            action.kind = Action::OpenURL;
            action.url = ReplyValue::textAt(*ad.params, "url");
        }
        break;
    case 3:
        if (ad.params) {
            action.kind = Action::OpenTopic;
            action.title = ReplyValue::textAt(*ad.params, "title");
            action.id = ReplyValue::textAt(*ad.params, "id");
        }
        break;
    default:
        break;
    }
    return action;
}

HomeScreenModel::Action HomeScreenModel::moreTap(const HomeSection &section)
{
    Action action;
    // Missing params read as an empty object, so title and id come out absent. An unknown control
    // returns before anything is read.
    const QJsonObject p = section.params.value_or(QJsonObject());
    if (section.control == QStringLiteral("MoreAndMoreViewController"))
        action.kind = Action::OpenMoreAndMore;
    else if (section.control == QStringLiteral("ClassDetailsViewController"))
        action.kind = Action::OpenClassDetails;
    else
        return action;
    action.title = ReplyValue::textAt(p, "Name");
    action.id = ReplyValue::textAt(p, "Id");
    return action;
}

HomeScreenModel::Action HomeScreenModel::tileTap(const QList<HomeSection> &sections, int row, int tag)
{
    Action action;
    if (row < 0 || row >= sections.size())
        return action;
    const auto &tiles = sections[row].tiles;
    // The tag is 1-based. With three tiles, tag 3 reads tiles[2], while tag 0, tag 4 or a null
    // tile gives Nothing.
    if (tag < 1 || tag > tiles.size() || !tiles[tag - 1])
        return action;
    action.kind = Action::OpenTitle;
    action.video = tiles[tag - 1]->infoVideo();
    return action;
}

HomeScreenModel::Action HomeScreenModel::promotionTap(const QList<HomePromotion> &spread, int index)
{
    Action action;
    if (index < 0 || index >= spread.size())
        return action;
    action.kind = Action::OpenURL;
    // The url may be absent, and the action is still OpenURL.
    action.url = spread[index].url;
    return action;
}

QString HomeScreenModel::randomHotWord(const QStringList &words, const std::function<quint32()> &random)
{
    if (words.isEmpty())
        return QString::fromUtf8(kEmptyHotWord);
    // An injected generator replaces the global one, which lets tests pick the word. The index is
    // r modulo the count: r = 7 with 3 words picks index 1.
    const quint32 r = random ? random() : QRandomGenerator::global()->generate();
    return words[int(r % quint32(words.size()))];
}
