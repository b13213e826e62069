#include "components/imageloader/ImageLoader.h"

#include "components/http/HttpClient.h"
#include "platform/foundation/Container.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QSaveFile>
#include <QThreadPool>

#include <algorithm>
#include <utility>

namespace components {

namespace {

// A fetch whose reply stays silent this long ends without a picture.
constexpr std::chrono::milliseconds kSilenceTimeout {30000};
constexpr int kMemoryCostKb = 64 * 1024;
// Decoding threads: few, so that starting them costs the main thread little, and kept, so that
// later work only wakes them.
constexpr int kDecodingThreads = 2;

QString defaultCacheDirectory()
{
    return QDir(platform::Container::cachesDirectory()).filePath(QStringLiteral("ImageCache"));
}

int imageCostKb(const QImage &image)
{
    return int(qMax<qsizetype>(1, image.sizeInBytes() / 1024));
}

QString memoryKey(const QString &path, const ImageFit &fit)
{
    if (fit.isNull())
        return path;
    return QStringLiteral("%1@%2x%3/%4").arg(path).arg(fit.size.width()).arg(fit.size.height()).arg(int(fit.mode));
}

// In the format the raster paint engine draws directly, so that making a pixmap of it on the
// main thread is a plain copy.
QImage drawable(QImage image)
{
    const QImage::Format format = image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    if (!image.isNull() && image.format() != format)
        image.convertTo(format);
    return image;
}

// Decodes a picture with the one reader its first bytes name (JPEG, PNG or GIF, what the
// service sends), so that only that reader is loaded: asked to recognise the data (as
// QImage::fromData does even when told the format), Qt loads every image plugin it has and asks
// each. Data those bytes do not name, or that the named reader fails on, is recognised that way.
QImage decodePicture(QByteArray data)
{
    const char *format = nullptr;
    if (data.startsWith("\xFF\xD8\xFF"))
        format = "jpeg";
    else if (data.startsWith("\x89PNG\r\n\x1A\n"))
        format = "png";
    else if (data.startsWith("GIF87a") || data.startsWith("GIF89a"))
        format = "gif";
    if (format) {
        QBuffer buffer(&data);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, format);
        reader.setAutoDetectImageFormat(false);
        if (QImage image = reader.read(); !image.isNull())
            return image;
    }
    return QImage::fromData(data);
}

QImage readPicture(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? decodePicture(file.readAll()) : QImage();
}

QImage fitted(const QImage &image, const ImageFit &fit)
{
    if (fit.isNull() || image.size() == fit.size)
        return drawable(image);
    return drawable(image.scaled(fit.size, fit.mode, Qt::SmoothTransformation));
}

} // namespace

// What a decoding job hands back to the main thread.
struct ImageLoader::Decoded
{
    QString path;
    // The picture is in the cache folder (written now, or read from there).
    bool stored = false;
    QList<std::pair<ImageFit, QImage>> images;
};

namespace {

// Runs on a worker thread: touches nothing but its arguments and the cache file. A picture
// fetched from the network is decoded and, when it is one, stored; a fetch that brought no
// picture, and every read, take the cached copy.
void decodeOnWorker(const QString &path, const QByteArray &data, bool fromNetwork, const QList<ImageFit> &fits,
                    QList<std::pair<ImageFit, QImage>> &images, bool &stored)
{
    QImage image;
    if (fromNetwork && !data.isEmpty()) {
        image = decodePicture(data);
        if (!image.isNull()) {
            QDir().mkpath(QFileInfo(path).absolutePath());
            QSaveFile file(path);
            stored = file.open(QIODevice::WriteOnly) && file.write(data) == data.size() && file.commit();
        }
    }
    if (image.isNull() && QFileInfo::exists(path)) {
        image = readPicture(path);
        stored = !image.isNull();
    }
    if (image.isNull())
        return;
    for (const ImageFit &fit : fits)
        images.append({fit, fitted(image, fit)});
}

} // namespace

ImageLoader::ImageLoader(QObject *parent)
    : QObject(parent)
    , m_network(new HttpClient(this))
    , m_pool(new QThreadPool(this))
    , m_memory(kMemoryCostKb)
{
    m_pool->setMaxThreadCount(kDecodingThreads);
    m_pool->setExpiryTimeout(-1);
}

ImageLoader::~ImageLoader()
{
    // Fetches still on the network end with the client, which calls nothing then.
    delete m_network;
    m_network = nullptr;
    // Work of its own threads ends before they go (the pool waits for it); work of another
    // queue finds the loader gone when it reports back, and drops its result.
}

namespace {

QPointer<ImageLoader> &sharedLoader()
{
    static QPointer<ImageLoader> instance;
    return instance;
}

} // namespace

ImageLoader *ImageLoader::shared()
{
    // Owned by the application object, so that its decoding threads are done before the
    // application ends; programs end it earlier still, through releaseShared().
    QPointer<ImageLoader> &instance = sharedLoader();
    if (!instance) {
        instance = new ImageLoader(QCoreApplication::instance());
        QCoreApplication *app = QCoreApplication::instance();
        QObject::connect(app, &QCoreApplication::aboutToQuit, app, &ImageLoader::releaseShared);
    }
    return instance;
}

void ImageLoader::releaseShared()
{
    // The pool's destructor waits for the work it has started; results that reach the main
    // thread later find the loader gone and are dropped.
    delete sharedLoader().data();
}

void ImageLoader::setWorkQueue(WorkQueue queue)
{
    m_queue = std::move(queue);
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

QImage ImageLoader::remembered(const QString &path, const ImageFit &fit) const
{
    const QString key = memoryKey(path, fit);
    const QImage *image = m_memory.object(key);
    if (!image)
        return {};
    if (!QFileInfo::exists(path)) {
        m_memory.remove(key);
        return {};
    }
    return *image;
}

void ImageLoader::remember(const QString &path, const ImageFit &fit, const QImage &image) const
{
    m_memory.insert(memoryKey(path, fit), new QImage(image), imageCostKb(image));
}

QImage ImageLoader::cachedImage(const QUrl &url) const
{
    const QString path = cachePathForUrl(url);
    if (!QFileInfo::exists(path)) {
        m_memory.remove(path);
        return {};
    }
    if (const QImage image = remembered(path, {}); !image.isNull())
        return image;
    const QImage image = drawable(readPicture(path));
    if (!image.isNull())
        remember(path, {}, image);
    return image;
}

void ImageLoader::loadImage(const QUrl &url, Options options, QObject *context, Completion completion)
{
    loadImage(url, ImageFit(), options, context, std::move(completion));
}

void ImageLoader::loadImage(const QUrl &url, const ImageFit &fit, Options options, QObject *context,
                            Completion completion)
{
    Waiter waiter {context, context != nullptr, fit, std::move(completion)};
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty()
        || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        deliver({waiter}, QImage(), url);
        return;
    }
    const QString key = QString::fromLatin1(url.toEncoded());
    if (!options.testFlag(RefreshCached)) {
        const QString path = cachePathForUrl(url);
        if (const QImage image = remembered(path, fit); !image.isNull()) {
            deliver({waiter}, image, url);
            return;
        }
        if (m_reads.contains(key) || QFileInfo::exists(path)) {
            read(key, path, std::move(waiter));
            return;
        }
    }
    fetch(key, url, std::move(waiter));
}

void ImageLoader::read(const QString &key, const QString &path, Waiter waiter)
{
    auto it = m_reads.find(key);
    if (it != m_reads.end()) {
        it->waiters.append(std::move(waiter));
        return;
    }
    m_reads.insert(key, Pending {0, {std::move(waiter)}});
    decode(key, path, QByteArray(), false);
}

void ImageLoader::fetch(const QString &key, const QUrl &url, Waiter waiter)
{
    auto it = m_fetches.find(key);
    if (it != m_fetches.end()) {
        it->waiters.append(std::move(waiter));
        return;
    }
    const quint64 id = ++m_lastFetch;
    m_fetches.insert(key, Pending {id, {std::move(waiter)}});
    HttpClient::Options options;
    options.silenceTimeout = kSilenceTimeout;
    m_network->get(url, options, [this, key, id](const HttpResponse &response) { fetched(key, id, response); });
}

void ImageLoader::fetched(const QString &key, quint64 fetch, const HttpResponse &response)
{
    auto it = m_fetches.find(key);
    if (it == m_fetches.end() || it->fetch != fetch)
        return;
    it->fetch = 0; // now being decoded; later loads of the address still join it
    // Any type of a successful reply: what it holds tells whether it is a picture.
    const QByteArray data = response.ok ? response.body : QByteArray();
    decode(key, cachePathForUrl(QUrl::fromEncoded(key.toLatin1())), data, true);
}

void ImageLoader::decode(const QString &key, const QString &path, const QByteArray &data, bool fromNetwork)
{
    m_batch.append(Task {key, path, data, fromNetwork, {}});
    if (m_batch.size() == 1 && !m_held)
        QMetaObject::invokeMethod(this, &ImageLoader::flush, Qt::QueuedConnection);
}

void ImageLoader::hold()
{
    m_held = true;
}

void ImageLoader::release()
{
    if (!std::exchange(m_held, false))
        return;
    if (!m_batch.isEmpty())
        QMetaObject::invokeMethod(this, &ImageLoader::flush, Qt::QueuedConnection);
}

void ImageLoader::flush()
{
    QList<Task> tasks = std::exchange(m_batch, {});
    for (Task &task : tasks) {
        const auto &table = task.fromNetwork ? m_fetches : m_reads;
        for (const Waiter &waiter : table.value(task.key).waiters) {
            if (!task.fits.contains(waiter.fit))
                task.fits.append(waiter.fit);
        }
    }
    // One piece of work per thread, each handing all its pictures back at once.
    const qsizetype parts = std::min<qsizetype>(kDecodingThreads, tasks.size());
    const QPointer<ImageLoader> self(this);
    for (qsizetype part = 0; part < parts; ++part) {
        QList<Task> share;
        for (qsizetype i = part; i < tasks.size(); i += parts)
            share.append(tasks[i]);
        auto work = [self, share] {
            QList<Decoded> results;
            for (const Task &task : share) {
                Decoded result;
                result.path = task.path;
                decodeOnWorker(task.path, task.data, task.fromNetwork, task.fits, result.images, result.stored);
                results.append(result);
            }
            QCoreApplication *app = QCoreApplication::instance();
            if (!app)
                return;
            QMetaObject::invokeMethod(
                app,
                [self, share, results] {
                    for (qsizetype i = 0; i < share.size() && self; ++i)
                        self->decoded(share[i].key, share[i].fromNetwork, results[i]);
                },
                Qt::QueuedConnection);
        };
        if (m_queue)
            m_queue(std::move(work));
        else
            m_pool->start(std::move(work));
    }
}

void ImageLoader::decoded(const QString &key, bool fromNetwork, const Decoded &result)
{
    const Pending pending = (fromNetwork ? m_fetches : m_reads).take(key);
    const QUrl url = QUrl::fromEncoded(key.toLatin1());
    if (result.images.isEmpty() && !fromNetwork) {
        // The cached copy could not be read: fetch the picture again.
        for (const Waiter &waiter : pending.waiters)
            fetch(key, url, waiter);
        return;
    }
    if (result.stored) {
        if (fromNetwork) {
            // A new copy replaces every decoded form of the old one.
            const QStringList keys = m_memory.keys();
            for (const QString &k : keys) {
                if (k.startsWith(result.path))
                    m_memory.remove(k);
            }
        }
        for (const auto &[fit, image] : result.images)
            remember(result.path, fit, image);
    }
    for (const Waiter &waiter : pending.waiters) {
        const auto it = std::find_if(result.images.begin(), result.images.end(),
                                     [&](const auto &entry) { return entry.first == waiter.fit; });
        if (it != result.images.end())
            deliver({waiter}, it->second, url);
        else if (result.images.isEmpty())
            deliver({waiter}, QImage(), url);
        else if (!waiter.hasContext || waiter.context)
            loadImage(url, waiter.fit, NoOptions, waiter.context, waiter.completion); // joined with another fit
    }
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
