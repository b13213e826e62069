// Reading a list reply straight into title records, with the shared reply reader (see
// ReplyReader.h for the grammar and how keys are matched).

#include "service/ReplyReader.h"
#include "service/TitleList.h"

using namespace replyreading;

namespace {

// The list under Data → data (its opening bracket is at the read position): title objects
// become records, anything else in it is checked and left out.
bool titleList(Reader &reader, int depth, TitleRecords &titles)
{
    return reader.elements(depth, [&](int inner) {
        if (reader.peek() != '{')
            return reader.skip(inner);
        TitleRead read;
        if (!reader.title(inner, read))
            return false;
        auto record = std::make_shared<KVRVideoInfoModel>();
        read.fill(*record);
        titles.push_back(std::move(record));
        return true;
    });
}

// The value of the reply's Data. An object gives its list of titles and its other keys (in
// `other`); anything else is kept whole in `other` and gives no titles.
bool data(Reader &reader, int depth, QJsonValue *other, TitleRecords &titles)
{
    titles.clear();
    if (reader.peek() != '{')
        return reader.value(depth, other);
    QJsonObject rest;
    const bool read = reader.members(depth, [&](const Key &key, int inner) {
        if (key.is({"data", 4})) {
            // Data → data is not kept in the reply, whatever it held.
            titles.clear();
            return titleList(reader, inner, titles);
        }
        QJsonValue member;
        if (!reader.value(inner, &member))
            return false;
        rest.insert(key.text(), member);
        return true;
    });
    if (!read)
        return false;
    *other = QJsonValue(std::move(rest));
    return true;
}

} // namespace

std::optional<TitleList> TitleList::fromJson(QByteArrayView json)
{
    Reader reader(json);
    if (!reader.replyStart())
        return std::nullopt; // not an object: not a reply
    TitleList list;
    const bool read = reader.members(0, [&](const Key &key, int depth) {
        QJsonValue member;
        if (key.is({"Data", 4})) {
            if (!data(reader, depth, &member, list.titles))
                return false;
        } else if (!reader.value(depth, &member)) {
            return false;
        }
        list.reply.insert(key.text(), member);
        return true;
    });
    if (!read || !reader.replyEnd())
        return std::nullopt; // not a reply, or something after it
    return list;
}
