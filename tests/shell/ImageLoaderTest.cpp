#include "components/imageloader/ImageLoader.h"
#include "components/imageloader/ImageViewLoading.h"
#include "tests/shell/PictureServer.h"
#include "tests/support/TestSupport.h"

#include <QDir>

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

    // A picture that cannot be had leaves the placeholder.
    components::setImageWithURL(&view, QUrl(server.url("/missing")), placeholder, ImageLoader::NoOptions,
                                [&](const QImage &image, const QUrl &) {
                                    ++completions;
                                    delivered = image;
                                });
    ASSERT_TRUE(testsupport::waitUntil([&] { return completions == 2; }));
    EXPECT_TRUE(delivered.isNull());
    EXPECT_EQ(view.image().toImage(), placeholder.toImage());
}
