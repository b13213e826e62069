#include "catalogue/CategoriesFeed.h"

#include "catalogue/KVRCacheArchive.h"
#include "catalogue/KVRSearchModel.h"
#include "catalogue/KVRTitlePager.h"

#include "shell/KVRReplyGuard.h"

#include "service/KVRNetInterface.h"
#include "service/KVRSharedManager.h"
#include "service/ReplyValue.h"

namespace {

QString uid()
{
    return KVRSharedManager::startManger()->Uid().value_or(QString());
}

CategoriesFeed::Types channelsOf(const QJsonArray &items)
{
    CategoriesFeed::Types types;
    for (const QJsonValue &item : items)
        types.append(VideoTypeModel::initWithTypeDict(item.toObject()));
    return types;
}

CategoriesFeed::Types hotTypesOf(const QJsonArray &items)
{
    CategoriesFeed::Types types;
    for (const QJsonValue &item : items)
        types.append(VideoTypeModel::initWithTypeDict(ReplyValue::objectAt(item.toObject(), "Type")));
    return types;
}

} // namespace

QJsonArray CategoriesFeed::gridItems(const QJsonArray &items)
{
    if (items.size() <= kMaxGridItems)
        return items;
    QJsonArray first;
    for (qsizetype i = 0; i < kMaxGridItems; ++i)
        first.append(items.at(i));
    return first;
}

CategoriesFeed::CategoriesFeed(QObject *parent)
    : QObject(parent)
{}

CategoriesFeed::~CategoriesFeed() = default;

void CategoriesFeed::restore()
{
    if (!m_hotWords) {
        if (const auto cached = KVRCacheArchive::readArray(QString::fromLatin1(kHotWordsFile)))
            m_hotWords = KVRSuggestions::wordsOf(*cached);
    }
    if (const auto cached = KVRCacheArchive::readArray(QString::fromLatin1(kChannelFile)))
        m_channels = channelsOf(gridItems(*cached));
    if (const auto cached = KVRCacheArchive::readArray(QString::fromLatin1(kHotTypeFile)))
        m_hotTypes = hotTypesOf(gridItems(*cached));
}

void CategoriesFeed::refresh()
{
    const quint64 round = ++m_round;
    // Answers of an earlier pull-down are dropped whole.
    auto current = [this, round] { return round == m_round; };
    auto fail = [this, current](const QString &message) {
        if (current())
            emit failed(message);
    };
    KVRNetInterface *service = KVRNetInterface::startInterface();
    service->getClassWithUid(uid(), QStringLiteral("1"),
                             shell::guardedReply<QJsonObject>(
                                 this,
                                 [this, current](const QJsonObject &reply) {
                                     if (!current())
                                         return;
                                     const QJsonArray items = gridItems(KVRTitlePager::itemsOf(reply));
                                     m_channels = channelsOf(items);
                                     KVRCacheArchive::write(QString::fromLatin1(kChannelFile), items);
                                     emit channelsChanged();
                                 },
                                 fail));
    service->getHotTypeWithUid(uid(), QStringLiteral("1"),
                               shell::guardedReply<QJsonObject>(
                                   this,
                                   [this, current](const QJsonObject &reply) {
                                       if (!current())
                                           return;
                                       const QJsonArray items = gridItems(KVRTitlePager::itemsOf(reply));
                                       m_hotTypes = hotTypesOf(items);
                                       KVRCacheArchive::write(QString::fromLatin1(kHotTypeFile), items);
                                       emit hotTypesChanged();
                                   },
                                   fail,
                                   [this, current] {
                                       if (current())
                                           emit refreshEnded();
                                   }));
    service->getHotSearchWithUid(uid(), QStringLiteral("1"),
                                 shell::guardedReply<KVRWords>(
                                     this,
                                     [this, current](const KVRWords &reply) {
                                         if (!current())
                                             return;
                                         m_hotWords = reply.records;
                                         emit hotWordsChanged();
                                     },
                                     fail));
}
