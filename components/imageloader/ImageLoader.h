#pragma once

#include <QCache>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QUrl>

#include <functional>

class QThreadPool;

namespace components {

class HttpClient;
struct HttpResponse;

// How a picture is fitted to the place it is shown in: scaled to `size` pixels with the aspect
// rule of `mode`. An empty size keeps the picture as decoded.
struct ImageFit
{
    QSize size;
    Qt::AspectRatioMode mode = Qt::IgnoreAspectRatio;

    bool isNull() const { return size.isEmpty(); }
    bool operator==(const ImageFit &other) const = default;
};

// Loads pictures by address, asynchronously, and keeps every picture it loaded as a file
// in its folder inside the caches directory, so that emptying the caches directory also
// empties the picture cache. Pictures are decoded (and fitted) on a background queue;
// completions run on the main thread.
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
    // Ends the shared loader, if there is one: its fetches are dropped and its decoding threads
    // finish their work. Called while the application object still fully exists (a program's
    // end, a test binary's end), so that no decoding thread is still at work while the
    // application tears down its graphics and its plugins.
    static void releaseShared();

    // The folder that holds the cached pictures; by default "ImageCache" inside the
    // application's caches directory.
    QString cacheDirectory() const;
    void setCacheDirectory(const QString &path);
    QString cachePathForUrl(const QUrl &url) const;

    // The cached copy as decoded, or a null image. Reads the file on the calling thread when
    // the copy is not in memory.
    QImage cachedImage(const QUrl &url) const;

    // Loads the picture at url: from memory when a decoded copy of that fit is there (the
    // completion then runs before this returns), from the cache folder when it holds a copy
    // (and RefreshCached is off), else over the network. Loads of one address share one
    // request. The completion is dropped when context is destroyed before it runs. Only http
    // and https addresses are fetched; anything else completes with a null image.
    void loadImage(const QUrl &url, Options options, QObject *context, Completion completion);
    void loadImage(const QUrl &url, const ImageFit &fit, Options options, QObject *context, Completion completion);

    // While held, pictures read or fetched wait to be decoded (loads already decoded in memory
    // still complete at once); release() starts the waiting ones. The application holds the
    // shared loader until its first frame is drawn: a picture decoded before then could not be in
    // that frame, and its decoding would take a processor the frame is being built on.
    void hold();
    void release();

    // Loads still on the network or being decoded.
    int pendingCount() const { return int(m_fetches.size() + m_reads.size()); }

    // Where decoding work runs: by default two threads of the loader's own, started once and
    // kept. Work posts its result back to the main thread itself, so a queue may hold work back
    // and run it later (tests).
    using WorkQueue = std::function<void(std::function<void()> work)>;
    void setWorkQueue(WorkQueue queue);

private:
    struct Waiter
    {
        QPointer<QObject> context;
        bool hasContext = false;
        ImageFit fit;
        Completion completion;
    };
    struct Pending
    {
        quint64 fetch = 0; // the fetch on the network; 0 once its answer is being decoded (or for a read)
        QList<Waiter> waiters;
    };
    struct Decoded;
    // A picture to decode: a network answer (data), or the cached copy at path.
    struct Task
    {
        QString key;
        QString path;
        QByteArray data;
        bool fromNetwork = false;
        QList<ImageFit> fits;
    };

    void fetch(const QString &key, const QUrl &url, Waiter waiter);
    void read(const QString &key, const QString &path, Waiter waiter);
    void fetched(const QString &key, quint64 fetch, const HttpResponse &response);
    void decode(const QString &key, const QString &path, const QByteArray &data, bool fromNetwork);
    void flush();
    void decoded(const QString &key, bool fromNetwork, const Decoded &result);
    static void deliver(const QList<Waiter> &waiters, const QImage &image, const QUrl &url);
    QImage remembered(const QString &path, const ImageFit &fit) const;
    void remember(const QString &path, const ImageFit &fit, const QImage &image) const;

    HttpClient *m_network = nullptr;
    quint64 m_lastFetch = 0;
    WorkQueue m_queue;
    QThreadPool *m_pool = nullptr;
    // Pictures asked for in this turn of the event loop; decoded together, so that their views
    // change together and are drawn once.
    QList<Task> m_batch;
    bool m_held = false;
    QString m_cacheDirectory;
    // By address: requests on the network (and their answers being decoded), and cached
    // copies being read.
    QHash<QString, Pending> m_fetches;
    QHash<QString, Pending> m_reads;
    // Decoded pictures by file path and fit; an entry counts only while its file still exists.
    mutable QCache<QString, QImage> m_memory;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(ImageLoader::Options)

} // namespace components
