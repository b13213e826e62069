#include "user/MineCollectModel.h"

#include <QStringList>

QString MineCollectModel::loadNewData()
{
    m_page = 1;
    return QStringLiteral("1");
}

QString MineCollectModel::loadMoreData() const
{
    return QString::number(m_page);
}

MineCollectModel::PageOutcome MineCollectModel::onPage(bool success, const QJsonObject &reply,
                                                       const OptionalText &message)
{
    PageOutcome outcome;
    if (!success) {
        outcome.stopHeader = outcome.stopFooter = true;
        outcome.error = message.value_or(QString());
        return outcome;
    }
    if (m_page == 1) {
        m_items.clear();
        outcome.stopHeader = true;
    } else {
        outcome.stopFooter = true;
    }
    for (const QJsonValue &value : ReplyValue::listAt(ReplyValue::objectAt(reply, "Data"), "data"))
        if (value.isObject())
            m_items.append(value.toObject());
    setEditing(false);
    ++m_page;
    return outcome;
}

void MineCollectModel::setEditing(bool editing)
{
    m_editing = editing;
    m_selection.clear();
}

void MineCollectModel::select(int row)
{
    if (row >= 0 && row < count())
        m_selection.append(m_items.at(row));
}

void MineCollectModel::deselect(int row)
{
    if (row >= 0 && row < count())
        m_selection.removeAll(m_items.at(row));
}

void MineCollectModel::selectAll()
{
    m_selection = m_items;
}

QString MineCollectModel::deleteTitle() const
{
    return m_selection.isEmpty() ? QStringLiteral("删除") : QStringLiteral("删除(%1)").arg(m_selection.size());
}

std::optional<MineCollectModel::Removal> MineCollectModel::removal() const
{
    if (m_selection.isEmpty())
        return std::nullopt;
    QStringList ids, types;
    for (const QJsonObject &title : m_selection) {
        ids.append(ReplyValue::textAt(title, "Id").value_or(QString()));
        types.append(ReplyValue::textAt(title, "ThirdType").value_or(QString()));
    }
    return Removal {ids.join(QLatin1Char(',')), types.join(QLatin1Char(','))};
}
