#pragma once

#include "service/VideoTypeModel.h"

#include <QJsonArray>
#include <QList>
#include <QObject>
#include <QStringList>

#include <memory>
#include <optional>

// The categories tab's session: the service's channels and its hot sub-categories, each kept
// in the caches directory and shown from there at once, then refreshed from the service; and
// the hot words for the search box. Each change is announced with a signal. A pull-down
// supersedes the one before: a late answer of an earlier one changes nothing.
class CategoriesFeed : public QObject
{
    Q_OBJECT
public:
    using Types = QList<std::shared_ptr<VideoTypeModel>>;

    static constexpr const char *kChannelFile = "channelFile.plist";
    static constexpr const char *kHotTypeFile = "hotStartsFile.plist";
    static constexpr const char *kHotWordsFile = "HOTSEARCH.plist";
    // The grids are laid out whole inside the list (every item has a cell of its own and loads
    // its picture), so the tab takes in at most this many channels and hot types; a reply or
    // cache that holds more (a hundred thousand made as many cells) gives the first ones.
    static constexpr qsizetype kMaxGridItems = 120;
    static QJsonArray gridItems(const QJsonArray &items);
    // What of a reply's list is archived: its objects, as many as the grid takes.
    static QJsonArray archivedItems(const QJsonArray &list);

    explicit CategoriesFeed(QObject *parent = nullptr);
    ~CategoriesFeed() override;

    // The cached channels and hot types, and the home's archived hot words (when none are
    // known yet). Announces nothing: the tab reads them as it builds its grids.
    void restore();
    // Asks for the channels, the hot types and the hot words.
    void refresh();

    // Absent while neither the cache nor a reply gave them.
    const std::optional<Types> &channels() const { return m_channels; }
    // The hot sub-categories: each the child type, with its parent category in Parent.
    const std::optional<Types> &hotTypes() const { return m_hotTypes; }
    const std::optional<QStringList> &hotWords() const { return m_hotWords; }

signals:
    void channelsChanged();
    void hotTypesChanged();
    void hotWordsChanged();
    // The pull-down's work is over (the hot types were answered).
    void refreshEnded();
    void failed(const QString &message);

private:
    std::optional<Types> m_channels;
    std::optional<Types> m_hotTypes;
    std::optional<QStringList> m_hotWords;
    quint64 m_round = 0;
};
