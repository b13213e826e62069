#pragma once

#include <QString>

namespace components {

// What the user reads when an HTTP exchange fails, in Chinese as the phone's own network
// layer words it: refused, timed out, host not found, no network, and HTTP statuses outside
// 200 to 299. `error` is one of the network layer's codes (transport_error, the values of
// QNetworkReply::NetworkError).
QString transportErrorText(int error);
// "请求失败：<reason> (<status>)" with the status's Chinese reason.
QString httpStatusErrorText(int status);
// A reply of a content type the request does not accept.
QString contentTypeErrorText(const QString &contentType);

} // namespace components
