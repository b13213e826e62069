#include "components/http/HttpClient.h"

#include "components/http/TransportErrorText.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThread>
#include <QTimer>

namespace components {

namespace {

const char *const kCancelledProperty = "corvantaCancelled";
const char *const kDeadlineProperty = "corvantaDeadlinePassed";

bool isMainThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

QNetworkRequest makeRequest(const QUrl &url, const HttpClient::Options &options)
{
    QNetworkRequest request(url);
    request.setTransferTimeout(static_cast<int>(options.timeout.count()));
    return request;
}

// The timeout is a deadline for the whole exchange: Qt's transfer timeout only counts a
// silence, so a reply that trickles a byte now and then would never end without this.
void setDeadline(QNetworkReply *reply, const HttpClient::Options &options)
{
    if (options.timeout.count() <= 0)
        return;
    auto *deadline = new QTimer(reply);
    deadline->setSingleShot(true);
    QObject::connect(deadline, &QTimer::timeout, reply, [reply] {
        if (reply->isFinished())
            return;
        reply->setProperty(kDeadlineProperty, true);
        reply->abort();
    });
    deadline->start(options.timeout);
}

HttpResponse responseOf(QNetworkReply *reply, const HttpClient::Options &options)
{
    HttpResponse response;
    response.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    response.contentType = mediaTypeOf(reply->rawHeader("Content-Type"));
    const QNetworkReply::NetworkError error = reply->error();

    if (reply->property(kCancelledProperty).toBool()) {
        response.errorString = HttpClient::cancelledDescription();
    } else if (reply->property(kDeadlineProperty).toBool() || error == QNetworkReply::OperationCanceledError) {
        // Qt ends a request whose transfer timeout ran out as "cancelled".
        response.timedOut = true;
        response.errorString = HttpClient::timeoutDescription();
    } else if (response.status == 0) {
        response.errorString = transportErrorText(error);
    } else if (response.status < 200 || response.status > 299) {
        response.errorString = httpStatusErrorText(response.status);
    } else if (!options.acceptableContentTypes.isEmpty()
               && !options.acceptableContentTypes.contains(response.contentType)) {
        response.errorString = contentTypeErrorText(response.contentType);
    } else if (error != QNetworkReply::NoError) {
        response.errorString = transportErrorText(error);
    } else {
        response.ok = true;
        response.body = reply->readAll();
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
    : QObject(parent)
    , m_manager(new QNetworkAccessManager(this))
{}

HttpClient::~HttpClient()
{
    // Requests still running end without their completions: the client that owns them
    // is gone, and so is whoever was waiting.
    const auto running = m_running;
    for (QNetworkReply *reply : running) {
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}

void HttpClient::postForm(const QUrl &url, const QMap<QString, QString> &fields, const Options &options,
                          HttpCompletion completion)
{
    QNetworkRequest request = makeRequest(url, options);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray(kFormContentType));
    track(m_manager->post(request, encodeForm(fields)), options, std::move(completion));
}

void HttpClient::get(const QUrl &url, const Options &options, HttpCompletion completion)
{
    track(m_manager->get(makeRequest(url, options)), options, std::move(completion));
}

void HttpClient::track(QNetworkReply *reply, const Options &options, HttpCompletion completion)
{
    m_running.insert(reply);
    setDeadline(reply, options);
    connect(reply, &QNetworkReply::finished, this, [this, reply, options, completion = std::move(completion)] {
        m_running.remove(reply);
        const HttpResponse response = responseOf(reply, options);
        reply->deleteLater();
        if (completion)
            completion(response);
    });
}

void HttpClient::cancelAll()
{
    const auto running = m_running;
    for (QNetworkReply *reply : running) {
        reply->setProperty(kCancelledProperty, true);
        reply->abort();
    }
}

HttpResponse HttpClient::fetchBlocking(const QUrl &url, const Options &options)
{
    Q_ASSERT_X(!isMainThread(), "HttpClient::fetchBlocking", "blocking fetch on the main thread");
    if (isMainThread()) {
        HttpResponse refused;
        refused.errorString = QStringLiteral("A blocking fetch is not allowed on the main thread.");
        return refused;
    }
    QNetworkAccessManager manager;
    QEventLoop loop;
    QNetworkReply *reply = manager.get(makeRequest(url, options));
    setDeadline(reply, options);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();
    HttpResponse response = responseOf(reply, options);
    delete reply;
    return response;
}

QString HttpClient::timeoutDescription()
{
    return transportErrorText(QNetworkReply::TimeoutError);
}

QString HttpClient::cancelledDescription()
{
    return transportErrorText(QNetworkReply::OperationCanceledError);
}

} // namespace components
