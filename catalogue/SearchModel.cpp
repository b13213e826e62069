#include "catalogue/SearchModel.h"

#include "service/ReplyValue.h"

#include "platform/foundation/Container.h"
#include "platform/foundation/PropertyList.h"
#include "platform/ui/SerialQueue.h"

#include <QFile>

QString SearchHistory::path()
{
    return platform::Container::pathInCaches(QStringLiteral("historySearch.plist"));
}

SearchHistory::Step SearchHistory::record(const std::optional<QStringList> &stored, const std::optional<QString> &word)
{
    Step step;
    if (!stored) {
        // No file yet: it is created, holding the (empty) list, plus the word if there is one.
        step.write = true;
        if (word)
            step.list << *word;
        return step;
    }
    step.list = *stored;
    if (!word)
        return step;
    if (step.list.size() >= kMaxWords)
        step.list.removeFirst();
    if (step.list.contains(*word))
        return step; // kept where it is; the removal above is not saved
    step.list << *word;
    step.write = true;
    return step;
}

QStringList SearchHistory::writeAndReadHistorySearchToFile(const std::optional<QString> &word)
{
    const QString file = path();
    std::optional<QStringList> stored;
    if (QFile::exists(file)) {
        const std::optional<QVariantList> list = platform::PropertyList::readList(file);
        if (!list)
            return {}; // unreadable: an empty history, and the file is not replaced
        // The newest kMaxWords words: a longer list was not written here, and the rest would
        // never be shown.
        QStringList words;
        for (qsizetype i = list->size() - 1; i >= 0 && words.size() < kMaxWords; --i)
            if (list->at(i).typeId() == QMetaType::QString)
                words.prepend(list->at(i).toString());
        stored = words;
    }
    const Step step = record(stored, word);
    if (step.write) {
        QVariantList list;
        for (const QString &w : step.list)
            list << w;
        platform::PropertyList::write(file, list);
    }
    return step.list;
}

void SearchHistory::deleteFile()
{
    if (QFile::exists(path()))
        QFile::remove(path());
}

platform::SerialQueue &SearchHistory::queue()
{
    static platform::SerialQueue queue;
    return queue;
}

QStringList SearchSuggestions::wordsOf(const QJsonObject &reply)
{
    return wordsOf(ReplyValue::listAt(ReplyValue::objectAt(reply, "Data"), "data"));
}

QStringList SearchSuggestions::wordsOf(const QJsonArray &list)
{
    QStringList words;
    for (const QJsonValue &v : list)
        if (auto text = ReplyValue::text(v))
            words << *text;
    return words;
}
