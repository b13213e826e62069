#include "components/http/HttpClient.h"

#include "components/http/HttpTransport.h"
#include "components/http/NetworkModule.h"
#include "components/http/TransportErrorText.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <optional>
#include <vector>

namespace components {

struct HttpClient::Request
{
    ~Request()
    {
        exchange.reset(); // ends an exchange under way without its completion
        if (deadline) {
            deadline->stop();
            deadline->deleteLater(); // it may be what is calling now
        }
    }

    HttpExchangeRequest what;
    Options options;
    HttpCompletion completion;
    QTimer *deadline = nullptr;
    std::unique_ptr<HttpExchange> exchange; // none while the request waits for the module
    bool cancelled = false;
    bool deadlinePassed = false;
};

namespace {

bool isMainThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

HttpExchangeRequest exchangeRequest(QByteArray method, const QUrl &url, QByteArray body,
                                    const HttpClient::Options &options)
{
    HttpExchangeRequest request;
    request.method = std::move(method);
    request.url = url;
    request.body = std::move(body);
    const auto silence = options.silenceTimeout.count() > 0 ? options.silenceTimeout : options.timeout;
    request.silenceTimeoutMs = static_cast<int>(silence.count());
    return request;
}

HttpExchangeResult failedExchange(int error)
{
    HttpExchangeResult result;
    result.error = error;
    return result;
}

// `cancelled`: by cancelAll. `deadlinePassed`: the request's timeout ran out.
HttpResponse responseOf(const HttpExchangeResult &result, const HttpClient::Options &options, bool cancelled,
                        bool deadlinePassed)
{
    HttpResponse response;
    response.status = result.status;
    response.contentType = mediaTypeOf(result.contentTypeHeader);
    const int error = result.error;

    if (cancelled) {
        response.errorString = HttpClient::cancelledDescription();
    } else if (deadlinePassed || error == transport_error::OperationCanceled) {
        // An exchange whose silence lasted too long ends as "cancelled".
        response.timedOut = true;
        response.errorString = HttpClient::timeoutDescription();
    } else if (response.status == 0) {
        response.errorString = transportErrorText(error);
    } else if (response.status < 200 || response.status > 299) {
        response.errorString = httpStatusErrorText(response.status);
    } else if (!options.acceptableContentTypes.isEmpty()
               && !options.acceptableContentTypes.contains(response.contentType)) {
        response.errorString = contentTypeErrorText(response.contentType);
    } else if (error != transport_error::NoError) {
        response.errorString = transportErrorText(error);
    } else {
        response.ok = true;
        response.body = result.body;
    }
    return response;
}

} // namespace

QByteArray encodeForm(const QMap<QString, QString> &fields)
{
    QByteArray body;
    for (auto it = fields.cbegin(); it != fields.cend(); ++it) {
        if (!body.isEmpty())
            body += '&';
        body += QUrl::toPercentEncoding(it.key(), "/?");
        body += '=';
        body += QUrl::toPercentEncoding(it.value(), "/?");
    }
    return body;
}

QString mediaTypeOf(const QByteArray &contentTypeHeader)
{
    const qsizetype semicolon = contentTypeHeader.indexOf(';');
    const QByteArray type = semicolon < 0 ? contentTypeHeader : contentTypeHeader.left(semicolon);
    return QString::fromLatin1(type.trimmed()).toLower();
}

HttpClient::HttpClient(QObject *parent)
    : HttpClient(&NetworkModule::shared(), parent)
{}

HttpClient::HttpClient(NetworkModule *module, QObject *parent)
    : QObject(parent)
    , m_module(module)
{}

HttpClient::~HttpClient()
{
    // Requests still running or waiting end without their completions: the client that owns
    // them is gone, and so is whoever was waiting.
    m_module->forget(this);
    m_requests.clear();
    m_transport.reset();
}

void HttpClient::postForm(const QUrl &url, const QMap<QString, QString> &fields, const Options &options,
                          HttpCompletion completion)
{
    submit("POST", url, encodeForm(fields), options, std::move(completion));
}

void HttpClient::get(const QUrl &url, const Options &options, HttpCompletion completion)
{
    submit("GET", url, QByteArray(), options, std::move(completion));
}

void HttpClient::submit(QByteArray method, const QUrl &url, QByteArray body, const Options &options,
                        HttpCompletion completion)
{
    const quint64 id = ++m_lastId;
    auto request = std::make_unique<Request>();
    request->what = exchangeRequest(std::move(method), url, std::move(body), options);
    if (request->what.method == "POST")
        request->what.headers.append({QByteArrayLiteral("Content-Type"), QByteArray(kFormContentType)});
    request->options = options;
    request->completion = std::move(completion);
    // The timeout is a deadline for the whole exchange, from this call: the transport's own
    // timeout only counts a silence, so a reply that trickles a byte now and then would never end
    // without this, and a request that waits for the module counts its wait.
    if (options.timeout.count() > 0) {
        request->deadline = new QTimer(this);
        request->deadline->setSingleShot(true);
        connect(request->deadline, &QTimer::timeout, this, [this, id] {
            const auto it = m_requests.find(id);
            if (it == m_requests.end())
                return;
            it->second->deadlinePassed = true;
            stop(id);
        });
        request->deadline->start(options.timeout);
    }
    Request &r = *m_requests.emplace(id, std::move(request)).first->second;

    if (transport()) {
        start(id, r);
        return;
    }
    if (!m_waitingForModule) {
        m_waitingForModule = true;
        m_module->whenSettled(this, [this] { moduleSettled(); });
    }
}

// The transport, made once the module is loaded; null until then and when it could not be.
HttpTransport *HttpClient::transport()
{
    if (!m_transport) {
        if (const MakeHttpTransport make = m_module->maker())
            m_transport.reset(make(this));
    }
    return m_transport.get();
}

void HttpClient::start(quint64 id, Request &request)
{
    request.exchange.reset(m_transport->start(request.what, [this, id](const HttpExchangeResult &result) {
        const auto it = m_requests.find(id);
        if (it == m_requests.end())
            return;
        const Request &r = *it->second;
        finish(id, responseOf(result, r.options, r.cancelled, r.deadlinePassed));
    }));
}

void HttpClient::moduleSettled()
{
    m_waitingForModule = false;
    transport();
    std::vector<quint64> waiting;
    for (const auto &[id, request] : m_requests) {
        if (!request->exchange)
            waiting.push_back(id);
    }
    for (const quint64 id : waiting) {
        const auto it = m_requests.find(id);
        if (it == m_requests.end())
            continue; // ended by an earlier one's completion
        if (m_transport)
            start(id, *it->second);
        else // as a request whose connection was refused
            finish(id, responseOf(failedExchange(transport_error::ConnectionRefused), it->second->options, false,
                                  false));
    }
}

void HttpClient::finish(quint64 id, const HttpResponse &response)
{
    auto node = m_requests.extract(id);
    if (node.empty())
        return;
    const HttpCompletion completion = std::move(node.mapped()->completion);
    node.mapped().reset();
    if (completion)
        completion(response);
}

void HttpClient::cancelAll()
{
    std::vector<quint64> ids;
    for (const auto &entry : m_requests)
        ids.push_back(entry.first);
    for (const quint64 id : ids) {
        const auto it = m_requests.find(id);
        if (it == m_requests.end())
            continue;
        it->second->cancelled = true;
        stop(id);
    }
}

// Ends a request that was cancelled or ran out of time: a running exchange is aborted and ends
// through its own completion; one still waiting for the transport ends here.
void HttpClient::stop(quint64 id)
{
    Request &r = *m_requests.at(id);
    if (r.exchange)
        r.exchange->abort();
    else
        finish(id, responseOf(failedExchange(transport_error::OperationCanceled), r.options, r.cancelled, r.deadlinePassed));
}

HttpResponse HttpClient::fetchBlocking(const QUrl &url, const Options &options)
{
    Q_ASSERT_X(!isMainThread(), "HttpClient::fetchBlocking", "blocking fetch on the main thread");
    if (isMainThread()) {
        HttpResponse refused;
        refused.errorString = QStringLiteral("A blocking fetch is not allowed on the main thread.");
        return refused;
    }
    const MakeHttpTransport make = NetworkModule::shared().loadNow();
    if (!make)
        return responseOf(failedExchange(transport_error::ConnectionRefused), options, false, false);

    QObject owner;
    const std::unique_ptr<HttpTransport> transport(make(&owner));
    QEventLoop loop;
    std::optional<HttpExchangeResult> result;
    bool deadlinePassed = false;
    std::unique_ptr<HttpExchange> exchange(
        transport->start(exchangeRequest("GET", url, QByteArray(), options), [&](const HttpExchangeResult &r) {
            result = r;
            loop.quit();
        }));
    QTimer deadline;
    if (options.timeout.count() > 0) {
        deadline.setSingleShot(true);
        QObject::connect(&deadline, &QTimer::timeout, &loop, [&] {
            if (result)
                return;
            deadlinePassed = true;
            exchange->abort();
        });
        deadline.start(options.timeout);
    }
    if (!result)
        loop.exec();
    exchange.reset();
    return responseOf(*result, options, false, deadlinePassed);
}

QString HttpClient::timeoutDescription()
{
    return transportErrorText(transport_error::Timeout);
}

QString HttpClient::cancelledDescription()
{
    return transportErrorText(transport_error::OperationCanceled);
}

} // namespace components
