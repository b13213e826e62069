#pragma once

#include <QCache>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>

class QNetworkAccessManager;
class QNetworkReply;

namespace components {

// Loads pictures by address, asynchronously, and keeps every picture it loaded as a file
// in its folder inside the caches directory, so that emptying the caches directory also
// empties the picture cache. Completions run on the main thread.
class ImageLoader : public QObject
{
    Q_OBJECT
public:
    enum Option {
        NoOptions = 0,
        // Loads the picture again even when a cached copy exists and replaces that copy;
        // the cached copy is used while loading and when loading fails.
        RefreshCached = 1,
    };
    Q_DECLARE_FLAGS(Options, Option)

    // The picture, or a null image when none could be had.
    using Completion = std::function<void(const QImage &image, const QUrl &url)>;

    explicit ImageLoader(QObject *parent = nullptr);
    ~ImageLoader() override;

    static ImageLoader *shared();

    // The folder that holds the cached pictures; by default "ImageCache" inside the
    // application's caches directory.
    QString cacheDirectory() const;
    void setCacheDirectory(const QString &path);
    QString cachePathForUrl(const QUrl &url) const;

    // The cached copy, or a null image.
    QImage cachedImage(const QUrl &url) const;

    // Loads the picture at url: from the cache when it holds a copy (and RefreshCached is
    // off), else over the network. The completion is dropped when context is destroyed
    // before it runs. Only http and https addresses are fetched; anything else completes
    // with a null image.
    void loadImage(const QUrl &url, Options options, QObject *context, Completion completion);

    // Requests still on the network.
    int pendingCount() const { return int(m_pending.size()); }

private:
    struct Waiter
    {
        QPointer<QObject> context;
        bool hasContext = false;
        Completion completion;
    };
    struct Pending
    {
        QNetworkReply *reply = nullptr;
        QList<Waiter> waiters;
    };

    void finished(const QString &key, QNetworkReply *reply);
    static void deliver(const QList<Waiter> &waiters, const QImage &image, const QUrl &url);
    void remember(const QString &path, const QImage &image) const;

    QNetworkAccessManager *m_network = nullptr;
    QString m_cacheDirectory;
    QHash<QString, Pending> m_pending;
    // Decoded pictures by file path; an entry counts only while its file still exists.
    mutable QCache<QString, QImage> m_memory;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(ImageLoader::Options)

} // namespace components
