#pragma once

// A small client of the catalogue service for the tests: builds signed form requests, posts them
// over real HTTP and decrypts the replies with OpenSSL on its own (not through the server's code).

#include "server/CatalogueServer.h"
#include "service/DesKeyDefaults.h"

#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/provider.h>

#include <QByteArray>
#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace corvanta::server::test {

using Fields = std::map<std::string, std::string>;

// A raw connection that sends what it is told and keeps the socket open.
inline int openConnection(int port, const std::string &bytes)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    if (!bytes.empty())
        ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    return fd;
}

inline std::string md5(const std::string &text)
{
    return QCryptographicHash::hash(QByteArray::fromStdString(text), QCryptographicHash::Md5).toHex().toStdString();
}

// The common fields and the signature, as the application builds them.
inline Fields signedRequest(const std::string &method, Fields fields, const std::string &uid = "u-test")
{
    fields["Method"] = method;
    fields["Platform"] = "ios";
    fields["Version"] = "13";
    fields["Package"] = "com.velto.zorplex-ios";
    fields["System"] = "1";
    const std::string user = method == "getUid" ? "Device" : "Uid";
    if (!fields.contains(user))
        fields[user] = method == "getUid" ? "3F2504E0-4F89-11D3-9A0C-0305E82C3301" : uid;
    fields["Sign"] = md5(method + fields[user] + fields["System"]);
    return fields;
}

inline std::string formBody(const Fields &fields)
{
    auto encode = [](const std::string &text) {
        std::string out;
        static const char *hex = "0123456789ABCDEF";
        for (unsigned char c : text) {
            if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '/' || c == '?') {
                out += static_cast<char>(c);
            } else {
                out += '%';
                out += hex[c >> 4];
                out += hex[c & 15];
            }
        }
        return out;
    };
    std::string body;
    for (const auto &[name, value] : fields) // std::map: ascending by name
        body += (body.empty() ? "" : "&") + encode(name) + "=" + encode(value);
    return body;
}

inline std::optional<std::string> desDecrypt(const std::string &base64Body, const char *keyBase64 = kDefaultDesKey,
                                             const char *ivBase64 = kDefaultDesIv)
{
    static OSSL_LIB_CTX *context = [] {
        OSSL_LIB_CTX *c = OSSL_LIB_CTX_new();
        OSSL_PROVIDER_load(c, "legacy");
        OSSL_PROVIDER_load(c, "default");
        return c;
    }();
    const auto decoded = QByteArray::fromBase64Encoding(QByteArray::fromStdString(base64Body),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    const QByteArray bytes = decoded.decoded;
    const QByteArray key = QByteArray::fromBase64(keyBase64);
    const QByteArray iv = QByteArray::fromBase64(ivBase64);
    EVP_CIPHER *cipher = EVP_CIPHER_fetch(context, "DES-CBC", nullptr);
    EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
    std::string out(bytes.size() + 16, '\0');
    int n = 0;
    int last = 0;
    auto *o = reinterpret_cast<unsigned char *>(out.data());
    const bool ok = EVP_DecryptInit_ex2(ctx, cipher, reinterpret_cast<const unsigned char *>(key.constData()),
                                        reinterpret_cast<const unsigned char *>(iv.constData()), nullptr)
            == 1
        && EVP_DecryptUpdate(ctx, o, &n, reinterpret_cast<const unsigned char *>(bytes.constData()),
                             static_cast<int>(bytes.size()))
            == 1
        && EVP_DecryptFinal_ex(ctx, o + n, &last) == 1;
    EVP_CIPHER_CTX_free(ctx);
    EVP_CIPHER_free(cipher);
    if (!ok)
        return std::nullopt;
    out.resize(static_cast<size_t>(n + last));
    return out;
}

struct Answer
{
    int status = 0;
    std::string contentType;
    std::string body;
    QJsonObject envelope; // the decrypted reply, empty when it did not decode

    bool isPost() const { return envelope.value("IsPost").toBool(); }
    QJsonObject data() const { return envelope.value("Data").toObject(); }
    QJsonArray list() const { return data().value("data").toArray(); }
    std::string error() const { return envelope.value("Error").toString().toStdString(); }
};

class ServiceClient
{
public:
    explicit ServiceClient(int port)
        : http_("127.0.0.1", port)
    {
        http_.set_read_timeout(30);
    }

    Answer post(const std::string &endpoint, const Fields &fields)
    {
        Answer answer;
        auto result = http_.Post(("/TundraStage/API/" + endpoint).c_str(), formBody(fields),
                                 "application/x-www-form-urlencoded; charset=utf-8");
        if (!result)
            return answer;
        answer.status = result->status;
        answer.contentType = result->get_header_value("Content-Type");
        answer.body = result->body;
        if (const auto plain = desDecrypt(result->body))
            answer.envelope = QJsonDocument::fromJson(QByteArray::fromStdString(*plain)).object();
        return answer;
    }

    Answer call(const std::string &endpoint, const std::string &method, const Fields &fields = {},
                const std::string &uid = "u-test")
    {
        return post(endpoint, signedRequest(method, fields, uid));
    }

    httplib::Result get(const std::string &path, const httplib::Headers &headers = {})
    {
        return http_.Get(path.c_str(), headers);
    }

private:
    httplib::Client http_;
};

// A service on a free loopback port with a clock that the test moves.
class ServiceTest : public ::testing::Test
{
protected:
    void SetUp() override { startService({}); }

    void startService(CatalogueServer::Options options)
    {
        options.clock
            = [this] { return std::chrono::system_clock::time_point(std::chrono::seconds(nowSeconds.load())); };
        server = std::make_unique<CatalogueServer>(std::move(options));
        ASSERT_GT(server->start(), 0) << server->lastError();
        client = std::make_unique<ServiceClient>(server->port());
    }

    // Service paths complete relative addresses as the application does.
    std::string pathOf(const QString &address) const
    {
        const QString base = QString::fromStdString(server->baseUrl());
        if (address.startsWith(base))
            return address.mid(base.size()).toStdString();
        return "/TundraStage" + address.toStdString();
    }

    std::atomic<long long> nowSeconds {1'760'000'000};
    std::unique_ptr<CatalogueServer> server;
    std::unique_ptr<ServiceClient> client;
};

} // namespace corvanta::server::test
