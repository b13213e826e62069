#pragma once

#include <QJsonObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

// What a remote notification asks the application to open. The payload's "type" says what
// (2 a title, 3 an outside address, 4 a topic list) and "params" carries the values: base64 of
// the UTF-8 text of a JSON object, whose double quotes may come escaped as backslash-quote.
// A payload that does not name all a target needs opens nothing.
struct PushRoute
{
    enum class Kind { Nothing, Title, Address, Topic };

    static constexpr int kTypeTitle = 2;
    static constexpr int kTypeAddress = 3;
    static constexpr int kTypeTopic = 4;

    Kind kind = Kind::Nothing;
    // Title: the title object as the service lists titles (at least its "Id").
    QJsonObject title;
    // Address: the address to open.
    QString address;
    // Topic: the list's screen title and the topic id.
    QString topicTitle;
    QString topicId;

    static PushRoute fromPayload(const QVariantMap &payload);

    // The parameter object of a payload: nothing when the value is not a text, not base64,
    // not UTF-8 or not a JSON object, with or without its escaped quotes made plain.
    static std::optional<QJsonObject> decodeParams(const QVariant &params);
};
