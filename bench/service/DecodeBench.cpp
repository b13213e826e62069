// Decoding a list reply as the title lists receive it (base64, DES-CBC decryption, the reply read
// straight into title records) against two peers on the same bytes in the same run:
//   raw DES   OpenSSL's DES-CBC decryption of the cipher text alone;
//   stock Qt  QByteArray::fromBase64, the same DES, QJsonDocument::fromJson, no records.
// Replies of about 0.1, 1 and 10 MB of JSON. Each repetition times the three once per size, in
// an order that rotates from one repetition to the next; the ratios are taken repetition by
// repetition and printed as min / median / max. Aim: decode within 1.6 times raw DES.
//
//   bench_service [--reps N] [--stages] [--size 0.1|1|10]    (default 30 repetitions, every size)
//
// --stages prints, instead, the median time of each step of the decode at each size and the page
// faults each step takes, beside the document parse and record fill the lists used before.
// --size keeps one size only (for instruction counts under callgrind, which run slowly).

#include "service/DesKeyDefaults.h"
#include "service/KVRNetInterface.h"
#include "service/KVRTitleList.h"
#include "service/KVRVideoInfoModel.h"
#include "service/NSStringKVR.h"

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
    Cipher()
    {
        context = OSSL_LIB_CTX_new();
        OSSL_PROVIDER_load(context, "legacy");
        OSSL_PROVIDER_load(context, "default");
        des = EVP_CIPHER_fetch(context, "DES-CBC", nullptr);
    }
    QByteArray run(const QByteArray &in, bool encrypt) const
    {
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

const Cipher &cipher()
{
    static const Cipher c;
    return c;
}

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

// A list reply of as many title objects as make about `bytes` of JSON.
struct Reply
{
    qsizetype jsonBytes = 0;
    int titles = 0;
    QByteArray body; // base64 of the DES cipher text, as the service sends it
    QByteArray cipherText;
};

Reply makeReply(qsizetype bytes)
{
    const qsizetype perTitle = QJsonDocument(QJsonArray {title(0)}).toJson(QJsonDocument::Compact).size();
    Reply reply;
    reply.titles = int(std::max<qsizetype>(1, bytes / perTitle));
    QJsonArray titles;
    for (int i = 0; i < reply.titles; ++i)
        titles.append(title(i));
    const QJsonObject object {{QStringLiteral("IsPost"), true},
                              {QStringLiteral("Data"), QJsonObject {{QStringLiteral("data"), titles}}}};
    const QByteArray json = QJsonDocument(object).toJson(QJsonDocument::Compact);
    reply.jsonBytes = json.size();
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
    static time_point now()
    {
        timespec ts {};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return time_point(duration(qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec));
    }
};

volatile qsizetype g_sink = 0;

void rawDes(const Reply &reply)
{
    g_sink = cipher().run(reply.cipherText, false).size();
}

void stockQt(const Reply &reply)
{
    const QJsonDocument document = QJsonDocument::fromJson(cipher().run(QByteArray::fromBase64(reply.body), false));
    g_sink = document.object().size();
}

// The lists' path: the body to the records a title-list completion receives. Releasing the
// records is left out of the time (it belongs to the screen that drops them).
KVRTitleRecords g_records;
void decode(const Reply &reply)
{
    KVRNetInterface::deliverTitleBody(reply.body, [](bool ok, const KVRTitleList &list, const OptionalText &) {
        if (ok)
            g_records = list.titles;
    });
}

double secondsOf(const std::function<void(const Reply &)> &work, const Reply &reply, int inner)
{
    double total = 0;
    for (int i = 0; i < inner; ++i) {
        const auto begin = CpuClock::now();
        work(reply);
        total += std::chrono::duration<double>(CpuClock::now() - begin).count();
        g_records.clear();
    }
    return total / inner;
}

struct Spread
{
    double min, median, max;
};

Spread spread(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return {values.front(), values[values.size() / 2], values.back()};
}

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

// The decode's steps one by one: decryption, reading the records, releasing; and, for comparison,
// the document parse and the record fill from it.
void printStages(const char *name, const Reply &reply, int reps)
{
    std::vector<double> decrypt, read, parse, fill, release;
    long faults[5] = {};
    for (int rep = 0; rep < reps; ++rep) {
        long before = faultsSoFar();
        auto begin = CpuClock::now();
        const QByteArray plain = NSStringKVR::decryptBytes(reply.body);
        decrypt.push_back(msSince(begin));
        faults[0] += faultsSoFar() - before;
        before = faultsSoFar();
        begin = CpuClock::now();
        g_records = KVRTitleList::fromJson(plain)->titles;
        read.push_back(msSince(begin));
        faults[4] += faultsSoFar() - before;
        g_records.clear();
        before = faultsSoFar();
        begin = CpuClock::now();
        QJsonObject object = QJsonDocument::fromJson(plain).object();
        parse.push_back(msSince(begin));
        faults[1] += faultsSoFar() - before;
        before = faultsSoFar();
        begin = CpuClock::now();
        const QJsonArray list = ReplyValue::listAt(ReplyValue::objectAt(object, "Data"), "data");
        for (const QJsonValue &item : list)
            g_records.push_back(KVRVideoInfoModel::initWithDict(item.toObject()));
        fill.push_back(msSince(begin));
        faults[2] += faultsSoFar() - before;
        before = faultsSoFar();
        begin = CpuClock::now();
        g_records.clear();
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
    int reps = 30;
    bool stages = false;
    const char *only = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--reps") == 0 && i + 1 < argc)
            reps = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--size") == 0 && i + 1 < argc)
            only = argv[++i];
        else if (std::strcmp(argv[i], "--stages") == 0)
            stages = true;
        else {
            std::fprintf(stderr, "usage: bench_service [--reps N] [--stages] [--size 0.1|1|10]\n");
            return 2;
        }
    }

    struct Size
    {
        const char *name;
        Reply reply;
        int inner; // timings averaged per sample, so that a sample lasts a few ms at least
        std::vector<double> raw, qt, ours;
        long faults[3] = {}; // page faults taken by each of the three over all repetitions
    };
    std::vector<Size> sizes;
    const auto wanted = [&only](const char *size) { return !only || std::strcmp(only, size) == 0; };
    if (wanted("0.1"))
        sizes.push_back({"0.1 MB", makeReply(100 * 1000), 20, {}, {}, {}, {}});
    if (wanted("1"))
        sizes.push_back({"1 MB", makeReply(1000 * 1000), 3, {}, {}, {}, {}});
    if (wanted("10"))
        sizes.push_back({"10 MB", makeReply(10 * 1000 * 1000), 1, {}, {}, {}, {}});
    if (sizes.empty()) {
        std::fprintf(stderr, "sizes: 0.1, 1 or 10\n");
        return 2;
    }

    if (stages) {
        for (const Size &size : sizes)
            printStages(size.name, size.reply, std::max(reps / size.inner, 3) * size.inner / 3);
        return 0;
    }

    const std::function<void(const Reply &)> work[3] = {rawDes, stockQt, decode};
    for (Size &size : sizes) {
        // A warm-up, and a check that the decode fills every record.
        decode(size.reply);
        if (g_records.size() != size_t(size.reply.titles)) {
            std::fprintf(stderr, "the %s reply did not decode\n", size.name);
            return 1;
        }
        g_records.clear();
        rawDes(size.reply);
        stockQt(size.reply);
    }
    for (int rep = 0; rep < reps; ++rep) {
        for (Size &size : sizes) {
            double seconds[3];
            for (int k = 0; k < 3; ++k) {
                const int which = (k + rep) % 3;
                const long before = faultsSoFar();
                seconds[which] = secondsOf(work[which], size.reply, size.inner);
                size.faults[which] += faultsSoFar() - before;
            }
            size.raw.push_back(seconds[0]);
            size.qt.push_back(seconds[1]);
            size.ours.push_back(seconds[2]);
        }
    }

    std::printf("%d repetitions, each timing the three in turn (order rotating); min / median / max\n", reps);
    for (const Size &size : sizes) {
        std::vector<double> toRaw, toQt, qtToRaw;
        for (int i = 0; i < reps; ++i) {
            toRaw.push_back(size.ours[i] / size.raw[i]);
            toQt.push_back(size.ours[i] / size.qt[i]);
            qtToRaw.push_back(size.qt[i] / size.raw[i]);
        }
        const Spread r = spread(size.raw), q = spread(size.qt), o = spread(size.ours);
        const Spread a = spread(toRaw), b = spread(toQt), c = spread(qtToRaw);
        std::printf("%s (%lld bytes of JSON, %d titles):\n", size.name, static_cast<long long>(size.reply.jsonBytes),
                    size.reply.titles);
        std::printf(
            "  time ms   raw DES %.2f / %.2f / %.2f   stock Qt %.2f / %.2f / %.2f   decode %.2f / %.2f / %.2f\n",
            r.min * 1e3, r.median * 1e3, r.max * 1e3, q.min * 1e3, q.median * 1e3, q.max * 1e3, o.min * 1e3,
            o.median * 1e3, o.max * 1e3);
        std::printf("  decode / raw DES   %.2f / %.2f / %.2f  (aim: at most 1.60)\n", a.min, a.median, a.max);
        std::printf("  decode / stock Qt  %.2f / %.2f / %.2f\n", b.min, b.median, b.max);
        std::printf("  stock Qt / raw DES %.2f / %.2f / %.2f\n", c.min, c.median, c.max);
        const double runs = double(reps) * size.inner;
        std::printf("  page faults per run: raw DES %.0f, stock Qt %.0f, decode %.0f\n", double(size.faults[0]) / runs,
                    double(size.faults[1]) / runs, double(size.faults[2]) / runs);
    }
    return 0;
}
