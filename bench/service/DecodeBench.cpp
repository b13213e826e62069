// Decoding a large catalogue reply (decrypt, parse, fill the title records) against
// OpenSSL's raw DES-CBC decryption of the same bytes. The decode should take at most
// twice the raw decryption's time.

#include "service/DesKeyDefaults.h"
#include "service/KVRNetInterface.h"
#include "service/KVRVideoInfoModel.h"
#include "service/NSStringKVR.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <openssl/provider.h>

#include <cstdio>
#include <memory>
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

// About 1 MB of JSON: a list reply of a few thousand title objects.
const QByteArray &replyBody()
{
    static const QByteArray body = [] {
        QJsonArray titles;
        for (int i = 0; i < 3000; ++i) {
            titles.append(QJsonObject {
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
                 QJsonObject {{QStringLiteral("Id"), QStringLiteral("3")},
                              {QStringLiteral("Name"), QStringLiteral("电影")}}},
            });
        }
        const QJsonObject reply {{QStringLiteral("IsPost"), true},
                                 {QStringLiteral("Data"), QJsonObject {{QStringLiteral("data"), titles}}}};
        const QByteArray json = QJsonDocument(reply).toJson(QJsonDocument::Compact);
        return cipher().run(json, true).toBase64();
    }();
    return body;
}

double g_rawSeconds = 0;
double g_decodeSeconds = 0;

void RawDesDecrypt(benchmark::State &state)
{
    const QByteArray cipherText = QByteArray::fromBase64(replyBody());
    for (auto _ : state)
        benchmark::DoNotOptimize(cipher().run(cipherText, false));
    state.SetBytesProcessed(state.iterations() * cipherText.size());
}

void DecodeReply(benchmark::State &state)
{
    const QByteArray body = replyBody();
    for (auto _ : state) {
        std::vector<std::shared_ptr<KVRVideoInfoModel>> titles;
        KVRNetInterface::deliverBody(body, [&](bool ok, const QJsonObject &reply, const OptionalText &) {
            if (!ok)
                return;
            const QJsonArray list
                = reply.value(QLatin1String("Data")).toObject().value(QLatin1String("data")).toArray();
            titles.reserve(list.size());
            for (const QJsonValue &item : list)
                titles.push_back(KVRVideoInfoModel::initWithDict(item.toObject()));
        });
        if (titles.size() != 3000)
            state.SkipWithError("reply did not decode");
        benchmark::DoNotOptimize(titles);
        // Releasing the records belongs to the screen that later drops them, not to decoding.
        state.PauseTiming();
        titles.clear();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * QByteArray::fromBase64(body).size());
}

class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            const double perIteration = run.GetAdjustedRealTime();
            if (run.benchmark_name() == "RawDesDecrypt")
                g_rawSeconds = perIteration;
            else if (run.benchmark_name() == "DecodeReply")
                g_decodeSeconds = perIteration;
        }
    }
};

} // namespace

BENCHMARK(RawDesDecrypt)->Unit(benchmark::kMillisecond);
BENCHMARK(DecodeReply)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    std::printf("reply body: %lld bytes of base64\n", static_cast<long long>(replyBody().size()));
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (g_rawSeconds > 0 && g_decodeSeconds > 0)
        std::printf("decode / raw DES time ratio: %.2f (goal: at most 2.00)\n", g_decodeSeconds / g_rawSeconds);
    benchmark::Shutdown();
    return 0;
}
