#include "service/TitleList.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

TitleList TitleList::fromReply(QJsonObject reply)
{
    TitleList list;
    const auto data = reply.constFind(QLatin1String("Data"));
    if (data != reply.constEnd() && data->isObject()) {
        QJsonObject inner = data->toObject();
        const QJsonArray titles = ReplyValue::listAt(inner, "data");
        list.titles.reserve(size_t(titles.size()));
        for (const QJsonValue &title : titles)
            if (title.isObject())
                list.titles.push_back(KVRVideoInfoModel::initWithDict(title.toObject()));
        inner.remove(QLatin1String("data"));
        reply.insert(QLatin1String("Data"), inner);
    }
    list.reply = std::move(reply);
    return list;
}
