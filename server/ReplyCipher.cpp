#include "server/ReplyCipher.h"

#include "service/DesKeyDefaults.h"

#include <openssl/evp.h>
#include <openssl/provider.h>

#include <array>
#include <cstdlib>
#include <memory>

namespace corvanta::server {
namespace {

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// DES lives in OpenSSL 3's legacy provider. A private library context keeps it away from the
// process-wide default context that other code may use.
const EVP_CIPHER *desCbc()
{
    static const EVP_CIPHER *cipher = [] {
        OSSL_LIB_CTX *context = OSSL_LIB_CTX_new();
        OSSL_PROVIDER_load(context, "legacy");
        OSSL_PROVIDER_load(context, "default");
        return EVP_CIPHER_fetch(context, "DES-CBC", nullptr);
    }();
    return cipher;
}

struct CipherContextFree
{
    void operator()(EVP_CIPHER_CTX *context) const { EVP_CIPHER_CTX_free(context); }
};

std::optional<std::string> runCipher(std::string_view input, const std::string &key, const std::string &iv,
                                     bool encrypting)
{
    const EVP_CIPHER *cipher = desCbc();
    if (!cipher)
        return std::nullopt;
    std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree> context(EVP_CIPHER_CTX_new());
    if (!context
        || EVP_CipherInit_ex2(context.get(), cipher, reinterpret_cast<const unsigned char *>(key.data()),
                              reinterpret_cast<const unsigned char *>(iv.data()), encrypting ? 1 : 0, nullptr)
            != 1)
        return std::nullopt;
    std::string output(input.size() + 16, '\0');
    int written = 0;
    int finalWritten = 0;
    auto *out = reinterpret_cast<unsigned char *>(output.data());
    if (EVP_CipherUpdate(context.get(), out, &written, reinterpret_cast<const unsigned char *>(input.data()),
                         static_cast<int>(input.size()))
            != 1
        || EVP_CipherFinal_ex(context.get(), out + written, &finalWritten) != 1)
        return std::nullopt;
    output.resize(static_cast<size_t>(written + finalWritten));
    return output;
}

std::string eightBytes(std::string_view base64Text, const char *name, std::string &error)
{
    auto bytes = base64Decode(base64Text);
    if (!bytes || bytes->size() != 8) {
        error = std::string(name) + " must be base64 text of 8 bytes";
        return {};
    }
    return *bytes;
}

std::string_view settingOr(const char *name, const char *fallback)
{
    const char *value = std::getenv(name);
    return value && *value ? value : fallback;
}

} // namespace

std::string base64Encode(std::string_view bytes)
{
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        const unsigned v = static_cast<unsigned char>(bytes[i]) << 16 | static_cast<unsigned char>(bytes[i + 1]) << 8
            | static_cast<unsigned char>(bytes[i + 2]);
        out += kAlphabet[v >> 18 & 63];
        out += kAlphabet[v >> 12 & 63];
        out += kAlphabet[v >> 6 & 63];
        out += kAlphabet[v & 63];
    }
    if (const size_t rest = bytes.size() - i; rest > 0) {
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        if (rest == 2)
            v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        out += kAlphabet[v >> 18 & 63];
        out += kAlphabet[v >> 12 & 63];
        out += rest == 2 ? kAlphabet[v >> 6 & 63] : '=';
        out += '=';
    }
    return out;
}

std::optional<std::string> base64Decode(std::string_view text)
{
    if (text.size() % 4 != 0)
        return std::nullopt;
    std::string out;
    out.reserve(text.size() / 4 * 3);
    for (size_t i = 0; i < text.size(); i += 4) {
        unsigned v = 0;
        int padding = 0;
        for (size_t j = 0; j < 4; ++j) {
            const char c = text[i + j];
            unsigned digit = 0;
            if (c == '=') {
                // Padding only at the very end, and at most two characters of it.
                if (i + 4 != text.size() || j < 2)
                    return std::nullopt;
                ++padding;
            } else {
                if (padding > 0)
                    return std::nullopt;
                const size_t pos = kAlphabet.find(c);
                if (pos == std::string_view::npos)
                    return std::nullopt;
                digit = static_cast<unsigned>(pos);
            }
            v = v << 6 | digit;
        }
        out += static_cast<char>(v >> 16 & 255);
        if (padding < 2)
            out += static_cast<char>(v >> 8 & 255);
        if (padding < 1)
            out += static_cast<char>(v & 255);
    }
    return out;
}

std::string md5Hex(std::string_view bytes)
{
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest {};
    unsigned int length = 0;
    EVP_MD *md5 = EVP_MD_fetch(nullptr, "MD5", nullptr);
    EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, md5, nullptr);
    EVP_MD_free(md5);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < length; ++i) {
        out += kHex[digest[i] >> 4];
        out += kHex[digest[i] & 15];
    }
    return out;
}

ReplyCipher::ReplyCipher()
    : ReplyCipher(settingOr("CORVANTA_DES_KEY", kDefaultDesKey), settingOr("CORVANTA_DES_IV", kDefaultDesIv))
{}

ReplyCipher::ReplyCipher(std::string_view keyBase64, std::string_view ivBase64)
{
    key_ = eightBytes(keyBase64, "CORVANTA_DES_KEY", error_);
    if (error_.empty())
        iv_ = eightBytes(ivBase64, "CORVANTA_DES_IV", error_);
    if (error_.empty() && !desCbc())
        error_ = "DES-CBC is not available from OpenSSL";
}

std::string ReplyCipher::encrypt(std::string_view plain) const
{
    return base64Encode(runCipher(plain, key_, iv_, true).value_or(std::string()));
}

std::optional<std::string> ReplyCipher::decrypt(std::string_view base64Text) const
{
    const auto bytes = base64Decode(base64Text);
    if (!bytes)
        return std::nullopt;
    return runCipher(*bytes, key_, iv_, false);
}

} // namespace corvanta::server
