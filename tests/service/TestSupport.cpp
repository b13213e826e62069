#include "tests/service/TestSupport.h"

#include "service/DesKeyDefaults.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/provider.h>

#include <memory>

namespace testsupport {

QByteArray encryptReply(const QByteArray &plain)
{
    static OSSL_LIB_CTX *context = [] {
        OSSL_LIB_CTX *ctx = OSSL_LIB_CTX_new();
        OSSL_PROVIDER_load(ctx, "legacy");
        OSSL_PROVIDER_load(ctx, "default");
        return ctx;
    }();
    static EVP_CIPHER *cipher = EVP_CIPHER_fetch(context, "DES-CBC", nullptr);
    const QByteArray key = QByteArray::fromBase64(corvanta::kDefaultDesKey);
    const QByteArray iv = QByteArray::fromBase64(corvanta::kDefaultDesIv);
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    EVP_EncryptInit_ex2(ctx.get(), cipher, reinterpret_cast<const unsigned char *>(key.constData()),
                        reinterpret_cast<const unsigned char *>(iv.constData()), nullptr);
    QByteArray out(plain.size() + 16, '\0');
    int produced = 0, last = 0;
    EVP_EncryptUpdate(ctx.get(), reinterpret_cast<unsigned char *>(out.data()), &produced,
                      reinterpret_cast<const unsigned char *>(plain.constData()), static_cast<int>(plain.size()));
    EVP_EncryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char *>(out.data()) + produced, &last);
    out.truncate(produced + last);
    return out.toBase64();
}

bool waitUntil(const std::function<bool()> &condition, std::chrono::milliseconds limit)
{
    QDeadlineTimer deadline(limit);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    }
    return true;
}

} // namespace testsupport

namespace {

// Every test runs in a fresh container folder, with the client's settings at their defaults.
class FreshContainer : public ::testing::EmptyTestEventListener
{
public:
    void OnTestStart(const ::testing::TestInfo &) override
    {
        for (const char *name : {"CORVANTA_SERVICE", "CORVANTA_DES_KEY", "CORVANTA_DES_IV", "CORVANTA_CLOUD_PREFIX",
                                 "CORVANTA_RESOLVER", "CORVANTA_RESOLVER_REF"})
            qunsetenv(name);
        m_dir = std::make_unique<QTemporaryDir>();
        qputenv("CORVANTA_HOME", m_dir->path().toUtf8());
    }
    void OnTestEnd(const ::testing::TestInfo &) override { m_dir.reset(); }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshContainer);
    return RUN_ALL_TESTS();
}
