#include "service/NSStringKVR.h"

#include "service/ServiceConfig.h"

#include "platform/foundation/DeviceIdentity.h"

#include <QCryptographicHash>
#include <QStringDecoder>
#include <QUrl>

#include <openssl/evp.h>
#include <openssl/provider.h>

#include <algorithm>
#include <array>
#include <limits>
#include <memory>
#include <optional>

namespace {

// DES-CBC lives in OpenSSL's legacy provider. It is fetched once from a library context
// of our own, so the process-wide default context stays as it is.
class DesCbc
{
public:
    static const DesCbc &instance()
    {
        static const DesCbc des;
        return des;
    }
    const EVP_CIPHER *cipher() const { return m_cipher; }

private:
    DesCbc()
    {
        m_context = OSSL_LIB_CTX_new();
        if (!m_context)
            return;
        OSSL_PROVIDER_load(m_context, "legacy");
        OSSL_PROVIDER_load(m_context, "default");
        m_cipher = EVP_CIPHER_fetch(m_context, "DES-CBC", nullptr);
    }
    // Kept for the life of the process.
    OSSL_LIB_CTX *m_context = nullptr;
    EVP_CIPHER *m_cipher = nullptr;
};

struct CipherContextDeleter
{
    void operator()(EVP_CIPHER_CTX *context) const { EVP_CIPHER_CTX_free(context); }
};

QByteArray decodeKeyMaterial(const QByteArray &base64)
{
    auto decoded = QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
    return decoded ? *decoded : QByteArray();
}

const std::array<qint8, 256> &base64Values()
{
    static const auto table = [] {
        std::array<qint8, 256> values {};
        values.fill(-1);
        const char *alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        for (int i = 0; i < 64; ++i)
            values[static_cast<unsigned char>(alphabet[i])] = static_cast<qint8>(i);
        return values;
    }();
    return table;
}

// Decodes `count` characters (a multiple of 4, no padding) into count / 4 * 3 bytes; false on
// a character outside the alphabet.
bool decodeQuads(const unsigned char *source, qsizetype count, unsigned char *target)
{
    const auto &table = base64Values();
    for (qsizetype i = 0; i < count; i += 4) {
        const int a = table[source[i]], b = table[source[i + 1]], c = table[source[i + 2]], d = table[source[i + 3]];
        if ((a | b | c | d) < 0)
            return false;
        const quint32 word = (quint32(a) << 18) | (quint32(b) << 12) | (quint32(c) << 6) | quint32(d);
        *target++ = static_cast<unsigned char>(word >> 16);
        *target++ = static_cast<unsigned char>(word >> 8);
        *target++ = static_cast<unsigned char>(word);
    }
    return true;
}

// Strict standard base64 ("=" padding only at the end, nothing outside the alphabet) of
// DES-CBC cipher text, decoded and decrypted a slice at a time: replies are large and
// decoded on the main thread, and a slice stays in the processor's cache between the two
// steps. The plaintext, or an empty array when the text is not base64 or does not decrypt.
QByteArray decodeAndDecrypt(const QByteArray &text)
{
    const qsizetype length = text.size();
    if (length % 4 != 0)
        return {};
    qsizetype padding = 0;
    if (length > 0 && text.at(length - 1) == '=')
        padding = (length > 1 && text.at(length - 2) == '=') ? 2 : 1;
    const qsizetype cipherBytes = length / 4 * 3 - padding;
    if (cipherBytes > (std::numeric_limits<int>::max() - 16))
        return {};

    const QByteArray key = decodeKeyMaterial(ServiceConfig::desKeyText());
    const QByteArray iv = decodeKeyMaterial(ServiceConfig::desIvText());
    const EVP_CIPHER *cipher = DesCbc::instance().cipher();
    if (!cipher || key.size() != 8 || iv.size() != 8)
        return {};
    std::unique_ptr<EVP_CIPHER_CTX, CipherContextDeleter> context(EVP_CIPHER_CTX_new());
    if (!context
        || EVP_DecryptInit_ex2(context.get(), cipher, reinterpret_cast<const unsigned char *>(key.constData()),
                               reinterpret_cast<const unsigned char *>(iv.constData()), nullptr)
            != 1)
        return {};

    QByteArray plain((cipherBytes + 8) / 8 * 8, Qt::Uninitialized);
    auto *out = reinterpret_cast<unsigned char *>(plain.data());
    int produced = 0;
    const auto *source = reinterpret_cast<const unsigned char *>(text.constData());
    const qsizetype full = padding ? length - 4 : length;
    constexpr qsizetype kSliceChars = 16384; // 12 KiB of cipher text
    unsigned char slice[kSliceChars / 4 * 3];
    for (qsizetype at = 0; at < full; at += kSliceChars) {
        const qsizetype chars = std::min(kSliceChars, full - at);
        int written = 0;
        if (!decodeQuads(source + at, chars, slice)
            || EVP_DecryptUpdate(context.get(), out + produced, &written, slice, static_cast<int>(chars / 4 * 3)) != 1)
            return {};
        produced += written;
    }
    if (padding) {
        const auto &table = base64Values();
        const unsigned char *last = source + full;
        const int a = table[last[0]], b = table[last[1]];
        const int c = padding == 1 ? table[last[2]] : 0;
        if ((a | b | c) < 0)
            return {};
        const quint32 word = (quint32(a) << 18) | (quint32(b) << 12) | (quint32(c) << 6);
        const unsigned char tail[2] = {static_cast<unsigned char>(word >> 16), static_cast<unsigned char>(word >> 8)};
        int written = 0;
        if (EVP_DecryptUpdate(context.get(), out + produced, &written, tail, padding == 1 ? 2 : 1) != 1)
            return {};
        produced += written;
    }
    int finalBytes = 0;
    if (EVP_DecryptFinal_ex(context.get(), out + produced, &finalBytes) != 1)
        return {};
    plain.truncate(produced + finalBytes);
    return plain;
}

} // namespace

OptionalText NSStringKVR::DeviceIdentifier()
{
    const QString identifier = platform::DeviceIdentity::vendorIdentifier();
    if (identifier.isEmpty())
        return std::nullopt;
    return identifier;
}

QString NSStringKVR::md5(const QString &text)
{
    QByteArray bytes = text.toUtf8();
    const qsizetype zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

OptionalText NSStringKVR::decrypt(const QString &body)
{
    return decryptData(body.toUtf8());
}

QByteArray NSStringKVR::decryptBytes(const QByteArray &body)
{
    return decodeAndDecrypt(body);
}

OptionalText NSStringKVR::decryptData(const QByteArray &body)
{
    const QByteArray plain = decryptBytes(body);
    if (plain.isEmpty())
        return QString();
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(plain);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

namespace {

// An address on the video cloud: the cloud's scheme and host exactly (either in any case),
// then a path, query or fragment, and nothing that a parser could read as another host
// (user information, a longer host name, a port).
bool isCloudAddress(const QString &address)
{
    const QString prefix = ServiceConfig::cloudPrefix();
    if (address.size() <= prefix.size() || !address.startsWith(prefix, Qt::CaseInsensitive))
        return false;
    const QChar next = address.at(prefix.size());
    if (next != QLatin1Char('/') && next != QLatin1Char('?') && next != QLatin1Char('#'))
        return false;
    const QUrl cloud(prefix);
    const QUrl url(address, QUrl::StrictMode);
    return url.isValid() && url.scheme() == cloud.scheme() && url.host() == cloud.host() && url.port() == cloud.port()
        && url.userInfo().isEmpty();
}

} // namespace

OptionalText NSStringKVR::judgeNSStringUrl(const QString &address)
{
    if (isCloudAddress(address))
        return address;
    if (address.size() < 5)
        return std::nullopt;
    if (address.startsWith(QLatin1String("http"), Qt::CaseInsensitive)) {
        // Encoded, so that "&", "#" or a line break in the address cannot add parameters.
        const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(address));
        return ServiceConfig::resolverAddress() + QStringLiteral("/hack/flv/download?url=") + encoded
            + QStringLiteral("?ref=") + ServiceConfig::resolverReferrer()
            + QStringLiteral("&format=HIGH&f=android&v=2.2.0");
    }
    return ServiceConfig::baseAddress() + QStringLiteral("/TundraStage") + address;
}
