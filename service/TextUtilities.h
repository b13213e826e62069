#pragma once

#include "service/ReplyValue.h"

#include <QByteArray>
#include <QString>

// Text utilities shared by the service client and its callers. Stateless; safe on any
// thread.
class TextUtilities
{
public:
    // The device's vendor identifier as upper-case UUID text (8-4-4-4-12).
    static OptionalText DeviceIdentifier();

    // MD5 of the text's UTF-8 bytes (up to the first zero byte) as 32 lower-case
    // hexadecimal digits.
    static QString md5(const QString &text);

    // Reply body → JSON text: base64-decode, then DES-CBC with PKCS7 padding under the
    // configured key and IV. A failed decryption (not base64, not whole blocks, bad
    // padding, no input) gives empty text; bytes that are not UTF-8 give absent.
    static OptionalText decrypt(const QString &body);
    // The same on the body's bytes, without a detour through text.
    static OptionalText decryptData(const QByteArray &body);
    // The decrypted bytes before the UTF-8 check (empty for a failed decryption). The
    // client parses these directly: its JSON parser rejects bytes that are not UTF-8.
    static QByteArray decryptBytes(const QByteArray &body);

    // Maps a stored play address to one the player can open; absent for an address
    // shorter than 5 characters (a null QString counts as length 0).
    static OptionalText judgeNSStringUrl(const QString &address);
};
