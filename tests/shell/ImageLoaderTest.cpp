#include "components/imageloader/ImageLoader.h"
#include "components/imageloader/ImageViewLoading.h"
#include "tests/shell/PictureServer.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QThread>
#include <QThreadPool>

#include "platform/ui/ImageView.h"

#include <optional>

using components::ImageLoader;

namespace {

class ImageLoaderTest : public testsupport::FreshContainer
{
protected:
    // Loads and waits for the completion; answers the image handed over.
    QImage load(ImageLoader &loader, const QString &url, ImageLoader::Options options = ImageLoader::NoOptions)
    {
        std::optional<QImage> result;
        loader.loadImage(QUrl(url), options, nullptr, [&](const QImage &image, const QUrl &) { result = image; });
        EXPECT_TRUE(testsupport::waitUntil([&] { return result.has_value(); }));
        return result.value_or(QImage());
    }
    PictureServer server;
};

} // namespace

TEST_F(ImageLoaderTest, PicturesAreCachedInTheCachesDirectoryAndGoWithIt)
{
    ImageLoader loader;
    EXPECT_TRUE(loader.cacheDirectory().startsWith(cachesDirectory() + QLatin1Char('/')));

    const QString url = server.url("/pic/red.png");
    const QImage first = load(loader, url);
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(first.pixelColor(0, 0), QColor(Qt::red));
    EXPECT_TRUE(QFileInfo::exists(loader.cachePathForUrl(QUrl(url))));

    EXPECT_FALSE(load(loader, url).isNull());
    EXPECT_EQ(server.hits("/pic/red.png"), 1); // second load from the cache

    // Clearing the caches directory, as the settings page does, clears the pictures too.
    ASSERT_TRUE(QDir(cachesDirectory()).removeRecursively());
    EXPECT_TRUE(loader.cachedImage(QUrl(url)).isNull());
    EXPECT_FALSE(load(loader, url).isNull());
    EXPECT_EQ(server.hits("/pic/red.png"), 2);
}

TEST_F(ImageLoaderTest, FailuresCompleteWithNoImageAndCacheNothing)
{
    ImageLoader loader;
    const struct
    {
        QString url;
        const char *what;
    } cases[] = {
        {server.url("/missing"), "status 404"},
        {server.url("/broken"), "body that is not a picture"},
        {QStringLiteral("http://127.0.0.1:1/pic.png"), "refused connection"},
        {QStringLiteral("file:///etc/passwd"), "not a web address"},
        {QString(), "empty address"},
    };
    for (const auto &c : cases) {
        EXPECT_TRUE(load(loader, c.url).isNull()) << c.what;
        EXPECT_FALSE(QFileInfo::exists(loader.cachePathForUrl(QUrl(c.url)))) << c.what;
    }
}

TEST_F(ImageLoaderTest, RefreshReplacesTheCachedCopyAndFallsBackToIt)
{
    ImageLoader loader;
    const QString url = server.url("/pic/blue.png");
    EXPECT_EQ(load(loader, url).width(), 8);
    server.setVersion(4);
    EXPECT_EQ(load(loader, url).width(), 8); // plain load keeps the cached copy
    EXPECT_EQ(load(loader, url, ImageLoader::RefreshCached).width(), 12);
    EXPECT_EQ(loader.cachedImage(QUrl(url)).width(), 12);
    EXPECT_EQ(server.hits("/pic/blue.png"), 2);
}

TEST_F(ImageLoaderTest, ConcurrentLoadsShareOneRequestAndDeadContextsAreSkipped)
{
    ImageLoader loader;
    const QString url = server.url("/pic/green.png");
    int delivered = 0;
    auto *gone = new QObject;
    QObject alive;
    loader.loadImage(QUrl(url), ImageLoader::NoOptions, gone, [&](const QImage &, const QUrl &) { ++delivered; });
    loader.loadImage(QUrl(url), ImageLoader::NoOptions, &alive, [&](const QImage &image, const QUrl &) {
        EXPECT_FALSE(image.isNull());
        ++delivered;
    });
    delete gone;
    ASSERT_TRUE(testsupport::waitUntil([&] { return loader.pendingCount() == 0; }));
    EXPECT_EQ(delivered, 1);
    EXPECT_EQ(server.hits("/pic/green.png"), 1);
}

TEST_F(ImageLoaderTest, AnImageViewShowsThePlaceholderAtOnceAndOnlyItsLatestPicture)
{
    platform::ImageView view(QRectF(0, 0, 40, 40));
    QPixmap placeholder(4, 4);
    placeholder.fill(Qt::gray);
    int completions = 0;
    QImage delivered;
    components::setImageWithURL(&view, QUrl(server.url("/pic/red.png")), placeholder);
    EXPECT_EQ(view.image().toImage(), placeholder.toImage());
    // A reused cell asks for another picture before the first one arrived.
    components::setImageWithURL(&view, QUrl(server.url("/pic/blue.png")), placeholder, ImageLoader::NoOptions,
                                [&](const QImage &image, const QUrl &) {
                                    ++completions;
                                    delivered = image;
                                });
    ASSERT_TRUE(testsupport::waitUntil([&] { return completions == 1 && ImageLoader::shared()->pendingCount() == 0; }));
    EXPECT_EQ(delivered.pixelColor(0, 0), QColor(Qt::blue));
    EXPECT_EQ(view.image().toImage().pixelColor(0, 0), QColor(Qt::blue));

    // A picture that cannot be had, or that is no picture, leaves the placeholder.
    for (const char *path : {"/missing", "/broken"}) {
        const int before = completions;
        components::setImageWithURL(&view, QUrl(server.url(path)), placeholder, ImageLoader::NoOptions,
                                    [&](const QImage &image, const QUrl &) {
                                        ++completions;
                                        delivered = image;
                                    });
        ASSERT_TRUE(testsupport::waitUntil([&] { return completions == before + 1; })) << path;
        EXPECT_TRUE(delivered.isNull()) << path;
        EXPECT_EQ(view.image().toImage(), placeholder.toImage()) << path;
    }
}

TEST_F(ImageLoaderTest, PicturesAreDecodedOnAWorkerAndArriveOnTheMainThread)
{
    ImageLoader loader;
    QThread *worker = nullptr;
    loader.setWorkQueue([&](std::function<void()> work) {
        QThreadPool::globalInstance()->start([&worker, work] {
            worker = QThread::currentThread();
            work();
        });
    });
    QThread *delivery = nullptr;
    QImage delivered;
    const QString url = server.url("/pic/red.png");
    loader.loadImage(QUrl(url), ImageLoader::NoOptions, nullptr, [&](const QImage &image, const QUrl &) {
        delivery = QThread::currentThread();
        delivered = image;
    });
    ASSERT_TRUE(testsupport::waitUntil([&] { return delivery != nullptr; }));
    EXPECT_NE(worker, nullptr);
    EXPECT_NE(worker, QThread::currentThread());
    EXPECT_EQ(delivery, QThread::currentThread());
    EXPECT_EQ(delivered.pixelColor(0, 0), QColor(Qt::red));

    // A second load reads the cached copy, also on a worker; a decoded copy in memory is handed
    // over at once.
    worker = nullptr;
    ImageLoader again;
    again.setWorkQueue([&](std::function<void()> work) {
        QThreadPool::globalInstance()->start([&worker, work] {
            worker = QThread::currentThread();
            work();
        });
    });
    std::optional<QImage> read;
    again.loadImage(QUrl(url), ImageLoader::NoOptions, nullptr,
                    [&](const QImage &image, const QUrl &) { read = image; });
    EXPECT_FALSE(read.has_value());
    ASSERT_TRUE(testsupport::waitUntil([&] { return read.has_value(); }));
    EXPECT_NE(worker, QThread::currentThread());
    EXPECT_EQ(read->pixelColor(0, 0), QColor(Qt::red));
    std::optional<QImage> fromMemory;
    again.loadImage(QUrl(url), ImageLoader::NoOptions, nullptr,
                    [&](const QImage &image, const QUrl &) { fromMemory = image; });
    EXPECT_TRUE(fromMemory.has_value());
    EXPECT_EQ(server.hits("/pic/red.png"), 1);
}

TEST_F(ImageLoaderTest, AHeldLoaderDecodesNothingUntilReleased)
{
    // As at launch: pictures asked for before the first frame, from the cache folder or the
    // network, wait for it; one already decoded in memory is handed over at once all the same.
    const QString cached = server.url("/pic/red.png"), fetched = server.url("/pic/green.png");
    ImageLoader warm;
    ASSERT_FALSE(load(warm, cached).isNull());
    ASSERT_FALSE(warm.cachedImage(QUrl(cached)).isNull());

    ImageLoader loader;
    std::vector<std::function<void()>> queued;
    loader.setWorkQueue([&](std::function<void()> work) { queued.push_back(std::move(work)); });
    loader.hold();
    std::optional<QImage> fromCache, fromNetwork, fromMemory;
    loader.loadImage(QUrl(cached), ImageLoader::NoOptions, nullptr,
                     [&](const QImage &image, const QUrl &) { fromCache = image; });
    loader.loadImage(QUrl(fetched), ImageLoader::NoOptions, nullptr,
                     [&](const QImage &image, const QUrl &) { fromNetwork = image; });
    warm.loadImage(QUrl(cached), ImageLoader::NoOptions, nullptr,
                   [&](const QImage &image, const QUrl &) { fromMemory = image; });
    EXPECT_TRUE(fromMemory.has_value());
    ASSERT_TRUE(testsupport::waitUntil([&] { return server.hits("/pic/green.png") == 1; }));
    testsupport::waitUntil([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_TRUE(queued.empty());
    EXPECT_FALSE(fromCache.has_value());
    EXPECT_FALSE(fromNetwork.has_value());

    loader.release();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !queued.empty(); }));
    for (auto &work : std::exchange(queued, {}))
        work();
    ASSERT_TRUE(testsupport::waitUntil([&] { return fromCache.has_value() && fromNetwork.has_value(); }));
    EXPECT_EQ(fromCache->pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(fromNetwork->pixelColor(0, 0), QColor(Qt::green));
}

TEST_F(ImageLoaderTest, RequestersThatGoWhileThePictureIsDecodedAreNotCalled)
{
    // The shared loader, as the image views use it, with decoding held back until the
    // requesters are gone.
    ImageLoader *loader = ImageLoader::shared();
    std::vector<std::function<void()>> held;
    loader->setWorkQueue([&](std::function<void()> work) { held.push_back(std::move(work)); });
    const QString url = server.url("/pic/green.png");
    int goneCalls = 0, viewCalls = 0;
    std::optional<QImage> alive;
    auto *gone = new QObject;
    loader->loadImage(QUrl(url), ImageLoader::NoOptions, gone, [&](const QImage &, const QUrl &) { ++goneCalls; });
    auto *view = new platform::ImageView(QRectF(0, 0, 20, 20));
    components::setImageWithURL(view, QUrl(url), QPixmap(), ImageLoader::NoOptions,
                                [&](const QImage &, const QUrl &) { ++viewCalls; });
    QObject keeper;
    loader->loadImage(QUrl(url), ImageLoader::NoOptions, &keeper,
                      [&](const QImage &image, const QUrl &) { alive = image; });
    ASSERT_TRUE(testsupport::waitUntil([&] { return held.size() == 1; })); // the picture has arrived
    delete gone;
    delete view;
    for (auto &work : held)
        QThreadPool::globalInstance()->start(work);
    ASSERT_TRUE(testsupport::waitUntil([&] { return alive.has_value() && loader->pendingCount() == 0; }));
    loader->setWorkQueue({});
    EXPECT_EQ(goneCalls, 0);
    EXPECT_EQ(viewCalls, 0);
    EXPECT_EQ(alive->pixelColor(0, 0), QColor(Qt::green));
    EXPECT_EQ(server.hits("/pic/green.png"), 1);

    // A loader destroyed while its work runs drops the result.
    auto *dying = new ImageLoader;
    held.clear();
    dying->setWorkQueue([&](std::function<void()> work) { held.push_back(std::move(work)); });
    int dyingCalls = 0;
    dying->loadImage(QUrl(url), ImageLoader::NoOptions, nullptr, [&](const QImage &, const QUrl &) { ++dyingCalls; });
    ASSERT_TRUE(testsupport::waitUntil([&] { return held.size() == 1; })); // read from the cache folder
    delete dying;
    held.front()();
    QCoreApplication::processEvents();
    EXPECT_EQ(dyingCalls, 0);
}

TEST_F(ImageLoaderTest, ViewsGetPicturesScaledToTheirSizeAndACorruptCopyIsFetchedAgain)
{
    const QString url = server.url("/pic/blue.png");
    struct
    {
        platform::ContentMode mode;
        QSize size; // of the picture shown in a 40 x 30 view, for an 8 x 8 picture
    } cases[] = {
        {platform::ContentMode::ScaleToFill, QSize(40, 30)},
        {platform::ContentMode::ScaleAspectFill, QSize(40, 40)},
        {platform::ContentMode::ScaleAspectFit, QSize(30, 30)},
        {platform::ContentMode::Center, QSize(8, 8)},
    };
    for (const auto &c : cases) {
        platform::ImageView view(QRectF(0, 0, 40, 30));
        view.setContentMode(c.mode);
        const qreal ratio = view.devicePixelRatioF();
        int completions = 0;
        components::setImageWithURL(&view, QUrl(url), QPixmap(), ImageLoader::NoOptions,
                                    [&](const QImage &, const QUrl &) { ++completions; });
        ASSERT_TRUE(testsupport::waitUntil([&] { return completions == 1; }));
        EXPECT_EQ(view.image().size(), c.size * ratio) << int(c.mode);
        EXPECT_EQ(view.image().deviceIndependentSize(), QSizeF(c.size)) << int(c.mode);
        EXPECT_EQ(view.image().toImage().pixelColor(0, 0), QColor(Qt::blue)) << int(c.mode);

        // A second view of the same size and mode gets the picture from memory at once.
        platform::ImageView twin(QRectF(0, 0, 40, 30));
        twin.setContentMode(c.mode);
        components::setImageWithURL(&twin, QUrl(url), QPixmap());
        EXPECT_EQ(twin.image().size(), c.size * ratio) << int(c.mode);
    }
    EXPECT_EQ(server.hits("/pic/blue.png"), 1);

    // A cached copy that no longer decodes is fetched again and replaced.
    ImageLoader loader;
    const QString path = loader.cachePathForUrl(QUrl(url));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a picture any more");
    file.close();
    EXPECT_EQ(load(loader, url).pixelColor(0, 0), QColor(Qt::blue));
    EXPECT_EQ(server.hits("/pic/blue.png"), 2);
    EXPECT_FALSE(QImage(path).isNull());
}

namespace {

bool mapped(const char *name)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(name);
}

} // namespace

TEST_F(ImageLoaderTest, AJpegOrPngIsReadWithoutLoadingTheOtherImageReaders)
{
    const char *others[] = {"/libqgif.so", "/libqico.so", "/libqsvg.so"};
    for (const char *other : others)
        if (mapped(other))
            GTEST_SKIP() << other << " was loaded by an earlier test in this process";

    ImageLoader loader;
    for (const char *path : {"/art/red.jpg", "/art/red.png"}) {
        const QString url = server.url(path);
        const QImage fetched = load(loader, url);
        ImageLoader again; // reads the cached copy
        for (const QImage &image : {fetched, load(again, url), again.cachedImage(QUrl(url))}) {
            ASSERT_FALSE(image.isNull()) << path;
            EXPECT_GT(image.pixelColor(4, 4).red(), 200) << path;
            EXPECT_LT(image.pixelColor(4, 4).green(), 60) << path;
        }
    }
    for (const char *other : others)
        EXPECT_FALSE(mapped(other)) << other;

    // A format its first bytes do not name is still recognised.
    const QImage bmp = load(loader, server.url("/art/red.bmp"));
    ASSERT_FALSE(bmp.isNull());
    EXPECT_EQ(bmp.pixelColor(4, 4), QColor(Qt::red));
}
