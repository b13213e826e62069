#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>
#include <functional>

namespace testsupport {

// DES-CBC/PKCS7 under the default reply key and IV, then base64: a reply body as the
// service sends it.
QByteArray encryptReply(const QByteArray &plain);

// Runs the event loop until the condition holds or the limit passes; true when it held.
bool waitUntil(const std::function<bool()> &condition, std::chrono::milliseconds limit = std::chrono::seconds(15));

} // namespace testsupport
