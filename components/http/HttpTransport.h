#pragma once

// What the HTTP client asks of the network layer, which lives in a module of its own
// (corvanta-network.so, on Qt Network) so that the application starts without Qt Network and
// the libraries it brings. Only QtCore types cross; everything here is inline, so that the
// module and the application each have their own copy and share nothing but the layout.

#include <QByteArray>
#include <QList>
#include <QUrl>

#include <functional>
#include <utility>

class QObject;

namespace components {

// The network layer's error codes: the values of QNetworkReply::NetworkError, which the module
// passes on as they are (it checks at compile time that these match).
namespace transport_error {
inline constexpr int NoError = 0;
inline constexpr int ConnectionRefused = 1;
inline constexpr int RemoteHostClosed = 2;
inline constexpr int HostNotFound = 3;
inline constexpr int Timeout = 4;
inline constexpr int OperationCanceled = 5;
inline constexpr int SslHandshakeFailed = 6;
inline constexpr int TemporaryNetworkFailure = 7;
inline constexpr int NetworkSessionFailed = 8;
inline constexpr int BackgroundRequestNotAllowed = 9;
inline constexpr int UnknownNetwork = 99;
inline constexpr int ProxyConnectionRefused = 101;
inline constexpr int ProxyConnectionClosed = 102;
inline constexpr int ProxyNotFound = 103;
inline constexpr int ProxyTimeout = 104;
inline constexpr int ProtocolUnknown = 301;
} // namespace transport_error

struct HttpExchangeRequest
{
    QByteArray method; // "GET" or "POST"
    QUrl url;
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;
    // The longest the exchange may stay silent before it ends as cancelled; none when zero.
    int silenceTimeoutMs = 0;
};

struct HttpExchangeResult
{
    int status = 0; // 0 when no reply came
    QByteArray contentTypeHeader;
    QByteArray body; // the whole reply, also for a failure
    int error = transport_error::NoError;
};

// One exchange under way. Deleting it ends the exchange without its completion.
class HttpExchange
{
public:
    virtual ~HttpExchange() = default;
    // Ends the exchange as cancelled; its completion runs, possibly from inside this call.
    virtual void abort() = 0;
};

using HttpExchangeCompletion = std::function<void(const HttpExchangeResult &)>;

class HttpTransport
{
public:
    virtual ~HttpTransport() = default;
    // Starts an exchange on the calling thread (the transport's). Its completion runs once, on
    // that thread, never from inside this call; the exchange stays the caller's to delete,
    // also after its completion.
    virtual HttpExchange *start(const HttpExchangeRequest &request, HttpExchangeCompletion completion) = 0;
};

// The module's one entry point, "corvanta_make_http_transport": a transport whose objects are
// children of `owner` (on its thread). The caller deletes the transport before `owner` goes.
using MakeHttpTransport = HttpTransport *(*)(QObject *owner);

} // namespace components
