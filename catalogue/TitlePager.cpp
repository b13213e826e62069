#include "catalogue/TitlePager.h"

#include "service/ReplyValue.h"

TitlePager::Request TitlePager::loadNewData()
{
    m_pageNumber = 1;
    return {QStringLiteral("1"), m_choice, Control::Header};
}

TitlePager::Request TitlePager::loadMoreData()
{
    return {QString::number(m_pageNumber), m_choice, Control::Footer};
}

QJsonArray TitlePager::itemsOf(const QJsonObject &reply)
{
    QJsonArray items;
    const QJsonArray data = ReplyValue::listAt(ReplyValue::objectAt(reply, "Data"), "data");
    for (const QJsonValue &item : data)
        if (item.isObject())
            items.append(item);
    return items;
}

TitlePager::Outcome TitlePager::onReply(const Request &request, bool success, const TitleList &reply,
                                        const std::optional<QString> &message)
{
    Outcome outcome;
    if (request.choice != m_choice)
        return outcome; // an answer for a choice the user has left
    outcome.applied = true;
    if (!success) {
        outcome.stopHeader = outcome.stopFooter = true;
        outcome.error = message.value_or(QString());
        return outcome;
    }
    if (m_pageNumber == 1) {
        m_items.clear();
        outcome.replaced = true;
        outcome.stopHeader = true;
    } else {
        outcome.stopFooter = true;
    }
    // Whatever page came, the control that asked for it is done.
    if (request.from == Control::Header)
        outcome.stopHeader = true;
    else
        outcome.stopFooter = true;
    outcome.firstNew = int(m_items.size());
    m_items.insert(m_items.end(), reply.titles.begin(), reply.titles.end());
    outcome.added = int(m_items.size()) - outcome.firstNew;
    ++m_pageNumber;
    return outcome;
}
