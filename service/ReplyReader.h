#pragma once

// Reading a reply's JSON text straight into records, shared by every reply kind that has records
// (the title lists, the title detail, the home's lists, categories, words, live lists, ...).
//
// The grammar is the one QJsonDocument::fromJson accepts (Qt's own leniencies included: raw
// control characters in strings, an unknown escape standing for its own character, lone
// surrogates from \u escapes, Qt's reading of numbers), so a reply parses here exactly when it
// parses there. Containers nest at most 1,024 deep, as there; nothing here recurses into values,
// so hostile nesting costs a bounded stack.
//
// What a record builder from a parsed object sees is mirrored key by key:
// - a look-up by name (ReplyValue::textAt, objectAt, listAt) finds the last occurrence of a plain
//   key: match with Key::is and let every occurrence replace what the one before gave;
// - a walk through the object's keys (ReplyValue::readFields, the title and category fills) also
//   sees a key that starts with a raw byte order mark as the plain key, after it: match with
//   Key::named and let `takes` decide.
// Only the service layer includes this.

#include "service/KVRVideoInfoModel.h"
#include "service/ReplyValue.h"
#include "service/VideoTypeModel.h"

#include <QByteArrayView>
#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QStringDecoder>

#include <cstring>
#include <optional>

namespace replyreading {

constexpr int kNestingLimit = 1024;

struct KeyName
{
    const char *name;
    int length;
};

// A key as read: its raw bytes when it is plain ASCII, else its decoded text.
//
// A key that starts with a raw UTF-8 byte order mark and holds no escape is a quirk of the
// document parser: looking the key up by name keeps the mark, so "\uFEFFData" is not "Data";
// going through an object's keys drops it, so the record fills (which go through the keys) read
// it as "Name", after the plain "Name" of the same object, whichever came first.
struct Key
{
    const char *raw = nullptr;
    qsizetype length = 0;
    bool escaped = false;
    bool rawMark = false; // starts with a raw byte order mark, no escapes
    QString decoded;

    // The key as a look-up by name sees it.
    bool is(const KeyName &name) const
    {
        if (!escaped)
            return length == name.length && std::memcmp(raw, name.name, size_t(length)) == 0;
        return decoded == QLatin1StringView(name.name, name.length);
    }
    // The key as a walk through the object's keys sees it (the record fills).
    bool named(const KeyName &name) const
    {
        if (rawMark)
            return QStringView(decoded).sliced(1) == QLatin1StringView(name.name, name.length);
        return is(name);
    }
    template <size_t N> int indexIn(const KeyName (&names)[N]) const
    {
        for (size_t i = 0; i < N; ++i)
            if (named(names[i]))
                return int(i);
        return -1;
    }
    QString text() const { return escaped ? decoded : QString::fromUtf8(raw, length); }
};

// Whether an occurrence of a record's field sets it, for a walk: a later plain key does not
// replace what a key with a raw byte order mark set (see Key).
inline bool takes(bool &marked, const Key &key)
{
    if (key.rawMark) {
        marked = true;
        return true;
    }
    return !marked;
}

// The text fields of a title record, in the order the record sets them.
enum TitleText {
    Id,
    Picture,
    Name,
    Introduction,
    Duration,
    MainActor,
    Year,
    ThirdType,
    Remark,
    Createtime,
    Score,
    WatchCount,
    Finish,
    Tag,
    Share,
    Quality,
    TitleTextCount
};

enum CategoryText { TypeId, TypeName, TypeCreatetime, TypeIcon, CategoryTextCount };

struct Category
{
    OptionalText texts[CategoryTextCount];
    std::optional<QJsonObject> parent;

    void fill(VideoTypeModel &category);
    std::shared_ptr<VideoTypeModel> record();
};

// A title object as the title fill reads it (before it goes into a record).
struct TitleRead
{
    OptionalText texts[TitleTextCount];
    bool canSave = false;
    Category type;

    void fill(KVRVideoInfoModel &title);
    // The fields every title record has; fill() sets these and the listing's own.
    void fillTitle(CommonTitleFields &title);
};

class Reader
{
public:
    explicit Reader(QByteArrayView json)
        : m_p(json.data())
        , m_end(json.data() + json.size())
    {}

    // Moves to the reply's opening brace, past an optional byte order mark and white space; false
    // when the text does not start an object.
    bool replyStart();
    // After the reply's closing brace: true when only white space follows.
    bool replyEnd() { return !eatSpace(); }

    // The structural token after white space ('{', '[', ':', ',', '}', ']', '"'), or 0.
    char nextToken();
    // Skips white space; false at the end of the text.
    bool eatSpace();
    // The byte at the read position (a value's first byte where one is due).
    char peek() const { return *m_p; }
    // The read position in the text.
    const char *position() const { return m_p; }

    // A key, its name separator and the white space before its value.
    bool member(Key &key);
    // After a member's value: true with `more` set at ",", true with `more` clear at the end.
    bool afterMember(bool &more);

    // Any value at the read position; `out` null only checks it. Containers inside it nest from
    // `depth` (the depth of the container holding the value).
    bool value(int depth, QJsonValue *out);
    bool skip(int depth) { return value(depth, nullptr); }
    // The text reading of a value (absent for anything but a string or a number).
    bool textValue(int depth, OptionalText &out);
    // An object value (absent for anything else), built whole.
    bool object(int depth, std::optional<QJsonObject> &out);
    // The boolean and integer readings of a value (ReplyValue::boolValue, integerValue).
    bool boolValue(int depth, bool &out);
    bool integerValue(int depth, qint64 &out);

    // The members of the object at the read position: `onMember(key, depth)` reads each value
    // (containers in it nest from `depth`). Anything but an object is checked and gives no member;
    // `isObject` tells which it was.
    template <class OnMember> bool members(int depth, OnMember &&onMember, bool *isObject = nullptr);
    // The elements of the list at the read position: `onElement(depth)` reads each. Anything but a
    // list is checked and gives no element.
    template <class OnElement> bool elements(int depth, OnElement &&onElement);

    // A title object at the read position, as KVRVideoInfoModel::setDataVideo reads it; the keys
    // that are not the title's go to `other(key, depth)`, which reads their values.
    template <class Other> bool title(int depth, TitleRead &read, Other &&other);
    bool title(int depth, TitleRead &read)
    {
        return title(depth, read, [this](const Key &, int inner) { return skip(inner); });
    }
    // A category object as VideoTypeModel::setDataVideoType reads it; anything but an object
    // leaves it empty.
    bool category(int depth, Category &category);

private:
    // A string whose opening quote has been read; `out` null only checks it. The document parser
    // drops a byte order mark that starts a value without escapes, and keeps it in a key.
    bool string(QString *out, bool isKey = false);
    bool key(Key &key);
    bool scalar(char first, QJsonValue *out);
    bool number(QJsonValue *out);

    const char *m_p;
    const char *m_end;
    // Objects built whole, by their text (which lives as long as the reader).
    static constexpr qsizetype kKnownObjects = 64;
    QHash<QByteArrayView, QJsonObject> m_objects;
    QStringDecoder m_utf8 {QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom};
};

template <class OnMember> bool Reader::members(int depth, OnMember &&onMember, bool *isObject)
{
    if (*m_p != '{') {
        if (isObject)
            *isObject = false;
        return skip(depth);
    }
    if (isObject)
        *isObject = true;
    if (depth + 1 > kNestingLimit)
        return false;
    ++m_p;
    const char token = nextToken();
    if (token == '}')
        return true;
    if (token != '"')
        return false;
    Key key;
    for (bool more = true; more;) {
        if (!member(key) || !onMember(static_cast<const Key &>(key), depth + 1) || !afterMember(more))
            return false;
    }
    return true;
}

template <class OnElement> bool Reader::elements(int depth, OnElement &&onElement)
{
    if (*m_p != '[')
        return skip(depth);
    if (depth + 1 > kNestingLimit)
        return false;
    ++m_p;
    if (!eatSpace())
        return false;
    if (*m_p == ']') {
        ++m_p;
        return true;
    }
    for (;;) {
        if (!eatSpace() || !onElement(depth + 1))
            return false;
        const char token = nextToken();
        if (token == ']')
            return true;
        if (token != ',')
            return false;
    }
}

constexpr KeyName kTitleTexts[TitleTextCount] = {
    {"Id", 2},     {"Picture", 7},   {"Name", 4},   {"Introduction", 12}, {"Duration", 8}, {"MainActor", 9},
    {"Year", 4},   {"ThirdType", 9}, {"Beizhu", 6}, {"Createtime", 10},   {"Score", 5},    {"WatchCount", 10},
    {"Finish", 6}, {"Tag", 3},       {"Share", 5},  {"Qulity", 6},
};

template <class Other> bool Reader::title(int depth, TitleRead &read, Other &&other)
{
    if (depth + 1 > kNestingLimit)
        return false;
    ++m_p;
    const char token = nextToken();
    if (token == '}')
        return true;
    if (token != '"')
        return false;
    Key key;
    bool textMarked[TitleTextCount] = {};
    bool canSaveMarked = false, typeMarked = false;
    OptionalText unused;
    Category unusedType;
    for (bool more = true; more;) {
        if (!member(key))
            return false;
        const int text = key.indexIn(kTitleTexts);
        if (text >= 0) {
            if (!textValue(depth + 1, takes(textMarked[text], key) ? read.texts[text] : unused))
                return false;
        } else if (key.named({"CanSave", 7})) {
            bool flag = false;
            if (!boolValue(depth + 1, flag))
                return false;
            if (takes(canSaveMarked, key))
                read.canSave = flag;
        } else if (key.named({"VideoType", 9})) {
            if (!category(depth + 1, takes(typeMarked, key) ? read.type : unusedType))
                return false;
        } else if (!other(static_cast<const Key &>(key), depth + 1)) {
            return false;
        }
        if (!afterMember(more))
            return false;
    }
    return true;
}

// The texts of an object at the read position that a record fill looks up by name, each into its
// slot: every occurrence replaces the one before (the last one counts). Keys not among `names`
// are skipped; anything but an object is checked and sets nothing.
template <size_t N>
bool lookedUpTexts(Reader &reader, int depth, const KeyName (&names)[N], OptionalText *const (&into)[N],
                   bool *isObject = nullptr)
{
    return reader.members(
        depth,
        [&](const Key &key, int inner) {
            for (size_t i = 0; i < N; ++i)
                if (key.is(names[i]))
                    return reader.textValue(inner, *into[i]);
            return reader.skip(inner);
        },
        isObject);
}

} // namespace replyreading
