#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QVariant>

#include <optional>
#include <span>

// A text that may be absent. Records, settings and the client use this one form
// everywhere: std::nullopt is absent, an empty QString is an empty text.
using OptionalText = std::optional<QString>;

// Readings of values found in service replies and stored property lists.
namespace ReplyValue {

// A text where text is expected: a string as it is, a number as its decimal text;
// anything else (null, boolean, list, object, absent) is absent.
OptionalText text(const QJsonValue &value);
OptionalText text(const QVariant &value);

// The boolean reading: a JSON true or a number other than 0 is true; a text is true
// when, after leading white space, an optional sign and leading zeros, it begins with
// "Y", "y", "T", "t" or a digit from 1 to 9; everything else is false.
bool boolValue(const QJsonValue &value);
bool boolValue(const QVariant &value);
bool textBoolValue(const QString &text);

// The integer reading: a number truncated toward zero; a text's leading integer after
// white space and an optional sign ("12abc" is 12); anything else is 0.
qint64 integerValue(const QJsonValue &value);
qint64 integerValue(const QVariant &value);
qint64 textIntegerValue(const QString &text);

// Readings of one key of a reply object.
// The text reading of the value under the key (absent when the key is missing).
OptionalText textAt(const QJsonObject &dict, const char *key);
// A nested object; anything that is not an object reads as an empty one.
QJsonObject objectAt(const QJsonObject &dict, const char *key);
// A nested list; a missing, null or non-list value reads as an empty one. Elements that are
// not objects are the caller's to skip.
QJsonArray listAt(const QJsonObject &dict, const char *key);

// One text field of a record read by readFields: its key, and where the text reading of the
// key's value goes (absent when the object has no such key).
struct TextSlot
{
    QLatin1StringView key;
    OptionalText *text;
};

// The text reading of a value found in a reply (as text(), without copying the value).
OptionalText textOf(const QJsonValueConstRef &value);

// Reads a record's fields in one pass over the object's entries; in long lists that costs much
// less than a look-up per field. Every slot gets the text reading of its key's value, or absent
// when the key is missing; the entries whose keys are not among the wanted go to `other(key,
// value)`.
template <class Other> void readFields(const QJsonObject &dict, std::span<const TextSlot> wanted, Other &&other)
{
    for (const TextSlot &slot : wanted)
        slot.text->reset();
    for (auto it = dict.constBegin(), end = dict.constEnd(); it != end; ++it) {
        const QString key = it.key();
        bool found = false;
        for (const TextSlot &slot : wanted) {
            if (slot.key.size() == key.size() && slot.key == key) {
                *slot.text = textOf(it.value());
                found = true;
                break;
            }
        }
        if (!found)
            other(key, it.value());
    }
}

inline void readFields(const QJsonObject &dict, std::span<const TextSlot> wanted)
{
    readFields(dict, wanted, [](const QString &, const QJsonValueConstRef &) {});
}

} // namespace ReplyValue
