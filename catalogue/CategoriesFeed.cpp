/*
 * Holds the categories tab's three lists. `restore` fills them from the archived plists without
 * signalling. `refresh` asks the service for channels, hot types and hot words in one round; each
 * answer replaces its list, archives the raw reply list on the background queue and emits its
 * change signal. A round counter makes answers and failures from an earlier refresh do nothing.
 * Channels and hot types are capped at kMaxGridItems both in memory and in the archive.
 */
#include "catalogue/CategoriesFeed.h"

#include "catalogue/CacheArchive.h"
#include "catalogue/SearchModel.h"

#include "shell/ReplyGuard.h"

#include "service/KVRNetInterface.h"
#include "service/KVRSharedManager.h"
#include "service/ReplyValue.h"

namespace {

QString uid()
{
    return KVRSharedManager::startManger()->Uid().value_or(QString());
}

// Builds one record per list element; a non-object element is passed on as an empty object.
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

// The records of a reply (one per object of its list) that the grid takes.
CategoriesFeed::Types gridRecords(const CategoriesFeed::Types &records)
{
    // first(n) copies the first n records, so a reply of 130 records keeps 120.
    return records.size() <= CategoriesFeed::kMaxGridItems ? records : records.first(CategoriesFeed::kMaxGridItems);
}

} // namespace

QJsonArray CategoriesFeed::gridItems(const QJsonArray &items)
{
    // At or under the cap the array comes back as it is; otherwise the first 120 elements are
    // copied one by one.
    if (items.size() <= kMaxGridItems)
        return items;
    QJsonArray first;
    for (qsizetype i = 0; i < kMaxGridItems; ++i)
        first.append(items.at(i));
    return first;
}

QJsonArray CategoriesFeed::archivedItems(const QJsonArray &list)
{
    QJsonArray objects;
    for (const QJsonValue &item : list)
        if (item.isObject())
            objects.append(item);
    return gridItems(objects);
}

CategoriesFeed::CategoriesFeed(QObject *parent)
    : QObject(parent)
{}

CategoriesFeed::~CategoriesFeed() = default;

void CategoriesFeed::restore()
{
    // Hot words are read from the archive only while none are held, so words already held are not
    // replaced by older archived ones; channels and hot types are re-read on every call.
    if (!m_hotWords) {
        if (const auto cached = CacheArchive::readArray(QString::fromLatin1(kHotWordsFile)))
            m_hotWords = SearchSuggestions::wordsOf(*cached);
    }
    if (const auto cached = CacheArchive::readArray(QString::fromLatin1(kChannelFile)))
        m_channels = channelsOf(gridItems(*cached));
    if (const auto cached = CacheArchive::readArray(QString::fromLatin1(kHotTypeFile)))
        m_hotTypes = hotTypesOf(gridItems(*cached));
}

void CategoriesFeed::refresh()
{
    // Each refresh takes a new round number; the lambdas capture it and compare it with m_round
    // when they run.
    const quint64 round = ++m_round;
    // Answers of an earlier pull-down are dropped whole.
    auto current = [this, round] { return round == m_round; };
    auto fail = [this, current](const QString &message) {
        if (current())
            emit failed(message);
    };
    KVRNetInterface *service = KVRNetInterface::startInterface();
    // The lists are archived as the service sent them (the objects the grid takes), parsed for
    // that on the background queue.
    service->getClassWithUid(uid(), QStringLiteral("1"),
                             shell::guardedReply<CategoriesReply>(
                                 this,
                                 [this, current](const CategoriesReply &reply) {
                                     if (!current())
                                         return;
                                     // The shown records are capped for the grid, while
                                     // reply.list, the list as sent, is archived through
                                     // archivedItems on the background queue.
                                     m_channels = gridRecords(reply.records);
                                     CacheArchive::writeListInBackground(QString::fromLatin1(kChannelFile), reply.list,
                                                                         &CategoriesFeed::archivedItems);
                                     emit channelsChanged();
                                 },
                                 fail));
    service->getHotTypeWithUid(uid(), QStringLiteral("1"),
                               shell::guardedReply<CategoriesReply>(
                                   this,
                                   [this, current](const CategoriesReply &reply) {
                                       if (!current())
                                           return;
                                       m_hotTypes = gridRecords(reply.records);
                                       CacheArchive::writeListInBackground(QString::fromLatin1(kHotTypeFile),
                                                                           reply.list, &CategoriesFeed::archivedItems);
                                       emit hotTypesChanged();
                                   },
                                   fail,
                                   [this, current] {
                                       if (current())
                                           emit refreshEnded();
                                   }));
    service->getHotSearchWithUid(uid(), QStringLiteral("1"),
                                 shell::guardedReply<WordsReply>(
                                     this,
                                     [this, current](const WordsReply &reply) {
                                         if (!current())
                                             return;
                                         // Hot words are kept in memory only; this class never
                                         // writes them to the archive that restore reads.
                                         m_hotWords = reply.records;
                                         emit hotWordsChanged();
                                     },
                                     fail));
}
