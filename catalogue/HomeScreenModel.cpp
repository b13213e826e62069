#include "catalogue/HomeScreenModel.h"

#include <QJsonDocument>
#include <QRandomGenerator>

HomeScreenModel::BannerPlan HomeScreenModel::bannersForStatus(qint64 status, const QString &notice)
{
    BannerPlan plan;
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
    if (notice.isEmpty()) {
        plan.notice = BannerChange::Remove;
        if (status == 1)
            plan.top = 40;
        else if (status == 2 || status == 3)
            plan.top = 0;
        return plan;
    }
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

std::optional<QJsonObject> HomeScreenModel::paramsObject(const QJsonValue &params)
{
    const OptionalText text = ReplyValue::text(params);
    if (!text)
        return std::nullopt;
    QString cleaned = *text;
    cleaned.replace(QStringLiteral("\\\""), QStringLiteral("\""));
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(cleaned.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

HomeScreenModel::Action HomeScreenModel::adTap(const QJsonArray &dataAdverti, const QJsonObject &ad)
{
    Action action;
    if (dataAdverti.isEmpty())
        return action;
    switch (ReplyValue::integerValue(ad.value(QStringLiteral("LinkType")))) {
    case 1:
        action.kind = Action::OpenTitle;
        action.video = ReplyValue::objectAt(ad, "Video");
        break;
    case 2:
        if (const auto p = paramsObject(ad.value(QStringLiteral("Params")))) {
            action.kind = Action::OpenURL;
            action.url = ReplyValue::textAt(*p, "url");
        }
        break;
    case 3:
        if (const auto p = paramsObject(ad.value(QStringLiteral("Params")))) {
            action.kind = Action::OpenTopic;
            action.title = ReplyValue::textAt(*p, "title");
            action.id = ReplyValue::textAt(*p, "id");
        }
        break;
    default:
        break;
    }
    return action;
}

HomeScreenModel::Action HomeScreenModel::moreTap(const QJsonObject &section)
{
    Action action;
    const OptionalText control = ReplyValue::textAt(section, "IosControl");
    const QJsonObject p = paramsObject(section.value(QStringLiteral("Params"))).value_or(QJsonObject());
    if (control == QStringLiteral("MoreAndMoreViewController"))
        action.kind = Action::OpenMoreAndMore;
    else if (control == QStringLiteral("ClassDetailsViewController"))
        action.kind = Action::OpenClassDetails;
    else
        return action;
    action.title = ReplyValue::textAt(p, "Name");
    action.id = ReplyValue::textAt(p, "Id");
    return action;
}

HomeScreenModel::Action HomeScreenModel::tileTap(const QJsonArray &sections, int row, int tag)
{
    Action action;
    if (row < 0 || row >= sections.size())
        return action;
    const QJsonArray tiles = ReplyValue::listAt(sections[row].toObject(), "HomeVideoList");
    if (tag < 1 || tag > tiles.size())
        return action;
    action.kind = Action::OpenTitle;
    action.video = ReplyValue::objectAt(tiles[tag - 1].toObject(), "Video");
    return action;
}

HomeScreenModel::Action HomeScreenModel::promotionTap(const QJsonArray &spread, int index)
{
    Action action;
    if (index < 0 || index >= spread.size())
        return action;
    action.kind = Action::OpenURL;
    action.url = ReplyValue::textAt(spread[index].toObject(), "Url");
    return action;
}

QString HomeScreenModel::randomHotWord(const QJsonArray &words, const std::function<quint32()> &random)
{
    if (words.isEmpty())
        return QString::fromUtf8(kEmptyHotWord);
    const quint32 r = random ? random() : QRandomGenerator::global()->generate();
    return ReplyValue::text(words[int(r % quint32(words.size()))]).value_or(QString());
}

QString HomeScreenModel::noticeText() const
{
    return ReplyValue::textAt(noticeContents, "Content").value_or(QString());
}
