// Decoding every reply kind that has records as its completion receives it (base64, DES-CBC
// decryption, the reply read straight into records) against peers on the same bytes in the same run:
//   raw DES   OpenSSL's DES-CBC decryption of the cipher text alone;
//   stock Qt  QByteArray::fromBase64, the same DES, QJsonDocument::fromJson, no records;
//   document  the reply-object path and the records filled from it, as the screens did before:
//             decryption, QJsonDocument, QJsonObject, then the records' fill from the object.
// The kinds: the title lists, the home's sections and carousel, the promotion strip, categories,
// hot types, words, live channels, the notice and the title detail, each as replies of about 0.1, 1
// and 10 MB of JSON. Each repetition times the four once per kind and size, in an order that
// rotates from one repetition to the next; the ratios are taken repetition by repetition and
// printed as min / median / max. Aim: decode within 1.5 times raw DES, every kind and size.
//
//   bench_service [--reps N] [--stages] [--size 0.1|1|10] [--kind NAME]
//                 (default 20 repetitions, every size and kind)
//
// --stages prints, instead, the median time of each step of a title list's decode at each size and
// the page faults each step takes, beside the document parse and record fill the lists used before.
// --size keeps one size only (for instruction counts under callgrind, which run slowly); --kind one
// kind (titles, sections, ads, spread, categories, hottypes, words, channels, notice, detail).

#include "service/DesKeyDefaults.h"
#include "service/KVRNetInterface.h"
#include "service/KVRVideoInfoModel.h"
#include "service/ReplyRecords.h"
#include "service/TextUtilities.h"
#include "service/TitleList.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <openssl/evp.h>
#include <openssl/provider.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <sys/resource.h>
#include <vector>

namespace {

struct Cipher
{
    OSSL_LIB_CTX *context = nullptr;
    EVP_CIPHER *des = nullptr;
    QByteArray key = QByteArray::fromBase64(corvanta::kDefaultDesKey);
    QByteArray iv = QByteArray::fromBase64(corvanta::kDefaultDesIv);
    // The legacy provider is loaded because DES-CBC is a legacy algorithm in OpenSSL 3. The
    // default provider is loaded as well, since explicitly loading any provider into a context
    // stops the default one from being loaded for it automatically.
    Cipher()
    {
        context = OSSL_LIB_CTX_new();
        OSSL_PROVIDER_load(context, "legacy");
        OSSL_PROVIDER_load(context, "default");
        des = EVP_CIPHER_fetch(context, "DES-CBC", nullptr);
    }
    // Each call makes a fresh cipher context, so calls share only the fetched cipher, the key and
    // the IV. The output gets 16 spare bytes because encryption pads up to the next 8-byte block.
    // For example, 100 bytes of JSON encrypt to 104 bytes, and 104 bytes decrypt back to 100. The
    // buffer is then cut to the bytes that Update and Final actually wrote.
    QByteArray run(const QByteArray &in, bool encrypt) const
    {
        // The deleter frees the context on every way out of run().
        std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
        EVP_CipherInit_ex2(ctx.get(), des, reinterpret_cast<const unsigned char *>(key.constData()),
                           reinterpret_cast<const unsigned char *>(iv.constData()), encrypt ? 1 : 0, nullptr);
        QByteArray out(in.size() + 16, Qt::Uninitialized);
        int n = 0, last = 0;
        EVP_CipherUpdate(ctx.get(), reinterpret_cast<unsigned char *>(out.data()), &n,
                         reinterpret_cast<const unsigned char *>(in.constData()), static_cast<int>(in.size()));
        EVP_CipherFinal_ex(ctx.get(), reinterpret_cast<unsigned char *>(out.data()) + n, &last);
        out.truncate(n + last);
        return out;
    }
};

// The function-local static builds the Cipher once, on first use. That first use is seal() while
// main builds the replies, so loading the providers and fetching the cipher never fall inside a
// timing.
const Cipher &cipher()
{
    static const Cipher c;
    return c;
}

// i varies the id, names and numbers, so no two titles serialize alike. Year cycles through 2000
// to 2023 (i % 24), and Score and Tag cycle with i % 10 and i % 40.
QJsonObject title(int i)
{
    return QJsonObject {
        {QStringLiteral("Id"), QString::number(100000 + i)},
        {QStringLiteral("Name"), QStringLiteral("标题 %1 第二季").arg(i)},
        {QStringLiteral("Picture"), QStringLiteral("/upload/poster/%1.jpg").arg(i)},
        {QStringLiteral("Introduction"), QStringLiteral("一个关于远方和归途的故事，第 %1 部。").arg(i)},
        {QStringLiteral("Duration"), QStringLiteral("01:45:00")},
        {QStringLiteral("MainActor"), QStringLiteral("演员甲 / 演员乙")},
        {QStringLiteral("Year"), 2000 + i % 24},
        {QStringLiteral("Score"), QStringLiteral("8.%1").arg(i % 10)},
        {QStringLiteral("Tag"), QStringLiteral("更新至%1集").arg(i % 40)},
        {QStringLiteral("ThirdType"), QStringLiteral("2")},
        {QStringLiteral("CanSave"), QStringLiteral("1")},
        {QStringLiteral("Share"), QStringLiteral("0")},
        {QStringLiteral("Createtime"), QStringLiteral("2024-05-01 12:00:00")},
        {QStringLiteral("VideoType"),
         QJsonObject {{QStringLiteral("Id"), QStringLiteral("3")}, {QStringLiteral("Name"), QStringLiteral("电影")}}},
    };
}

// Only tiles whose i is divisible by 3 carry a picture path; the rest hold an empty string. So
// tiles 0 and 3 have pictures, and 1 and 2 do not. Every tile wraps a full title.
QJsonObject tile(int i)
{
    return QJsonObject {{QStringLiteral("Id"), QString::number(i)},
                        {QStringLiteral("Picture"), i % 3 ? QString() : QStringLiteral("/upload/tile/%1.jpg").arg(i)},
                        {QStringLiteral("Video"), title(i)}};
}

// Section i holds tiles i*6 to i*6+5, so section 2 holds tiles 12 to 17, and tile ids never repeat
// across sections. Params is a plain string containing backslash-escaped JSON text, not a nested
// object.
QJsonObject section(int i)
{
    QJsonArray tiles;
    for (int k = 0; k < 6; ++k)
        tiles.append(tile(i * 6 + k));
    return QJsonObject {
        {QStringLiteral("Id"), QString::number(i)},
        {QStringLiteral("Name"), QStringLiteral("热播剧集 %1").arg(i)},
        {QStringLiteral("HasMore"), true},
        {QStringLiteral("Columns"), 3},
        {QStringLiteral("IosControl"), QStringLiteral("MoreAndMoreViewController")},
        {QStringLiteral("Params"), QStringLiteral("{\\\"Id\\\":\\\"%1\\\",\\\"Name\\\":\\\"热播剧集\\\"}").arg(i)},
        {QStringLiteral("HomeVideoList"), tiles},
    };
}

// LinkType cycles through 1, 2 and 3. Each ad embeds a full title, as tiles do.
QJsonObject ad(int i)
{
    return QJsonObject {{QStringLiteral("Id"), QString::number(i)},
                        {QStringLiteral("Title"), QStringLiteral("长河往事 %1").arg(i)},
                        {QStringLiteral("Picture"), QStringLiteral("/upload/ad/a%1.jpg").arg(i)},
                        {QStringLiteral("LinkType"), 1 + i % 3},
                        {QStringLiteral("Params"), QStringLiteral("{\\\"url\\\":\\\"/store/%1.html\\\"}").arg(i)},
                        {QStringLiteral("Video"), title(i)}};
}

QJsonObject linkItem(int i)
{
    return QJsonObject {
        {QStringLiteral("Picture"), QStringLiteral("/upload/spread/s%1.jpg").arg(i)},
        {QStringLiteral("Url"), QStringLiteral("http://127.0.0.1:8080/TundraStage/store/%1.html").arg(i)}};
}

QJsonObject category(int i)
{
    return QJsonObject {{QStringLiteral("Id"), QString::number(100 + i)},
                        {QStringLiteral("Name"), QStringLiteral("分类 %1").arg(i)},
                        {QStringLiteral("Createtime"), QStringLiteral("2025-06-10 09:00:00")},
                        {QStringLiteral("Icon"), QStringLiteral("/upload/icon/c%1.png").arg(i)},
                        {QStringLiteral("Parent"),
                         QJsonObject {{QStringLiteral("Id"), QString::number(i % 7)},
                                      {QStringLiteral("Name"), QStringLiteral("电影")}}}};
}

// A hot type is a category nested one level down under Type, so it is generated with category's
// shape.
QJsonObject hotType(int i)
{
    return QJsonObject {{QStringLiteral("Type"), category(i)}};
}

// Words are bare JSON strings rather than objects, so this returns a QJsonValue directly.
QJsonValue word(int i)
{
    return QStringLiteral("热门搜索 %1").arg(i);
}

QJsonObject channel(int i)
{
    return QJsonObject {{QStringLiteral("Id"), QString::number(i)},
                        {QStringLiteral("Name"), QStringLiteral("星河综合 %1").arg(i)},
                        {QStringLiteral("NowProgram"), QStringLiteral("晚间新闻 第%1期").arg(i)},
                        {QStringLiteral("Picture"), QStringLiteral("/upload/live/l%1.png").arg(i)}};
}

// Every episode carries three source entries, numbered k = 0, 1 and 2. Each entry has its own
// nested Resource object, so one episode is several times the size of a title.
QJsonObject episode(int i)
{
    QJsonArray urls;
    for (int k = 0; k < 3; ++k)
        urls.append(
            QJsonObject {{QStringLiteral("Url"), QStringLiteral("/outside/qiyun/v/%1_%2.html").arg(i).arg(k)},
                         {QStringLiteral("Createtime"), QStringLiteral("2025-06-10 09:00:00")},
                         {QStringLiteral("Invalid"), QStringLiteral("0")},
                         {QStringLiteral("Resource"),
                          QJsonObject {{QStringLiteral("Id"), QString::number(k)},
                                       {QStringLiteral("Name"), QStringLiteral("奇云")},
                                       {QStringLiteral("Picture"), QStringLiteral("/upload/src/%1.png").arg(k)}}}});
    return QJsonObject {{QStringLiteral("Id"), QString::number(i)},
                        {QStringLiteral("Name"), QStringLiteral("第%1集").arg(i + 1)},
                        {QStringLiteral("Introduction"), QStringLiteral("第%1集：长河两岸的故事继续。").arg(i + 1)},
                        {QStringLiteral("Tag"), QString::number(i + 1)},
                        {QStringLiteral("Urls"), urls}};
}

// Compact output has no whitespace. The size estimates below and jsonBytes are measured in this
// form.
QByteArray compact(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// A reply whose Data → data lists as many items as make about `bytes` of JSON.
QByteArray listReply(qsizetype bytes, const std::function<QJsonValue(int)> &item, int &count)
{
    // The size per item is measured from a one-element array, so it includes the brackets; the
    // count therefore runs slightly low. For example, if perItem is 500, then 100000 bytes give
    // 200 items, and the envelope adds a few dozen bytes on top. The count never drops below one
    // item.
    const qsizetype perItem = QJsonDocument(QJsonArray {item(0)}).toJson(QJsonDocument::Compact).size();
    count = int(std::max<qsizetype>(1, bytes / perItem));
    QJsonArray items;
    for (int i = 0; i < count; ++i)
        items.append(item(i));
    return compact({{QStringLiteral("IsPost"), true},
                    {QStringLiteral("Error"), QString()},
                    {QStringLiteral("Data"), QJsonObject {{QStringLiteral("data"), items}}}});
}

// A title detail with as many episodes as make about `bytes` of JSON.
QByteArray detailReply(qsizetype bytes, int &count)
{
    // Only the episodes are sized here. The title fields and Extra add a fixed part, so the reply
    // comes out somewhat larger than `bytes`.
    const qsizetype perEpisode = compact(episode(0)).size();
    count = int(std::max<qsizetype>(1, bytes / perEpisode));
    QJsonObject detail = title(7);
    QJsonArray episodes;
    for (int i = 0; i < count; ++i)
        episodes.append(episode(i));
    detail.insert(QStringLiteral("VideoDetailList"), episodes);
    return compact(
        {{QStringLiteral("IsPost"), true},
         {QStringLiteral("Extra"), QJsonArray {QStringLiteral("/outside/qiyun/"), QStringLiteral("/outside/huaxia/")}},
         {QStringLiteral("Data"), detail}});
}

// A notice whose text makes about `bytes` of JSON.
QByteArray noticeReply(qsizetype bytes, int &count)
{
    // A notice always counts as one record, whatever its size. The repetition count is based on
    // UTF-8 bytes because each Chinese character takes three bytes. In JSON the newline is written
    // as a two-character escape, which adds one byte per line.
    count = 1;
    const QString line = QStringLiteral("新剧《长河往事》全集上线，欢迎观看！\n");
    const QString content = line.repeated(int(std::max<qsizetype>(1, bytes / line.toUtf8().size())));
    return compact({{QStringLiteral("IsPost"), true},
                    {QStringLiteral("Data"),
                     QJsonObject {{QStringLiteral("Content"), content},
                                  {QStringLiteral("Url"), QStringLiteral("/store/notice.html")}}}});
}

// One reply, as the service sends it.
struct Reply
{
    // This is the size of the plain JSON before encryption, printed as the reply's size in the
    // report.
    qsizetype jsonBytes = 0;
    int items = 0; // titles, sections, episodes, ... (what the kind's records count)
    QByteArray body; // base64 of the DES cipher text
    // The cipher text is kept apart from the body so that rawDes can time decryption alone,
    // without base64.
    QByteArray cipherText;
};

// The reply is encrypted with the same key and IV the decoders use and then base64-encoded, so
// body is exactly what the deliver functions consume. items is the count that main's check
// compares each decode against.
Reply seal(const QByteArray &json, int items)
{
    Reply reply;
    reply.jsonBytes = json.size();
    reply.items = items;
    reply.cipherText = cipher().run(json, true);
    reply.body = reply.cipherText.toBase64();
    return reply;
}

// The thread's CPU time: the work is single-threaded, and on a shared machine the wall time
// mostly measures waiting for a processor.
struct CpuClock
{
    using duration = std::chrono::nanoseconds;
    using time_point = std::chrono::time_point<CpuClock, duration>;
    // CLOCK_THREAD_CPUTIME_ID counts only this thread's CPU time. The seconds and nanoseconds are
    // folded into one nanosecond count.
    static time_point now()
    {
        timespec ts {};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return time_point(duration(qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec));
    }
};

// Writing results to a volatile global forces the decryption and the parse to count as used, so
// the compiler cannot drop them.
volatile qsizetype g_sink = 0;
// What a decode delivered; released outside the time (it belongs to the screen that drops it).
std::shared_ptr<void> g_kept;
// This holds the record count from the last successful decode. main sets it to -1 before the
// check, so a decode that reports failure, and therefore never sets it, is caught.
qsizetype g_count = 0;

// This is the baseline for every ratio: DES-CBC decryption of the cipher text only, with no base64
// decoding and no parsing.
void rawDes(const Reply &reply)
{
    g_sink = cipher().run(reply.cipherText, false).size();
}

// Base64 decoding, decryption and a document parse, without building records. Reading the object's
// size makes the parse result used.
void stockQt(const Reply &reply)
{
    const QJsonDocument document = QJsonDocument::fromJson(cipher().run(QByteArray::fromBase64(reply.body), false));
    g_sink = document.object().size();
}

// The branch is chosen at compile time. Containers report size(). A value with VideoDetailList()
// counts its episodes, or zero when it tests false. Anything else counts as one record if
// Content() is set and zero otherwise, which is how the notice is counted.
template <class Records> qsizetype countOf(const Records &records)
{
    if constexpr (requires { records.size(); })
        return records.size();
    else if constexpr (requires { records->VideoDetailList(); })
        return records ? records->VideoDetailList().size() : 0;
    else
        return records.Content() ? 1 : 0;
}

// A kind of reply: how to make one, and its decode now and before.
struct Kind
{
    const char *name;
    // make builds the plain JSON and writes the record count through its int reference. decode is
    // the direct records path; document builds records through the parsed reply object.
    std::function<QByteArray(qsizetype bytes, int &items)> make;
    std::function<void(const Reply &)> decode, document;
};

// The lists' path: the body to the records a title-list completion receives; before, the reply
// object and initWithDict for each title.
Kind titleKind()
{
    // Title lists have their own deliver function and TitleList type, so they are set up here
    // rather than through recordKind. Both paths copy the titles into a shared TitleRecords. This
    // keeps the copy's cost in both timings, and g_kept lets the release happen after the clock
    // stops.
    return {"titles",
            [](qsizetype bytes, int &count) {
                return listReply(
                    bytes, [](int i) { return QJsonValue(title(i)); }, count);
            },
            [](const Reply &reply) {
                KVRNetInterface::deliverTitleBody(reply.body, [](bool ok, const TitleList &list, const OptionalText &) {
                    if (ok) {
                        g_kept = std::make_shared<TitleRecords>(list.titles);
                        g_count = qsizetype(list.titles.size());
                    }
                });
            },
            [](const Reply &reply) {
                KVRNetInterface::deliverBody(reply.body, [](bool ok, const QJsonObject &object, const OptionalText &) {
                    if (ok) {
                        auto records = std::make_shared<TitleRecords>(TitleList::fromReply(object).titles);
                        g_count = qsizetype(records->size());
                        g_kept = std::move(records);
                    }
                });
            }};
}

// Used for every kind except titles. read turns the decrypted bytes straight into R; fromReply
// builds R from an already parsed object. Both results are copied into a shared_ptr held by
// g_kept, so their destruction falls outside the timed call.
template <class R>
Kind recordKind(const char *name, std::function<QByteArray(qsizetype, int &)> make,
                std::optional<R> (*read)(QByteArrayView), R (*fromReply)(QJsonObject))
{
    return {name, std::move(make),
            [read](const Reply &reply) {
                KVRNetInterface::deliverRecordBody<R>(reply.body, read, [](bool ok, const R &r, const OptionalText &) {
                    if (ok) {
                        g_count = countOf(r.records);
                        // r arrives by const reference, so it is copied in order to outlive the
                        // callback.
                        g_kept = std::make_shared<R>(r);
                    }
                });
            },
            [fromReply](const Reply &reply) {
                KVRNetInterface::deliverBody(reply.body,
                                             [fromReply](bool ok, const QJsonObject &object, const OptionalText &) {
                                                 if (ok) {
                                                     auto records = std::make_shared<R>(fromReply(object));
                                                     g_count = countOf(records->records);
                                                     g_kept = std::move(records);
                                                 }
                                             });
            }};
}

// Adapts a plain item generator to Kind::make by routing it through listReply.
std::function<QByteArray(qsizetype, int &)> listOf(QJsonValue (*item)(int))
{
    return [item](qsizetype bytes, int &count) { return listReply(bytes, item, count); };
}

// This order is the report's order. The same name fills both the read and fromReply slots, each
// overload selected by recordKind's function-pointer parameter types. Hot types reuse
// CategoriesReply.
std::vector<Kind> kinds()
{
    using namespace ReplyRecords;
    return {
        titleKind(),
        recordKind<HomeSectionsReply>("sections", listOf([](int i) { return QJsonValue(section(i)); }), homeSections,
                                      homeSections),
        recordKind<HomeAdsReply>("ads", listOf([](int i) { return QJsonValue(ad(i)); }), homeAds, homeAds),
        recordKind<LinkItemsReply>("spread", listOf([](int i) { return QJsonValue(linkItem(i)); }), linkItems,
                                   linkItems),
        recordKind<CategoriesReply>("categories", listOf([](int i) { return QJsonValue(category(i)); }), categories,
                                    categories),
        recordKind<CategoriesReply>("hottypes", listOf([](int i) { return QJsonValue(hotType(i)); }), hotTypes,
                                    hotTypes),
        recordKind<WordsReply>("words", listOf(word), words, words),
        recordKind<LiveChannelsReply>("channels", listOf([](int i) { return QJsonValue(channel(i)); }), liveChannels,
                                      liveChannels),
        recordKind<NoticeReply>("notice", noticeReply, notice, notice),
        recordKind<TitleDetailReply>("detail", detailReply, titleDetail, titleDetail),
    };
}

// Averages the CPU time of `inner` calls, timing only the call itself. The delivered records are
// freed after the clock stops. For example, a 0.1 MB sample is the mean of 20 calls.
double secondsOf(const std::function<void(const Reply &)> &work, const Reply &reply, int inner)
{
    double total = 0;
    for (int i = 0; i < inner; ++i) {
        const auto begin = CpuClock::now();
        work(reply);
        total += std::chrono::duration<double>(CpuClock::now() - begin).count();
        g_kept.reset();
    }
    return total / inner;
}

struct Spread
{
    double min, median, max;
};

// Takes a copy and sorts it. The values must not be empty. With an even count the median is the
// upper middle: for 20 values it is index 10, the eleventh smallest.
Spread spread(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return {values.front(), values[values.size() / 2], values.back()};
}

// Counts minor plus major faults of the calling thread only; RUSAGE_THREAD is Linux-specific.
long faultsSoFar()
{
    rusage usage {};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

double msSince(CpuClock::time_point begin)
{
    return std::chrono::duration<double, std::milli>(CpuClock::now() - begin).count();
}

// A title list's decode step by step: decryption, reading the records, releasing; and, for
// comparison, the document parse and the record fill from it.
void printStages(const char *name, const Reply &reply, int reps)
{
    // The faults indices are 0 decrypt, 4 read, 1 parse, 2 fill and 3 release, which matches the
    // order the second printf reads them in.
    std::vector<double> decrypt, read, parse, fill, release;
    long faults[5] = {};
    TitleRecords records;
    for (int rep = 0; rep < reps; ++rep) {
        long before = faultsSoFar();
        auto begin = CpuClock::now();
        const QByteArray plain = TextUtilities::decryptBytes(reply.body);
        decrypt.push_back(msSince(begin));
        faults[0] += faultsSoFar() - before;
        before = faultsSoFar();
        begin = CpuClock::now();
        records = TitleList::fromJson(plain)->titles;
        read.push_back(msSince(begin));
        faults[4] += faultsSoFar() - before;
        // Emptied so the fill starts from an empty list, and so the read's records are not held
        // through the document parse.
        records.clear();
        before = faultsSoFar();
        begin = CpuClock::now();
        QJsonObject object = QJsonDocument::fromJson(plain).object();
        parse.push_back(msSince(begin));
        faults[1] += faultsSoFar() - before;
        before = faultsSoFar();
        begin = CpuClock::now();
        const QJsonArray list = ReplyValue::listAt(ReplyValue::objectAt(object, "Data"), "data");
        for (const QJsonValue &item : list)
            records.push_back(KVRVideoInfoModel::initWithDict(item.toObject()));
        fill.push_back(msSince(begin));
        faults[2] += faultsSoFar() - before;
        before = faultsSoFar();
        begin = CpuClock::now();
        records.clear();
        // The release step times destroying both the filled records and the parsed object.
        object = QJsonObject();
        release.push_back(msSince(begin));
        faults[3] += faultsSoFar() - before;
    }
    std::printf("%s: decrypt %.2f ms, read into records %.2f ms (document parse %.2f ms + record fill %.2f ms), "
                "release %.2f ms (medians)\n",
                name, spread(decrypt).median, spread(read).median, spread(parse).median, spread(fill).median,
                spread(release).median);
    std::printf("  page faults per run: decrypt %ld, read %ld, parse %ld, records %ld, release %ld\n", faults[0] / reps,
                faults[4] / reps, faults[1] / reps, faults[2] / reps, faults[3] / reps);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int reps = 20;
    bool stages = false;
    const char *only = nullptr;
    const char *onlyKind = nullptr;
    // An unknown argument, or a flag missing its value, prints usage and exits with 2. A
    // non-numeric or zero --reps gives atoi 0, which is raised to 1.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--reps") == 0 && i + 1 < argc)
            reps = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--size") == 0 && i + 1 < argc)
            only = argv[++i];
        else if (std::strcmp(argv[i], "--kind") == 0 && i + 1 < argc)
            onlyKind = argv[++i];
        else if (std::strcmp(argv[i], "--stages") == 0)
            stages = true;
        else {
            std::fprintf(stderr, "usage: bench_service [--reps N] [--stages] [--size 0.1|1|10] [--kind NAME]\n");
            return 2;
        }
    }

    struct SizeName
    {
        const char *name;
        const char *label;
        qsizetype bytes;
        int inner; // timings averaged per sample, so that a sample lasts a few ms at least
    };
    // The inner counts are 20, 3 and 1, so the small replies are repeated within each sample to
    // make it long enough to measure.
    const SizeName sizeNames[]
        = {{"0.1", "0.1 MB", 100 * 1000, 20}, {"1", "1 MB", 1000 * 1000, 3}, {"10", "10 MB", 10 * 1000 * 1000, 1}};
    struct Size
    {
        const Kind *kind;
        const char *name;
        Reply reply;
        int inner;
        std::vector<double> seconds[4]; // raw DES, stock Qt, document, decode
        long faults[4] = {};
    };
    const std::vector<Kind> all = kinds();
    std::vector<Size> sizes;
    for (const Kind &kind : all) {
        if (onlyKind && std::strcmp(onlyKind, kind.name) != 0)
            continue;
        for (const SizeName &size : sizeNames) {
            if (only && std::strcmp(only, size.name) != 0)
                continue;
            int items = 0;
            const QByteArray json = kind.make(size.bytes, items);
            // Each reply is generated and sealed once, before any timing, and is shared by all
            // four measurements.
            sizes.push_back({&kind, size.label, seal(json, items), size.inner, {}, {}});
        }
    }
    // This is empty only when --size or --kind matched nothing. The valid names are printed, and
    // the program exits with 2.
    if (sizes.empty()) {
        std::fprintf(stderr, "sizes: 0.1, 1 or 10; kinds:");
        for (const Kind &kind : all)
            std::fprintf(stderr, " %s", kind.name);
        std::fprintf(stderr, "\n");
        return 2;
    }

    if (stages) {
        for (const Size &size : sizes)
            if (std::strcmp(size.kind->name, "titles") == 0)
                printStages(size.name, size.reply, std::max(reps / size.inner, 3) * size.inner / 3);
        return 0;
    }

    for (Size &size : sizes) {
        // A warm-up, and a check that both decodes deliver every record.
        for (const auto &work : {size.kind->decode, size.kind->document}) {
            g_count = -1;
            work(size.reply);
            g_kept.reset();
            // Any decode that fails, or delivers a count other than the number generated, stops
            // the program with exit code 1 before any timing.
            if (g_count != size.reply.items) {
                std::fprintf(stderr, "the %s %s reply did not decode (%lld of %d)\n", size.kind->name, size.name,
                             static_cast<long long>(g_count), size.reply.items);
                return 1;
            }
        }
        rawDes(size.reply);
        stockQt(size.reply);
    }
    for (int rep = 0; rep < reps; ++rep) {
        for (Size &size : sizes) {
            const std::function<void(const Reply &)> work[4]
                = {rawDes, stockQt, size.kind->document, size.kind->decode};
            double seconds[4];
            for (int k = 0; k < 4; ++k) {
                // In repetition 0 the order is raw DES, stock Qt, document, decode. Repetition 1
                // starts at stock Qt and ends with raw DES, and so on. Results are stored by
                // `which`, so each index always belongs to the same measurement.
                const int which = (k + rep) % 4;
                const long before = faultsSoFar();
                seconds[which] = secondsOf(work[which], size.reply, size.inner);
                size.faults[which] += faultsSoFar() - before;
            }
            for (int k = 0; k < 4; ++k)
                size.seconds[k].push_back(seconds[k]);
        }
    }

    std::printf("%d repetitions, each timing the four in turn (order rotating); min / median / max\n", reps);
    const char *kindShown = nullptr;
    for (const Size &size : sizes) {
        // Comparing the name pointers works because the entries of one kind sit next to each other
        // in sizes and share that kind's name pointer.
        if (kindShown != size.kind->name) {
            kindShown = size.kind->name;
            std::printf("== %s\n", kindShown);
        }
        std::vector<double> toRaw, toQt, documentToRaw, qtToRaw;
        // Ratios are taken within each repetition, so a slow stretch of the machine affects
        // numerator and denominator together.
        for (int i = 0; i < reps; ++i) {
            const double raw = size.seconds[0][i];
            toRaw.push_back(size.seconds[3][i] / raw);
            toQt.push_back(size.seconds[3][i] / size.seconds[1][i]);
            documentToRaw.push_back(size.seconds[2][i] / raw);
            qtToRaw.push_back(size.seconds[1][i] / raw);
        }
        const Spread r = spread(size.seconds[0]), q = spread(size.seconds[1]), d = spread(size.seconds[2]),
                     o = spread(size.seconds[3]);
        const Spread a = spread(toRaw), b = spread(toQt), c = spread(documentToRaw), e = spread(qtToRaw);
        std::printf("%s (%lld bytes of JSON, %d items):\n", size.name, static_cast<long long>(size.reply.jsonBytes),
                    size.reply.items);
        std::printf("  time ms   raw DES %.2f / %.2f / %.2f   stock Qt %.2f / %.2f / %.2f   document %.2f / %.2f / %.2f"
                    "   decode %.2f / %.2f / %.2f\n",
                    r.min * 1e3, r.median * 1e3, r.max * 1e3, q.min * 1e3, q.median * 1e3, q.max * 1e3, d.min * 1e3,
                    d.median * 1e3, d.max * 1e3, o.min * 1e3, o.median * 1e3, o.max * 1e3);
        std::printf("  decode / raw DES   %.2f / %.2f / %.2f  (aim: at most 1.50)\n", a.min, a.median, a.max);
        std::printf("  document / raw DES %.2f / %.2f / %.2f  (records through the reply object)\n", c.min, c.median,
                    c.max);
        std::printf("  decode / stock Qt  %.2f / %.2f / %.2f\n", b.min, b.median, b.max);
        std::printf("  stock Qt / raw DES %.2f / %.2f / %.2f\n", e.min, e.median, e.max);
        // Faults are divided over every timed call, reps times inner. The warm-up calls are not
        // included.
        const double runs = double(reps) * size.inner;
        std::printf("  page faults per run: raw DES %.0f, stock Qt %.0f, document %.0f, decode %.0f\n",
                    double(size.faults[0]) / runs, double(size.faults[1]) / runs, double(size.faults[2]) / runs,
                    double(size.faults[3]) / runs);
    }
    return 0;
}
