// Reading a list reply straight into title records. The grammar is the one QJsonDocument::fromJson
// accepts (Qt's own leniencies included: raw control characters in strings, an unknown escape
// standing for its own character, lone surrogates from \u escapes, Qt's reading of numbers), so
// a reply parses here exactly when it parses there. Containers nest at most 1,024 deep, as there;
// nothing here recurses, so hostile nesting costs a bounded stack.

#include "service/KVRTitleList.h"

#include <QJsonArray>
#include <QStringDecoder>

#include <cmath>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr int kNestingLimit = 1024;

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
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
    Beizhu,
    Createtime,
    Score,
    WatchCount,
    Finish,
    Tag,
    Share,
    Qulity,
    TitleTextCount
};
enum TitleKey { Text, CanSaveKey, VideoTypeKey, OtherKey };

struct KeyName
{
    const char *name;
    int length;
};

constexpr KeyName kTitleTexts[TitleTextCount] = {
    {"Id", 2},     {"Picture", 7},   {"Name", 4},   {"Introduction", 12}, {"Duration", 8}, {"MainActor", 9},
    {"Year", 4},   {"ThirdType", 9}, {"Beizhu", 6}, {"Createtime", 10},   {"Score", 5},    {"WatchCount", 10},
    {"Finish", 6}, {"Tag", 3},       {"Share", 5},  {"Qulity", 6},
};

enum CategoryText { TypeId, TypeName, TypeCreatetime, TypeIcon, CategoryTextCount };
constexpr KeyName kCategoryTexts[CategoryTextCount] = {{"Id", 2}, {"Name", 4}, {"Createtime", 10}, {"Icon", 4}};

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

// Whether an occurrence of a record's field sets it: a later plain key does not replace what a key
// with a raw byte order mark set (see Key).
bool takes(bool &marked, const Key &key)
{
    if (key.rawMark) {
        marked = true;
        return true;
    }
    return !marked;
}

struct Category
{
    OptionalText texts[CategoryTextCount];
    std::optional<QJsonObject> parent;
};

class Reader
{
public:
    explicit Reader(QByteArrayView json)
        : m_p(json.data())
        , m_end(json.data() + json.size())
    {}

    std::optional<KVRTitleList> reply();

private:
    // The structural token after white space ('{', '[', ':', ',', '}', ']', '"'), or 0.
    char nextToken();
    bool eatSpace();

    // A string whose opening quote has been read; `out` null only checks it. The document parser
    // drops a byte order mark that starts a value without escapes, and keeps it in a key.
    bool string(QString *out, bool isKey = false);
    bool key(Key &key);
    // A key, its name separator and the white space before its value.
    bool member(Key &key);
    // After a member's value: true with `more` set at ",", true with `more` clear at the end.
    bool afterMember(bool &more);

    // Any value at the read position; `out` null only checks it. Containers inside it nest from
    // `depth` (the depth of the container holding the value).
    bool value(int depth, QJsonValue *out);
    bool scalar(char first, QJsonValue *out);
    bool number(QJsonValue *out);

    // The text reading of a value (absent for anything but a string or a number).
    bool textValue(int depth, OptionalText &out);
    bool data(int depth, QJsonValue *other, KVRTitleRecords &titles);
    bool titleList(int depth, KVRTitleRecords &titles);
    bool title(int depth, KVRTitleRecords &titles);
    bool category(int depth, Category &category);

    const char *m_p;
    const char *m_end;
    QStringDecoder m_utf8 {QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom};
};

bool Reader::eatSpace()
{
    while (m_p < m_end && isSpace(*m_p))
        ++m_p;
    return m_p < m_end;
}

char Reader::nextToken()
{
    if (!eatSpace())
        return 0;
    const char token = *m_p++;
    switch (token) {
    case '[':
    case '{':
    case ':':
    case ',':
    case ']':
    case '}':
    case '"':
        return token;
    default:
        return 0;
    }
}

// The first quote or backslash from `p`, and whether a byte above 0x7f comes before it.
const char *findStringEnd(const char *p, const char *end, bool &ascii)
{
#if defined(__SSE2__)
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i backslash = _mm_set1_epi8('\\');
    while (end - p >= 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        const int stops
            = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, quote), _mm_cmpeq_epi8(bytes, backslash)));
        const int high = _mm_movemask_epi8(bytes);
        if (stops) {
            const int at = __builtin_ctz(unsigned(stops));
            if (high & ((1 << at) - 1))
                ascii = false;
            return p + at;
        }
        if (high)
            ascii = false;
        p += 16;
    }
#endif
    for (; p < end; ++p) {
        if (*p == '"' || *p == '\\')
            return p;
        if (static_cast<unsigned char>(*p) & 0x80)
            ascii = false;
    }
    return p;
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool Reader::string(QString *out, bool isKey)
{
    const char *start = m_p;
    bool ascii = true;
    const char *stop = findStringEnd(m_p, m_end, ascii);
    if (stop < m_end && *stop == '"') {
        // No escape: one run of UTF-8 (quotes and backslashes never occur inside a multibyte
        // sequence, so the run ends where the string does).
        m_p = stop + 1;
        if (m_p >= m_end)
            return false;
        const qsizetype length = stop - start;
        if (ascii) {
            if (out)
                *out = QString::fromLatin1(start, length);
            return true;
        }
        QStringDecoder utf8(QStringDecoder::Utf8,
                            isKey ? QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom
                                  : QStringDecoder::Flag::Stateless);
        QString text = utf8(QByteArrayView(start, length));
        if (utf8.hasError())
            return false;
        if (out)
            *out = std::move(text);
        return true;
    }
    if (stop >= m_end)
        return false;

    // Escapes: runs of UTF-8 between them, each escape one UTF-16 unit. Here the document parser
    // reads character by character, so every byte order mark stays.
    QString text;
    text.reserve(stop - start + 16);
    const char *run = start;
    for (;;) {
        bool runAscii = true;
        stop = findStringEnd(run, m_end, runAscii);
        if (stop >= m_end)
            return false;
        if (stop > run) {
            if (runAscii) {
                text.append(QLatin1StringView(run, stop - run));
            } else {
                text.append(m_utf8(QByteArrayView(run, stop - run)));
                if (m_utf8.hasError())
                    return false;
            }
        }
        if (*stop == '"')
            break;
        const char *p = stop + 1;
        if (p >= m_end)
            return false;
        const unsigned char escaped = static_cast<unsigned char>(*p++);
        char16_t unit;
        switch (escaped) {
        case 'b':
            unit = 0x08;
            break;
        case 'f':
            unit = 0x0c;
            break;
        case 'n':
            unit = 0x0a;
            break;
        case 'r':
            unit = 0x0d;
            break;
        case 't':
            unit = 0x09;
            break;
        case 'u': {
            if (m_end - p < 4)
                return false;
            unit = 0;
            for (int i = 0; i < 4; ++i) {
                const int digit = hexDigit(p[i]);
                if (digit < 0)
                    return false;
                unit = char16_t((unit << 4) | digit);
            }
            p += 4;
            break;
        }
        default:
            // Any other escaped byte stands for itself, as a code point of its own value.
            unit = escaped;
            break;
        }
        text.append(QChar(unit));
        run = p;
    }
    m_p = stop + 1;
    if (m_p >= m_end)
        return false;
    if (out)
        *out = std::move(text);
    return true;
}

bool Reader::key(Key &key)
{
    const char *start = m_p;
    bool ascii = true;
    const char *stop = findStringEnd(m_p, m_end, ascii);
    if (stop < m_end && *stop == '"' && ascii) {
        m_p = stop + 1;
        if (m_p >= m_end)
            return false;
        key.raw = start;
        key.length = stop - start;
        key.escaped = false;
        key.rawMark = false;
        return true;
    }
    key.escaped = true;
    key.rawMark = stop < m_end && *stop == '"' && stop - start >= 3 && std::memcmp(start, "\xEF\xBB\xBF", 3) == 0;
    return string(&key.decoded, true);
}

bool Reader::member(Key &k)
{
    return key(k) && nextToken() == ':' && eatSpace();
}

bool Reader::afterMember(bool &more)
{
    const char token = nextToken();
    if (token == '}') {
        more = false;
        return true;
    }
    if (token != ',' || nextToken() != '"')
        return false;
    more = true;
    return true;
}

bool Reader::number(QJsonValue *out)
{
    const char *start = m_p;
    bool isInt = true;
    if (m_p < m_end && *m_p == '-')
        ++m_p;
    if (m_p < m_end && *m_p == '0') {
        ++m_p;
    } else {
        while (m_p < m_end && *m_p >= '0' && *m_p <= '9')
            ++m_p;
    }
    if (m_p < m_end && *m_p == '.') {
        ++m_p;
        while (m_p < m_end && *m_p >= '0' && *m_p <= '9') {
            isInt = isInt && *m_p == '0';
            ++m_p;
        }
    }
    if (m_p < m_end && (*m_p == 'e' || *m_p == 'E')) {
        isInt = false;
        ++m_p;
        if (m_p < m_end && (*m_p == '-' || *m_p == '+'))
            ++m_p;
        while (m_p < m_end && *m_p >= '0' && *m_p <= '9')
            ++m_p;
    }
    if (m_p >= m_end)
        return false;
    const QByteArray lexeme = QByteArray::fromRawData(start, m_p - start);
    bool ok = false;
    if (isInt) {
        const qlonglong integer = lexeme.toLongLong(&ok);
        if (ok) {
            if (out)
                *out = QJsonValue(qint64(integer));
            return true;
        }
    }
    const double d = lexeme.toDouble(&ok);
    if (!ok)
        return false;
    if (out) {
        // A whole number within range is kept as an integer, as the document parser keeps it.
        if (std::isfinite(d) && d == std::trunc(d) && d >= -9223372036854775808.0 && d < 9223372036854775808.0)
            *out = QJsonValue(qint64(d));
        else
            *out = QJsonValue(d);
    }
    return true;
}

bool Reader::scalar(char first, QJsonValue *out)
{
    const auto literal = [this](const char *rest, int length) {
        if (m_end - m_p < length || std::memcmp(m_p, rest, size_t(length)) != 0)
            return false;
        m_p += length;
        return true;
    };
    switch (first) {
    case 'n':
        if (!literal("ull", 3))
            return false;
        if (out)
            *out = QJsonValue(QJsonValue::Null);
        return true;
    case 't':
        if (!literal("rue", 3))
            return false;
        if (out)
            *out = QJsonValue(true);
        return true;
    case 'f':
        if (!literal("alse", 4))
            return false;
        if (out)
            *out = QJsonValue(false);
        return true;
    case '"': {
        if (!out)
            return string(nullptr);
        QString text;
        if (!string(&text))
            return false;
        *out = QJsonValue(std::move(text));
        return true;
    }
    case ',':
    case '}':
    case ']':
        return false;
    default:
        --m_p;
        return number(out);
    }
}

bool Reader::value(int depth, QJsonValue *out)
{
    // Containers open on an explicit stack, so nesting costs heap, not call frames.
    struct Frame
    {
        bool isObject;
        QJsonObject object;
        QJsonArray array;
        QString key;
    };
    std::vector<Frame> open;
    const bool build = out != nullptr;
    Key key;
    QJsonValue done;
    for (;;) {
        // The read position is at the first byte of a value.
        const char first = *m_p++;
        if (first == '{' || first == '[') {
            if (depth + int(open.size()) + 1 > kNestingLimit)
                return false;
            open.push_back(Frame {first == '{', {}, {}, {}});
            if (first == '{') {
                const char token = nextToken();
                if (token == '"') {
                    if (!member(key))
                        return false;
                    if (build)
                        open.back().key = key.text();
                    continue;
                }
                if (token != '}')
                    return false;
            } else {
                if (!eatSpace())
                    return false;
                if (*m_p != ']')
                    continue;
                ++m_p;
            }
            // An empty container: it is the value just read.
            Frame frame = std::move(open.back());
            open.pop_back();
            done = frame.isObject ? QJsonValue(std::move(frame.object)) : QJsonValue(std::move(frame.array));
        } else if (!scalar(first, build ? &done : nullptr)) {
            return false;
        }
        // A value is complete: it goes into the container that holds it, which may end too.
        for (;;) {
            if (open.empty()) {
                if (build)
                    *out = std::move(done);
                return true;
            }
            Frame &top = open.back();
            if (top.isObject) {
                if (build)
                    top.object.insert(top.key, done);
                bool more = false;
                if (!afterMember(more))
                    return false;
                if (more) {
                    if (!member(key))
                        return false;
                    if (build)
                        top.key = key.text();
                    break;
                }
            } else {
                if (build)
                    top.array.append(done);
                const char token = nextToken();
                if (token == ',') {
                    if (!eatSpace())
                        return false;
                    break;
                }
                if (token != ']')
                    return false;
            }
            Frame frame = std::move(open.back());
            open.pop_back();
            done = frame.isObject ? QJsonValue(std::move(frame.object)) : QJsonValue(std::move(frame.array));
        }
    }
}

bool Reader::textValue(int depth, OptionalText &out)
{
    const char first = *m_p;
    if (first == '"') {
        ++m_p;
        QString text;
        if (!string(&text))
            return false;
        out = std::move(text);
        return true;
    }
    if (first == '{' || first == '[') {
        out.reset();
        return value(depth, nullptr);
    }
    // A number, a literal or something that does not parse.
    ++m_p;
    QJsonValue read;
    if (!scalar(first, &read))
        return false;
    out = ReplyValue::text(read);
    return true;
}

bool Reader::category(int depth, Category &category)
{
    category = Category();
    if (*m_p != '{') {
        // Not an object: the category stays empty.
        return value(depth, nullptr);
    }
    if (depth + 1 > kNestingLimit)
        return false;
    ++m_p;
    const char token = nextToken();
    if (token == '}')
        return true;
    if (token != '"')
        return false;
    Key key;
    bool textMarked[CategoryTextCount] = {};
    bool parentMarked = false;
    for (bool more = true; more;) {
        if (!member(key))
            return false;
        const int text = key.indexIn(kCategoryTexts);
        if (text >= 0) {
            OptionalText read;
            if (!textValue(depth + 1, read))
                return false;
            if (takes(textMarked[text], key))
                category.texts[text] = std::move(read);
        } else if (key.named({"Parent", 6})) {
            QJsonValue parent;
            if (!value(depth + 1, &parent))
                return false;
            if (takes(parentMarked, key)) {
                if (parent.isObject())
                    category.parent = parent.toObject();
                else
                    category.parent.reset();
            }
        } else if (!value(depth + 1, nullptr)) {
            return false;
        }
        if (!afterMember(more))
            return false;
    }
    return true;
}

// One title object of the list (its opening brace is at the read position).
bool Reader::title(int depth, KVRTitleRecords &titles)
{
    if (depth + 1 > kNestingLimit)
        return false;
    ++m_p;
    OptionalText texts[TitleTextCount];
    bool canSave = false;
    Category type;
    const char token = nextToken();
    if (token != '}') {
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
                if (!textValue(depth + 1, takes(textMarked[text], key) ? texts[text] : unused))
                    return false;
            } else if (key.named({"CanSave", 7})) {
                bool flag = false;
                const char first = *m_p;
                if (first == '{' || first == '[') {
                    if (!value(depth + 1, nullptr))
                        return false;
                } else {
                    ++m_p;
                    QJsonValue read;
                    if (!scalar(first, &read))
                        return false;
                    flag = ReplyValue::boolValue(read);
                }
                if (takes(canSaveMarked, key))
                    canSave = flag;
            } else if (key.named({"VideoType", 9})) {
                if (!category(depth + 1, takes(typeMarked, key) ? type : unusedType))
                    return false;
            } else if (!value(depth + 1, nullptr)) {
                return false;
            }
            if (!afterMember(more))
                return false;
        }
    }

    auto record = std::make_shared<KVRVideoInfoModel>();
    record->setMovieId(std::move(texts[Id]));
    record->setPicture(std::move(texts[Picture]));
    record->setName(std::move(texts[Name]));
    record->setIntroduction(std::move(texts[Introduction]));
    record->setDuration(std::move(texts[Duration]));
    record->setMainActor(std::move(texts[MainActor]));
    record->setYear(std::move(texts[Year]));
    record->setCanSave(canSave);
    auto category = std::make_shared<VideoTypeModel>();
    category->setId(std::move(type.texts[TypeId]));
    category->setName(std::move(type.texts[TypeName]));
    category->setCreatetime(std::move(type.texts[TypeCreatetime]));
    category->setIcon(std::move(type.texts[TypeIcon]));
    category->setParent(std::move(type.parent));
    record->setVideoType(std::move(category));
    record->setThirdType(std::move(texts[ThirdType]));
    record->setBeizhu(std::move(texts[Beizhu]));
    record->setCreatetime(std::move(texts[Createtime]));
    record->setScore(std::move(texts[Score]));
    record->setWatchCount(std::move(texts[WatchCount]));
    record->setFinish(std::move(texts[Finish]));
    record->setTag(std::move(texts[Tag]));
    record->setShare(std::move(texts[Share]));
    record->setQulity(std::move(texts[Qulity]));
    titles.push_back(std::move(record));
    return true;
}

// The list under Data → data (its opening bracket is at the read position): title objects
// become records, anything else in it is checked and left out.
bool Reader::titleList(int depth, KVRTitleRecords &titles)
{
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
        if (!eatSpace())
            return false;
        if (*m_p == '{') {
            if (!title(depth + 1, titles))
                return false;
        } else if (!value(depth + 1, nullptr)) {
            return false;
        }
        const char token = nextToken();
        if (token == ']')
            return true;
        if (token != ',')
            return false;
    }
}

// The value of the reply's Data. An object gives its list of titles and its other keys (in
// `other`); anything else is kept whole in `other` and gives no titles.
bool Reader::data(int depth, QJsonValue *other, KVRTitleRecords &titles)
{
    titles.clear();
    if (*m_p != '{')
        return value(depth, other);
    if (depth + 1 > kNestingLimit)
        return false;
    ++m_p;
    QJsonObject rest;
    const char token = nextToken();
    if (token != '}') {
        if (token != '"')
            return false;
        Key key;
        for (bool more = true; more;) {
            if (!member(key))
                return false;
            if (key.is({"data", 4})) {
                titles.clear();
                if (*m_p == '[') {
                    if (!titleList(depth + 1, titles))
                        return false;
                } else if (!value(depth + 1, nullptr)) {
                    return false;
                }
                // Data → data is not kept in the reply, whatever it held.
            } else {
                QJsonValue member;
                if (!value(depth + 1, &member))
                    return false;
                rest.insert(key.text(), member);
            }
            if (!afterMember(more))
                return false;
        }
    }
    *other = QJsonValue(std::move(rest));
    return true;
}

std::optional<KVRTitleList> Reader::reply()
{
    if (m_end - m_p > 3 && std::memcmp(m_p, "\xEF\xBB\xBF", 3) == 0)
        m_p += 3;
    if (nextToken() != '{')
        return std::nullopt; // not an object: not a reply
    KVRTitleList list;
    const char token = nextToken();
    if (token != '}') {
        if (token != '"')
            return std::nullopt;
        Key key;
        for (bool more = true; more;) {
            if (!member(key))
                return std::nullopt;
            QJsonValue member;
            if (key.is({"Data", 4})) {
                if (!data(1, &member, list.titles))
                    return std::nullopt;
            } else if (!value(1, &member)) {
                return std::nullopt;
            }
            list.reply.insert(key.text(), member);
            if (!afterMember(more))
                return std::nullopt;
        }
    }
    if (eatSpace())
        return std::nullopt; // something after the reply
    return list;
}

} // namespace

std::optional<KVRTitleList> KVRTitleList::fromJson(QByteArrayView json)
{
    return Reader(json).reply();
}
