#include "components/imageloader/ImageLoader.h"

#include "platform/foundation/Container.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>

namespace components {

namespace {

constexpr int kTransferTimeoutMs = 30000;
constexpr int kMemoryCostKb = 64 * 1024;

QString defaultCacheDirectory()
{
    return QDir(platform::Container::cachesDirectory()).filePath(QStringLiteral("ImageCache"));
}

int imageCostKb(const QImage &image)
{
    return int(qMax<qsizetype>(1, image.sizeInBytes() / 1024));
}

} // namespace

ImageLoader::ImageLoader(QObject *parent)
    : QObject(parent)
    , m_network(new QNetworkAccessManager(this))
    , m_memory(kMemoryCostKb)
{}

ImageLoader::~ImageLoader()
{
    for (auto it = m_pending.begin(); it != m_pending.end(); ++it) {
        if (it->reply) {
            it->reply->disconnect(this);
            it->reply->abort();
        }
    }
}

ImageLoader *ImageLoader::shared()
{
    static QPointer<ImageLoader> instance;
    if (!instance)
        instance = new ImageLoader;
    return instance;
}

QString ImageLoader::cacheDirectory() const
{
    return m_cacheDirectory.isEmpty() ? defaultCacheDirectory() : m_cacheDirectory;
}

void ImageLoader::setCacheDirectory(const QString &path)
{
    m_cacheDirectory = path;
    m_memory.clear();
}

QString ImageLoader::cachePathForUrl(const QUrl &url) const
{
    const QByteArray key = QCryptographicHash::hash(url.toEncoded(), QCryptographicHash::Md5).toHex();
    return QDir(cacheDirectory()).filePath(QString::fromLatin1(key));
}

QImage ImageLoader::cachedImage(const QUrl &url) const
{
    const QString path = cachePathForUrl(url);
    if (!QFileInfo::exists(path)) {
        m_memory.remove(path);
        return {};
    }
    if (const QImage *image = m_memory.object(path))
        return *image;
    QImage image(path);
    if (!image.isNull())
        remember(path, image);
    return image;
}

void ImageLoader::remember(const QString &path, const QImage &image) const
{
    m_memory.insert(path, new QImage(image), imageCostKb(image));
}

void ImageLoader::loadImage(const QUrl &url, Options options, QObject *context, Completion completion)
{
    Waiter waiter {context, context != nullptr, std::move(completion)};
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty()
        || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        deliver({waiter}, QImage(), url);
        return;
    }
    if (!options.testFlag(RefreshCached)) {
        const QImage cached = cachedImage(url);
        if (!cached.isNull()) {
            deliver({waiter}, cached, url);
            return;
        }
    }

    const QString key = QString::fromLatin1(url.toEncoded());
    auto it = m_pending.find(key);
    if (it != m_pending.end()) {
        it->waiters.append(waiter);
        return;
    }
    QNetworkRequest request(url);
    request.setTransferTimeout(kTransferTimeoutMs);
    QNetworkReply *reply = m_network->get(request);
    m_pending.insert(key, Pending {reply, {waiter}});
    connect(reply, &QNetworkReply::finished, this, [this, key, reply] { finished(key, reply); });
}

void ImageLoader::finished(const QString &key, QNetworkReply *reply)
{
    reply->deleteLater();
    const Pending pending = m_pending.take(key);
    const QUrl url = QUrl::fromEncoded(key.toLatin1());

    QImage image;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() == QNetworkReply::NoError && status >= 200 && status < 300) {
        const QByteArray data = reply->readAll();
        image = QImage::fromData(data);
        if (!image.isNull()) {
            const QString path = cachePathForUrl(url);
            QDir().mkpath(QFileInfo(path).absolutePath());
            QSaveFile file(path);
            if (file.open(QIODevice::WriteOnly) && file.write(data) == data.size() && file.commit())
                remember(path, image);
        }
    }
    if (image.isNull())
        image = cachedImage(url);
    deliver(pending.waiters, image, url);
}

void ImageLoader::deliver(const QList<Waiter> &waiters, const QImage &image, const QUrl &url)
{
    for (const Waiter &waiter : waiters) {
        if (waiter.hasContext && !waiter.context)
            continue;
        if (waiter.completion)
            waiter.completion(image, url);
    }
}

} // namespace components
