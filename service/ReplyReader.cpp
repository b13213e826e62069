/*
 * Reads JSON reply text straight from its bytes with a cursor, m_p up to m_end, instead of
 * building a whole document, so callers take only the fields they want and skip the rest.
 * nextToken, eatSpace, member and afterMember step over structure; string, number and scalar read
 * leaf values; value walks or skips any value with an explicit stack. The typed readers textValue,
 * object, boolValue and integerValue convert a value in place and skip containers. category reads
 * one category object into fixed text slots and a parent object, and the fill and record functions
 * move those reads into model records.
 */
#include "service/ReplyReader.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace replyreading {

namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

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
            // The lowest set bit is the first stop in memory order.
            const int at = __builtin_ctz(unsigned(stops));
            // Example: a stop at index 5 gives the mask 0x1f, so only bytes 0 to 4, those before
            // the stop, can clear ascii.
            if (high & ((1 << at) - 1))
                ascii = false;
            return p + at;
        }
        if (high)
            ascii = false;
        p += 16;
    }
#endif
    // Finishes the final bytes, fewer than 16, or all of them when SSE2 is not available.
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

} // namespace

bool Reader::eatSpace()
{
    while (m_p < m_end && isSpace(*m_p))
        ++m_p;
    // True only when a byte remains after the spaces, so callers may then read *m_p.
    return m_p < m_end;
}

char Reader::nextToken()
{
    if (!eatSpace())
        return 0;
    // The byte is consumed even when it is not structural; callers treat 0 as failure.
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
bool Reader::string(QString *out, bool isKey)
{
    // The cursor starts just past the opening quote.
    const char *start = m_p;
    bool ascii = true;
    const char *stop = findStringEnd(m_p, m_end, ascii);
    if (stop < m_end && *stop == '"') {
        // No escape: one run of UTF-8 (quotes and backslashes never occur inside a multibyte
        // sequence, so the run ends where the string does).
        m_p = stop + 1;
        // A well-formed reply never ends right after a string, since a closing brace must follow,
        // so reaching the end here is a failure.
        if (m_p >= m_end)
            return false;
        const qsizetype length = stop - start;
        if (ascii) {
            // ASCII needs no decoding: Latin-1 maps those bytes one to one.
            if (out)
                *out = QString::fromLatin1(start, length);
            return true;
        }
        // For keys the decoder keeps a leading byte order mark as U+FEFF instead of dropping it,
        // so a marked key stays distinct from the plain one; for values a leading mark is dropped.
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
    // No closing quote before the end means the reply was cut off.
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
                // A non-ASCII run goes through the reader's own decoder, and any decoding error
                // fails the whole string.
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
        // The next run starts after the escape, and the search resumes from there.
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
    // An unescaped ASCII key is not copied: raw points into the reply bytes and stays valid only
    // while those bytes live.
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
    // rawMark is set only when an unescaped key begins with the UTF-8 byte order mark bytes; once
    // escapes are present it stays false even if the mark is there.
    key.rawMark = stop < m_end && *stop == '"' && stop - start >= 3 && std::memcmp(start, "\xEF\xBB\xBF", 3) == 0;
    return string(&key.decoded, true);
}

bool Reader::member(Key &k)
{
    // After the key a colon is required, and eatSpace leaves the cursor on the value's first byte
    // with that byte present.
    return key(k) && nextToken() == ':' && eatSpace();
}

bool Reader::afterMember(bool &more)
{
    const char token = nextToken();
    if (token == '}') {
        more = false;
        return true;
    }
    // A comma also consumes the next key's opening quote so member can follow directly; a trailing
    // comma before } fails.
    if (token != ',' || nextToken() != '"')
        return false;
    more = true;
    return true;
}

bool Reader::number(QJsonValue *out)
{
    // The scan takes the longest run shaped like a number without checking it; the conversions
    // below reject text that is not a number.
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
    // As with strings, a number cannot be the last byte of a well-formed reply.
    if (m_p >= m_end)
        return false;
    const QByteArray lexeme = QByteArray::fromRawData(start, m_p - start);
    bool ok = false;
    // Example: "12" converts directly. "1e3" takes the double path and, being whole, is stored as
    // the integer 1000. "2.5" stays a double, and "99999999999999999999" overflows toLongLong and
    // is stored as a double because it is at least 2^63.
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
    // The first letter is already consumed, so only the rest of the literal is compared.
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
        // Without a target the string is only scanned.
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
        // The first byte goes back so number sees it; a byte that starts no number gives empty or
        // bad text, and the conversion fails.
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
    // When out is null the walk only checks and skips, and builds nothing.
    const bool build = out != nullptr;
    Key key;
    QJsonValue done;
    for (;;) {
        // The read position is at the first byte of a value.
        const char first = *m_p++;
        if (first == '{' || first == '[') {
            // depth counts containers already open around this value, so the limit covers those
            // together with the ones opened here.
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
                // A byte other than ] is the first element, which the outer loop reads without
                // consuming it here.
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
                // insert replaces an earlier member with the same key, so the last duplicate wins.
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
                    // member left the cursor on the next value, which the outer loop now reads.
                    break;
                }
            } else {
                if (build)
                    top.array.append(done);
                const char token = nextToken();
                if (token == ',') {
                    // This guarantees a byte for the next element; in "[1,]" the ] then fails in
                    // scalar.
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
    // Like the other typed readers, this expects the cursor on a value's first byte with that byte
    // present, as member leaves it.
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
        // A container is skipped and gives no text.
        out.reset();
        return value(depth, nullptr);
    }
    // A number, a literal or something that does not parse.
    ++m_p;
    QJsonValue read;
    if (!scalar(first, &read))
        return false;
    // Numbers and literals become text in whatever form ReplyValue::text gives them.
    out = ReplyValue::text(read);
    return true;
}

bool Reader::object(int depth, std::optional<QJsonObject> &out)
{
    out.reset();
    // Anything but an object is skipped and leaves out empty.
    if (*m_p != '{')
        return value(depth, nullptr);
    // Checked here first, at its real depth; then the document parser builds the object from its
    // text at once, which costs less than building it member by member. The same text is the same
    // object: a reply repeats a few parent categories many times, and those share one object.
    const char *start = m_p;
    if (!value(depth, nullptr))
        return false;
    const QByteArrayView text(start, m_p - start);
    // The cache is keyed by the exact bytes, so the same object written with other spacing or
    // member order gets its own entry.
    if (const auto known = m_objects.constFind(text); known != m_objects.cend()) {
        out = *known;
        return true;
    }
    // If the document parser rejects text that the walk accepted, object() gives an empty object
    // instead of failing.
    out = QJsonDocument::fromJson(QByteArray::fromRawData(text.data(), text.size())).object();
    // Past kKnownObjects entries, new objects are still returned but no longer remembered.
    if (m_objects.size() < kKnownObjects)
        m_objects.insert(text, *out);
    return true;
}

bool Reader::boolValue(int depth, bool &out)
{
    const char first = *m_p;
    if (first == '{' || first == '[') {
        // A container is skipped and reads as false.
        out = false;
        return value(depth, nullptr);
    }
    ++m_p;
    QJsonValue read;
    if (!scalar(first, &read))
        return false;
    out = ReplyValue::boolValue(read);
    return true;
}

bool Reader::integerValue(int depth, qint64 &out)
{
    const char first = *m_p;
    if (first == '{' || first == '[') {
        // A container is skipped and reads as 0.
        out = 0;
        return value(depth, nullptr);
    }
    ++m_p;
    QJsonValue read;
    if (!scalar(first, &read))
        return false;
    out = ReplyValue::integerValue(read);
    return true;
}

bool Reader::replyStart()
{
    // Skips a leading UTF-8 byte order mark, but only when more bytes follow it; the cursor stays
    // on the opening brace.
    if (m_end - m_p > 3 && std::memcmp(m_p, "\xEF\xBB\xBF", 3) == 0)
        m_p += 3;
    return eatSpace() && *m_p == '{';
}

namespace {

// A name's position here is the slot in category.texts that its value goes to, and each length is
// the name's byte count.
constexpr KeyName kCategoryTexts[CategoryTextCount] = {{"Id", 2}, {"Name", 4}, {"Createtime", 10}, {"Icon", 4}};

} // namespace

bool Reader::category(int depth, Category &category)
{
    // Reset first, so a non-object or a failed read leaves no values from an earlier category.
    category = Category();
    if (*m_p != '{') {
        // Not an object: the category stays empty.
        return value(depth, nullptr);
    }
    // The object takes one level itself; its members are read at depth + 1.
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
    // The fill takes Parent only when it is an object, so a marked Parent that is not one leaves
    // the plain key's object in place (the walk meets the plain key first).
    std::optional<QJsonObject> plainParent, markedParent;
    for (bool more = true; more;) {
        if (!member(key))
            return false;
        const int text = key.indexIn(kCategoryTexts);
        if (text >= 0) {
            OptionalText read;
            // The value is read even when it is not kept, so the cursor always moves past it.
            if (!textValue(depth + 1, read))
                return false;
            if (takes(textMarked[text], key))
                category.texts[text] = std::move(read);
        } else if (key.named({"Parent", 6})) {
            // Marked and plain Parent keys fill separate slots; the marked one is preferred below
            // when it held an object.
            if (!object(depth + 1, key.rawMark ? markedParent : plainParent))
                return false;
        } else if (!value(depth + 1, nullptr)) {
            return false;
        }
        if (!afterMember(more))
            return false;
    }
    category.parent = markedParent ? std::move(markedParent) : std::move(plainParent);
    return true;
}

void Category::fill(VideoTypeModel &category)
{
    // Texts and parent are moved out, so each read is meant to fill one record.
    category.setId(std::move(texts[TypeId]));
    category.setName(std::move(texts[TypeName]));
    category.setCreatetime(std::move(texts[TypeCreatetime]));
    category.setIcon(std::move(texts[TypeIcon]));
    category.setParent(std::move(parent));
}

std::shared_ptr<VideoTypeModel> Category::record()
{
    // Each call makes a new record from the values moved out of this read.
    auto category = std::make_shared<VideoTypeModel>();
    fill(*category);
    return category;
}

void TitleRead::fill(KVRVideoInfoModel &record)
{
    // The fields shared with other title records come first, then the two this record adds.
    fillTitle(record);
    record.setRemark(std::move(texts[Remark]));
    record.setShare(std::move(texts[Share]));
}

void TitleRead::fillTitle(CommonTitleFields &record)
{
    record.setMovieId(std::move(texts[Id]));
    record.setPicture(std::move(texts[Picture]));
    record.setName(std::move(texts[Name]));
    record.setIntroduction(std::move(texts[Introduction]));
    record.setDuration(std::move(texts[Duration]));
    record.setMainActor(std::move(texts[MainActor]));
    record.setYear(std::move(texts[Year]));
    // canSave is a plain flag and is copied rather than moved.
    record.setCanSave(canSave);
    // The nested category read becomes its own shared record here.
    record.setVideoType(type.record());
    record.setThirdType(std::move(texts[ThirdType]));
    record.setCreatetime(std::move(texts[Createtime]));
    record.setScore(std::move(texts[Score]));
    record.setWatchCount(std::move(texts[WatchCount]));
    record.setFinish(std::move(texts[Finish]));
    record.setTag(std::move(texts[Tag]));
    record.setQuality(std::move(texts[Quality]));
}

} // namespace replyreading
