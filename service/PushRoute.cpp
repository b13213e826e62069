/*
 * Turns a notification payload into a PushRoute by checking its numeric type, decoding the params
 * text into a JSON object, and requiring the one key each type needs. decodeParams does the
 * decoding in strict steps: base64, then UTF-8, then a JSON parse with escaped quotes made plain,
 * with a fallback to the text as decoded. Any failed step leaves the route's kind at Nothing with
 * its other fields empty.
 */
#include "service/PushRoute.h"

#include "service/ReplyValue.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QStringDecoder>

namespace {

std::optional<QJsonObject> parseObject(const QByteArray &text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    // A syntax error and a valid document that is not an object, such as an array, both count as
    // failure.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

// A text that is present and not empty.
OptionalText requiredText(const QJsonObject &object, const char *key)
{
    OptionalText text = ReplyValue::textAt(object, key);
    if (!text || text->isEmpty())
        return std::nullopt;
    return text;
}

} // namespace

std::optional<QJsonObject> PushRoute::decodeParams(const QVariant &params)
{
    if (params.typeId() != QMetaType::QString)
        return std::nullopt;
    // Characters outside base64's ASCII alphabet cannot become alphabet bytes through this
    // conversion, so the strict decode below rejects them.
    const QByteArray encoded = params.toString().toLatin1();
    const QByteArray::FromBase64Result decoded
        = QByteArray::fromBase64Encoding(encoded, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(*decoded);
    if (utf8.hasError())
        return std::nullopt;
    // The service may escape every quote of the object. Quotes escaped inside a text of a
    // plainly written object would break when made plain, so that text is read as it stands.
    QString plain = text;
    // Example: {\"Id\":\"7\"} becomes {"Id":"7"}.
    plain.replace(QStringLiteral("\\\""), QStringLiteral("\""));
    if (std::optional<QJsonObject> object = parseObject(plain.toUtf8()))
        return object;
    // Example: {"a":"say \"hi\""} made plain becomes {"a":"say "hi""}, which does not parse, so
    // the decoded text is parsed unchanged.
    return parseObject(text.toUtf8());
}

PushRoute PushRoute::fromPayload(const QVariantMap &payload)
{
    PushRoute route;
    const qint64 type = ReplyValue::integerValue(payload.value(QStringLiteral("type")));
    // Unknown types return before params is decoded at all.
    if (type != kTypeTitle && type != kTypeAddress && type != kTypeTopic)
        return route;
    const std::optional<QJsonObject> params = decodeParams(payload.value(QStringLiteral("params")));
    if (!params)
        return route;
    switch (type) {
    case kTypeTitle:
        // The whole params object is kept as the title, not just its Id. An empty Id counts as
        // missing, and the key is case-sensitive: a title needs "Id", a topic needs "id".
        if (requiredText(*params, "Id")) {
            route.kind = Kind::Title;
            route.title = *params;
        }
        break;
    case kTypeAddress:
        if (const OptionalText url = requiredText(*params, "url")) {
            route.kind = Kind::Address;
            route.address = *url;
        }
        break;
    case kTypeTopic:
        if (const OptionalText id = requiredText(*params, "id")) {
            route.kind = Kind::Topic;
            route.topicId = *id;
            // A missing title leaves the screen title empty but still routes to the topic.
            route.topicTitle = ReplyValue::textAt(*params, "title").value_or(QString());
        }
        break;
    }
    return route;
}
