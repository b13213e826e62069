#pragma once

#include "service/KVRVideoInfoModel.h"

#include <QByteArrayView>
#include <QJsonObject>

#include <memory>
#include <optional>
#include <vector>

using TitleRecords = std::vector<std::shared_ptr<KVRVideoInfoModel>>;

// A reply whose Data → data is a list of title objects, as the list screens take it: one record
// per title object of that list, in order (elements that are not objects are left out), and the
// rest of the reply as parsed (IsPost, Error, Data's other keys). The list itself is not kept in
// `reply`: Data → data is left out of it, whatever it held.
struct TitleList
{
    QJsonObject reply;
    TitleRecords titles;

    // The same from a reply already parsed into an object: records as initWithDict fills them.
    static TitleList fromReply(QJsonObject reply);
    // Parses a reply's JSON text (UTF-8) straight into records, with no document tree for the
    // list. It accepts exactly the texts that QJsonDocument::fromJson accepts whose top level is
    // an object, and gives what fromReply gives for them; anything else is absent.
    static std::optional<TitleList> fromJson(QByteArrayView json);
};
