/*
 * Fetches an http or https address synchronously and returns its body, or nothing for any other
 * address, a failed response or an empty body.
 */
#include "playback/BlockingFetch.h"

#include "components/http/HttpClient.h"

#include <QCoreApplication>
#include <QThread>
#include <QUrl>

#include <thread>

std::optional<QByteArray> fetchBytesBlocking(const QString &address, std::chrono::milliseconds timeout)
{
    const QUrl url(address);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return std::nullopt;
    components::HttpClient::Options options;
    options.timeout = timeout;
    components::HttpResponse response;
    const bool onMain
        = QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
    // On the application's own thread the fetch runs on a separate thread that is joined at once,
    // so the caller still waits but the fetch itself never runs on that thread.
    if (onMain) {
        std::thread worker([&] { response = components::HttpClient::fetchBlocking(url, options); });
        worker.join();
    } else {
        response = components::HttpClient::fetchBlocking(url, options);
    }
    if (!response.ok || response.body.isEmpty())
        return std::nullopt;
    return response.body;
}
