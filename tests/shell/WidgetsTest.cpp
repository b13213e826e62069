/*
 * Checks small shell widgets: the recommendation tile and its cell, tile pictures loaded from a
 * local picture server, the seek popup, the shared buffering ring, the search box and the notice
 * bar. The fixture points CORVANTA_SERVICE at a PictureServer for each test and unsets it before
 * the base fixture tears down. showsColour samples the centre pixel of an image view's picture.
 * title builds a video info from a given name and picture, with a fixed score of 8.1.
 */
#include "shell/KVRPromptsView.h"
#include "shell/KVRRecommendCollectionCell.h"
#include "shell/KVRSearchButton.h"
#include "shell/KVRViewMovie.h"
#include "shell/PlayerPopups.h"
#include "tests/shell/PictureServer.h"
#include "tests/shell/ShellFixture.h"

#include "platform/overlays/RingProgressView.h"
#include "platform/ui/TestSupport.h"

#include <QPointer>

namespace {

class WidgetsTest : public ShellFixture
{
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        // url("") gives the server's base address, so relative picture paths resolve against this
        // server.
        qputenv("CORVANTA_SERVICE", server.url("").toUtf8());
    }
    void TearDown() override
    {
        // Unset first, reversing the order of SetUp.
        qunsetenv("CORVANTA_SERVICE");
        ShellFixture::TearDown();
    }
    static bool showsColour(const platform::ImageView *view, const QColor &colour)
    {
        const QImage image = view->image().toImage();
        // A null image counts as not showing the colour, so the waiting loops keep polling until a
        // picture has arrived.
        return !image.isNull() && image.pixelColor(image.width() / 2, image.height() / 2) == colour;
    }
    static std::shared_ptr<KVRVideoInfoModel> title(OptionalText name, OptionalText picture)
    {
        auto info = std::make_shared<KVRVideoInfoModel>();
        info->setName(std::move(name));
        info->setPicture(std::move(picture));
        info->setScore(QStringLiteral("8.1"));
        return info;
    }

    PictureServer server;
};

} // namespace

TEST_F(WidgetsTest, TileLayoutOnA375PointScreen)
{
    // Three tiles with 25 points of gaps in total: (375 - 25) / 3 = 116.67 wide; 116.67 × 1.33 +
    // 30 = 185.17 high.
    const qreal w = (375.0 - 25) / 3;
    const qreal h = w * 1.33 + 30;
    EXPECT_NEAR(w, 116.67, 0.01);
    EXPECT_NEAR(h, 185.17, 0.01);
    launch(); // the window gives the screen width
    KVRRecommendCollectionCell cell(QStringLiteral("cell"));
    ASSERT_NE(cell.collectionView(), nullptr);
    EXPECT_EQ(cell.viewWithTag(1), cell.collectionView());
    EXPECT_NEAR(cell.collectionView()->frame().width(), 116.67, 0.01);
    EXPECT_NEAR(cell.collectionView()->frame().height(), 185.17, 0.01);
    EXPECT_EQ(cell.collectionView()->frame().topLeft(), QPointF(0, 0));

    KVRViewMovie tile(QRectF(0, 0, w, h));
    // The picture fills the tile except the 30-point name strip, so its height is 185.17 - 30 =
    // 155.17.
    EXPECT_EQ(tile.imageView()->frame(), QRectF(0, 0, w, h - 30));
    EXPECT_EQ(tile.imageView()->contentMode(), platform::ContentMode::ScaleAspectFill);
    EXPECT_FALSE(tile.imageView()->image().isNull()); // the placeholder
    EXPECT_EQ(tile.Name()->frame(), QRectF(2, 0, w - 4, 30));
    EXPECT_EQ(tile.Name()->numberOfLines(), 2);
    // The score label is 15 points high and sits directly on top of the name strip: y = 185.17 -
    // 30 - 15 = 140.17.
    EXPECT_EQ(tile.Score()->frame(), QRectF(0, h - 30 - 15, w - 4, 15));
    // The score text the tile shows before any data is set.
    EXPECT_EQ(tile.Score()->text(), QStringLiteral("评分:9.5"));

    tile.setDataVideoInfoWithInfo(title(QStringLiteral("流浪地球"), std::nullopt));
    EXPECT_EQ(tile.Name()->text(), QStringLiteral("流浪地球"));
    EXPECT_EQ(tile.Score()->text(), QStringLiteral("评分:8.1"));
    // The one-line height depends on the font, so it is only bounded, from above 5 to at most 40.
    const qreal oneLine = tile.Name()->frame().height();
    EXPECT_GT(oneLine, 5);
    EXPECT_LE(oneLine, 40);

    // A long name is capped at the strip's 30 points; no name leaves a label 5 points high.
    tile.setDataVideoInfoWithInfo(title(QString(40, QChar(0x5b57)), std::nullopt));
    EXPECT_EQ(tile.Name()->frame().height(), 30);
    tile.setDataVideoInfoWithInfo(title(std::nullopt, std::nullopt));
    EXPECT_EQ(tile.Name()->text(), QString());
    EXPECT_EQ(tile.Name()->frame().height(), 5);
}

TEST_F(WidgetsTest, TilePicturesLoadFromTheServiceAndShortAddressesKeepThePicture)
{
    KVRViewMovie tile(QRectF(0, 0, 116, 185));
    tile.setDataVideoInfoWithInfo(title(QStringLiteral("甲"), QStringLiteral("/pic/red.png")));
    ASSERT_TRUE(testsupport::waitUntil([&] { return showsColour(tile.imageView(), Qt::red); }));
    // The relative path is requested under /TundraStage on the service, and exactly once.
    EXPECT_EQ(server.hits("/TundraStage/pic/red.png"), 1);

    tile.setDataVideoInfoWithInfo(title(QStringLiteral("乙"), QStringLiteral("abc")));
    // No wait is needed here: the check is that the red picture is still showing.
    EXPECT_TRUE(showsColour(tile.imageView(), Qt::red)); // left in place

    // A home item's own picture wins; an empty one keeps the title's.
    auto item = std::make_shared<KVRHomeVideoModel>();
    item->setInfoVideo(title(QStringLiteral("丙"), QStringLiteral("/pic/blue.png")));
    item->setPicture(QString());
    tile.setRecommendDataVideoInfoWithInfo(item);
    ASSERT_TRUE(testsupport::waitUntil([&] { return showsColour(tile.imageView(), Qt::blue); }));
    item->setPicture(server.url("/pic/green.png"));
    tile.setRecommendDataVideoInfoWithInfo(item);
    ASSERT_TRUE(testsupport::waitUntil([&] { return showsColour(tile.imageView(), Qt::green); }));
    EXPECT_EQ(tile.Name()->text(), QStringLiteral("丙"));
}

TEST_F(WidgetsTest, SeekPopupSitsInTheMiddleOfItsHost)
{
    platform::View host(QRectF(0, 0, 375, 667));
    QPixmap icon(30, 30);
    icon.fill(Qt::white);
    PanValuePopup *popup = PanValuePopup::initProgressViewToView(&host, QStringLiteral("ignored"), icon, 0.5);
    // The 90-point square is centred horizontally (187.5 - 45 = 142.5) and sits 5 points above the
    // vertical centre (333.5 - 40 = 293.5).
    EXPECT_EQ(popup->borderView()->frame(), QRectF(375 * 0.5 - 45, 667 * 0.5 - 40, 90, 90));
    // The text passed in is not shown; the label starts at zero time.
    EXPECT_EQ(popup->label()->text(), QStringLiteral("00:00:00"));
    EXPECT_EQ(popup->imageView()->image().toImage(), icon.toImage());
    // Inside the 90-point square, the 30-point icon is centred at x 30, and the 60-point label is
    // centred at x 15, below the icon.
    EXPECT_EQ(popup->imageView()->frame(), QRectF(30, 15, 30, 30));
    EXPECT_EQ(popup->label()->frame(), QRectF(15, 55, 60, 20));
}

TEST_F(WidgetsTest, BufferingRingIsSharedAndANewRingReplacesTheShownOne)
{
    platform::View host(QRectF(0, 0, 667, 375));
    // Nothing shown: both do nothing.
    BufferingRingPopup::setProgressFloat(0.5);
    BufferingRingPopup::removeView();
    EXPECT_EQ(BufferingRingPopup::current(), nullptr);
    // No host: no ring (it would otherwise float as a window of its own).
    EXPECT_EQ(BufferingRingPopup::showActivityWithProgressFloat(2.0, nullptr), nullptr);
    EXPECT_EQ(BufferingRingPopup::current(), nullptr);

    // The QPointer becomes null once the popup is deleted, which is how the test below observes
    // removal.
    QPointer<BufferingRingPopup> first = BufferingRingPopup::showActivityWithProgressFloat(2.0, &host);
    ASSERT_EQ(BufferingRingPopup::current(), first);
    EXPECT_EQ(first->label()->text(), QString());
    EXPECT_EQ(first->progressView()->lineWidth(), 5);
    BufferingRingPopup::setProgressFloat(0.05);
    // Progress is shown as a percentage padded to three characters: 0.05 gives " 5%" and 1.0 gives
    // "100%".
    EXPECT_EQ(first->label()->text(), QStringLiteral(" 5%"));
    BufferingRingPopup::setProgressFloat(1.0);
    EXPECT_EQ(first->label()->text(), QStringLiteral("100%"));

    // The new ring becomes current at once, while the first one fades out over kRemoveAnimationMs.
    QPointer<BufferingRingPopup> second = BufferingRingPopup::showActivityWithProgressFloat(2.0, &host);
    EXPECT_EQ(BufferingRingPopup::current(), second);
    platform::testing::advance(BufferingRingPopup::kRemoveAnimationMs + 50);
    EXPECT_TRUE(first.isNull()); // faded out and taken away
    ASSERT_FALSE(second.isNull()); // the newer ring stays until its own removal
    EXPECT_EQ(BufferingRingPopup::current(), second);

    // current() is cleared immediately, but the ring itself is deleted only when pending work runs
    // at the flush.
    BufferingRingPopup::removeView();
    EXPECT_EQ(BufferingRingPopup::current(), nullptr);
    platform::testing::flush();
    EXPECT_TRUE(second.isNull());
}

TEST_F(WidgetsTest, SearchBoxAndNoticeBar)
{
    launch();
    platform::View host(QRectF(0, 0, 375, 667));
    KVRSearchButton search(QRectF(0, 0, 200, 30), &host);
    // The field takes 175 of the 200 points starting at x 10. The 15-point icon sits at x 175,
    // centred vertically: (30 - 15) / 2 = 7.5.
    EXPECT_EQ(search.Field()->frame(), QRectF(10, 0, 175, 30));
    EXPECT_EQ(search.Field()->placeholder(), QStringLiteral("搜索"));
    EXPECT_FALSE(search.Field()->isEditingEnabled());
    EXPECT_EQ(search.vi()->frame(), QRectF(175, 7.5, 15, 15));
    EXPECT_FALSE(search.vi()->image().isNull());

    // Counts each button report from the notice bar.
    struct Listener : QObject, KVRPromptsViewDelegate
    {
        void KVRPromptsViewBtnClick(KVRPromptsView *, platform::Button *) override { ++taps; }
        int taps = 0;
    } listener;
    KVRPromptsView bar(QRectF(10, 10, 10, 10)); // the frame given does not matter
    // The constructor replaces the given frame with a full-width bar: 375 by 40 at the origin.
    EXPECT_EQ(bar.frame(), QRectF(0, 0, 375, 40));
    bar.setDelegate(&listener);
    bar.show(QStringLiteral("当前网络不可用！"), &host);
    // The host is shown so that the tap below reaches the bar's button.
    host.show();
    EXPECT_EQ(bar.superview(), &host);
    EXPECT_EQ(bar.btn()->currentTitle(), QStringLiteral("当前网络不可用！"));
    platform::testing::tap(bar.btn());
    EXPECT_EQ(listener.taps, 1);
    // remove detaches the bar, leaving it with no superview.
    bar.remove();
    EXPECT_EQ(bar.superview(), nullptr);
}
