#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace corvanta::server {

// Standard base64 (RFC 4648 alphabet, "=" padding).
std::string base64Encode(std::string_view bytes);
// Empty result for text that is not base64; white space is not skipped.
std::optional<std::string> base64Decode(std::string_view text);

// Lower-case hexadecimal MD5 of the bytes.
std::string md5Hex(std::string_view bytes);

// DES-CBC with PKCS7 padding, the reply cipher. The key and IV are base64 texts of 8 bytes each:
// CORVANTA_DES_KEY / CORVANTA_DES_IV when set, else the shared defaults. Their values are never
// printed; a malformed setting only names the variable.
class ReplyCipher
{
public:
    // Reads the settings; check error() before use.
    ReplyCipher();
    ReplyCipher(std::string_view keyBase64, std::string_view ivBase64);

    // Empty when the key and IV are usable, else which setting is wrong.
    const std::string &error() const { return error_; }

    // Encrypts and returns the ciphertext as base64 text.
    std::string encrypt(std::string_view plain) const;
    // Decodes base64 text and decrypts it; nothing when either step fails.
    std::optional<std::string> decrypt(std::string_view base64Text) const;

private:
    std::string key_;
    std::string iv_;
    std::string error_;
};

} // namespace corvanta::server
