// The landscape panels on their own: the episode panel's buttons, marks and sizes, the share
// panel's rows by the feature switch and its brightness slider, and how both open, report
// picks and close over a landscape window.

#include "playback/CollectionViewCell.h"
#include "playback/KVRListVideoView.h"
#include "playback/KVRVideoShareView.h"

#include "service/AppSettings.h"

#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Device.h"
#include "platform/ui/Label.h"
#include "platform/ui/Scheduler.h"
#include "platform/ui/TestSupport.h"
#include "platform/ui/ViewController.h"

#include <gtest/gtest.h>

namespace {

// Background of the marked episode button; unmarked buttons are transparent.
const QColor kAccent(46, 148, 220);

// Episode N (from 1) gets a name built from N and the tag "N", so a check can tell whether names
// or tags are shown.
ListVideoContent::EpisodeList episodes(int count)
{
    ListVideoContent::EpisodeList list;
    for (int i = 0; i < count; ++i) {
        auto episode = std::make_shared<KVRVideoDetailListSingleModel>();
        episode->setName(QStringLiteral("第%1集 名字").arg(i + 1));
        episode->setTag(QString::number(i + 1));
        list.append(episode);
    }
    return list;
}

// A single non-variety episode shows its name on one wide button; other lists show tags. A variety
// title also gets wide buttons.
TEST(ListVideoContentTest, TitlesMarksAndLines)
{
    struct Case
    {
        const char *what;
        int count;
        bool variety;
        qint64 markedIndex;
        bool wide;
        QStringList titles;
        int marked; // -1: none
    };
    // A marked index outside 0 to count−1, such as 3 of 3 or −1, marks nothing.
    const Case cases[] = {
        {"one episode: its name on one wide button", 1, false, 0, true, {"第1集 名字"}, 0},
        {"a variety title: tags, one per line", 3, true, 1, true, {"1", "2", "3"}, 1},
        {"a series: tags, three to a line", 4, false, 3, false, {"1", "2", "3", "4"}, 3},
        {"an empty list", 0, false, 0, false, {}, -1},
        {"a mark past the end", 3, false, 3, false, {"1", "2", "3"}, -1},
        {"a mark before the start", 3, false, -1, false, {"1", "2", "3"}, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ListVideoContent content(episodes(c.count), c.variety);
        content.setMarkedIndex(c.markedIndex);
        EXPECT_EQ(content.count(), c.count);
        EXPECT_EQ(content.wideButtons(), c.wide);
        QStringList titles;
        int marked = -1;
        for (int row = 0; row < content.count(); ++row) {
            titles << content.titleAt(row);
            if (content.isMarked(row))
                marked = row;
        }
        EXPECT_EQ(titles, c.titles);
        EXPECT_EQ(marked, c.marked);
    }
}

TEST(ListVideoContentTest, ButtonSizesAndItsOwnCopy)
{
    // For a width of 667: narrow 667/9 − 8 ≈ 66.11, wide 667/3 − 8 ≈ 214.33, and height 2·667/27 −
    // 8 ≈ 41.41 for both.
    const QSizeF narrow = ListVideoContent::itemSize(667, false);
    const QSizeF wide = ListVideoContent::itemSize(667, true);
    EXPECT_NEAR(narrow.width(), 667.0 / 9 - 8, 1e-9);
    EXPECT_NEAR(wide.width(), 667.0 / 3 - 8, 1e-9);
    EXPECT_NEAR(narrow.height(), 2 * 667.0 / 27 - 8, 1e-9);
    EXPECT_EQ(narrow.height(), wide.height());

    auto list = episodes(3);
    ListVideoContent content(list, false);
    // Changing the caller's list afterwards leaves the content at three episodes with first tag
    // "1".
    list.removeFirst();
    list.append(episodes(5));
    EXPECT_EQ(content.count(), 3);
    EXPECT_EQ(content.titleAt(0), QStringLiteral("1"));
}

// Allows every orientation so the window can be rotated to landscape.
class LandscapeScreen : public platform::ViewController
{
public:
    platform::InterfaceOrientationMask supportedInterfaceOrientations() const override
    {
        return platform::OrientationMaskAll;
    }
};

// Collects rows from both panels' delegate calls into one list, in call order.
class Picks : public QObject, public KVRListVideoViewDelegate, public KVRVideoShareViewDelegate
{
public:
    QList<int> rows;
    void KVRListVideoWithAtIndex(KVRListVideoView *, const platform::IndexPath &indexPath) override
    {
        rows << indexPath.row;
    }
    void KVRVideoShareViewDidSelectItem(KVRVideoShareView *, platform::CollectionView *,
                                        const platform::IndexPath &indexPath) override
    {
        rows << indexPath.row;
    }
};

class LandscapePanelsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Kept static so they stay valid for as long as the application made from them.
        static int argc = 1;
        static char name[] = "test_playback";
        static char *argv[] = {name, nullptr};
        app = std::make_unique<platform::Application>(argc, argv);
        app->launch();
        window = app->keyWindow();
        screen = new LandscapeScreen;
        window->setRootViewController(screen);
        platform::testing::advance(0);
        window->rotateTo(platform::InterfaceOrientation::LandscapeRight);
        // Lets the rotation finish. The landscape size of 667×375 is what every frame and size
        // check below relies on.
        platform::testing::advance(500);
        ASSERT_EQ(platform::screenBounds().size(), QSizeF(667, 375));
    }
    void TearDown() override
    {
        app.reset();
        platform::testing::flush();
    }

    // Advances one frame past the slide-in animation so the panel is fully open on return.
    QPointer<KVRListVideoView> openPanel(int count, bool variety, qint64 markedIndex)
    {
        auto *panel = new KVRListVideoView(QRectF(0, 0, 667, 375), episodes(count), variety);
        panel->setMarkedIndex(markedIndex);
        panel->setDelegate(&picks);
        panel->showListHorizontalView(screen->view());
        platform::testing::advance(KVRListVideoView::kAnimationMs + platform::Animation::FrameIntervalMs);
        return panel;
    }
    QPointer<KVRVideoShareView> openSharePanel()
    {
        auto *panel = new KVRVideoShareView(QRectF(0, 0, 667, 375));
        panel->setDelegate(&picks);
        panel->showShareHorizontalView(screen->view());
        platform::testing::advance(KVRVideoShareView::kAnimationMs + platform::Animation::FrameIntervalMs);
        return panel;
    }
    // Null when the row's cell is not a CollectionViewCell.
    static CollectionViewCell *cell(KVRListVideoView *panel, int row)
    {
        return qobject_cast<CollectionViewCell *>(panel->collectionView()->cellForItem(platform::IndexPath {0, row}));
    }
    // Taps the centre of the item's frame and runs pending work so the delegate call happens
    // before returning.
    template <typename Panel> static void tapItem(Panel *panel, int row)
    {
        platform::CollectionView *grid = panel->collectionView();
        platform::testing::tap(grid, grid->frameForItem(platform::IndexPath {0, row}).center());
        platform::testing::advance(0);
    }

    // Declared before the application, so it is destroyed after it, because members are destroyed
    // in reverse order.
    platform::VirtualClock clock;
    std::unique_ptr<platform::Application> app;
    platform::Window *window = nullptr;
    platform::ViewController *screen = nullptr;
    Picks picks;
};

} // namespace

// The strip slides in to the right third of the window; the buttons carry the tags and the
// mark; a pick is reported (the marked one too), moves the mark and leaves the panel open.
TEST_F(LandscapePanelsTest, OpensOnTheWindowAndReportsPicks)
{
    QPointer<KVRListVideoView> panel = openPanel(7, false, 2);
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->parentWidget(), window->overlayParent());
    // Frames land on whole points.
    const QRectF strip = panel->contentView()->frame();
    // The strip starts near 444.67 and is near 222.33 wide; the tolerance allows for rounding to
    // whole points.
    EXPECT_NEAR(strip.x(), 667.0 * 2 / 3, 1);
    EXPECT_NEAR(strip.width(), 667.0 / 3, 1);
    EXPECT_EQ(strip.height(), 375);
    EXPECT_EQ(panel->collectionView()->numberOfItems(0), 7);
    // Three buttons to a line.
    platform::CollectionView *grid = panel->collectionView();
    // Items 0 and 2 share a line and item 3 starts the next, which means three buttons to a line.
    EXPECT_EQ(grid->frameForItem({0, 2}).top(), grid->frameForItem({0, 0}).top());
    EXPECT_GT(grid->frameForItem({0, 3}).top(), grid->frameForItem({0, 0}).top());
    EXPECT_EQ(cell(panel, 4)->SelectBtn()->titleForState(platform::StateNormal), QStringLiteral("5"));
    EXPECT_EQ(cell(panel, 2)->SelectBtn()->backgroundColor(), kAccent);

    // Tapping the same item twice reports twice; the second pick is already the marked one.
    tapItem(panel.data(), 4);
    tapItem(panel.data(), 4);
    EXPECT_EQ(picks.rows, (QList<int> {4, 4}));
    ASSERT_TRUE(panel);
    EXPECT_FALSE(panel->isRemoving());
    EXPECT_EQ(panel->markedIndex(), 4);
    EXPECT_EQ(cell(panel, 4)->SelectBtn()->backgroundColor(), kAccent);
    EXPECT_EQ(cell(panel, 2)->SelectBtn()->backgroundColor(), QColor(Qt::transparent));
}

// A variety title gets one wide button per line; a tap on the dimmed area left of the strip
// fades the panel out and takes it away without a pick.
TEST_F(LandscapePanelsTest, ATapBesideTheStripClosesWithoutAPick)
{
    // Variety title: item 1 sits below item 0, so there is one wide button per line.
    QPointer<KVRListVideoView> panel = openPanel(3, true, 0);
    ASSERT_TRUE(panel);
    platform::CollectionView *grid = panel->collectionView();
    EXPECT_GT(grid->frameForItem({0, 1}).top(), grid->frameForItem({0, 0}).top());

    // x = 100 lies left of the strip, which starts near 445.
    platform::testing::tap(panel->backgroundView(), QPointF(100, 200));
    platform::testing::advance(0);
    EXPECT_TRUE(panel->isRemoving());
    // The 50 ms margin beyond the fade lets the panel delete itself, which nulls the QPointer.
    platform::testing::advance(KVRListVideoView::kAnimationMs + 50);
    EXPECT_TRUE(panel.isNull());
    EXPECT_TRUE(picks.rows.isEmpty());
}

TEST(VideoShareRowsTest, RowsAndTargetsFollowTheSwitch)
{
    using components::ShareTarget;
    const VideoShareRows off = VideoShareRows::forSwitch(false);
    EXPECT_EQ(off.dataArray, (QStringList {"微博", "微信", "朋友圈"}));
    EXPECT_EQ(off.imgs, (QStringList {"新浪", "微信", "朋友圈"}));
    EXPECT_EQ(off.targets,
              (QList<ShareTarget> {ShareTarget::SinaWeibo, ShareTarget::WeChatSession, ShareTarget::WeChatTimeline}));
    const VideoShareRows on = VideoShareRows::forSwitch(true);
    EXPECT_EQ(on.dataArray, (QStringList {"微博", "QQ", "QQ空间", "微信", "朋友圈"}));
    EXPECT_EQ(on.imgs, (QStringList {"新浪", "QQ", "空间", "微信", "朋友圈"}));
    EXPECT_EQ(on.targets,
              (QList<ShareTarget> {ShareTarget::SinaWeibo, ShareTarget::QQ, ShareTarget::QZone,
                                   ShareTarget::WeChatSession, ShareTarget::WeChatTimeline}));
    EXPECT_EQ(on.targetAt(1), ShareTarget::QQ);
    // Five is one past the last of the five rows, so both ends outside the range give nothing.
    EXPECT_EQ(on.targetAt(5), std::nullopt);
    EXPECT_EQ(on.targetAt(-1), std::nullopt);
}

// The panel reads the stored switch when it is made: absent or "0" three targets, anything
// else five, each with its label.
TEST_F(LandscapePanelsTest, SharePanelRowsComeFromTheStoredSwitch)
{
    struct Case
    {
        const char *what;
        OptionalText stored;
        QStringList labels;
    };
    const Case cases[] = {
        {"absent", std::nullopt, {"微博", "微信", "朋友圈"}},
        {"\"0\"", QStringLiteral("0"), {"微博", "微信", "朋友圈"}},
        {"\"1\"", QStringLiteral("1"), {"微博", "QQ", "QQ空间", "微信", "朋友圈"}},
        {"\"yes\"", QStringLiteral("yes"), {"微博", "QQ", "QQ空间", "微信", "朋友圈"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Stored before the panel is made, because the panel reads the switch when it is
        // constructed.
        AppSettings::setText(SettingsKey::IOSDownLoad, c.stored);
        QPointer<KVRVideoShareView> panel = openSharePanel();
        ASSERT_TRUE(panel);
        // The cells as the grid asks for them (not all are in view at once).
        platform::CollectionView *grid = panel->collectionView();
        QStringList shown;
        for (int row = 0; row < grid->numberOfItems(0); ++row) {
            // Asks the panel for each cell directly, since the grid does not keep every cell in
            // view at once.
            auto *cell = qobject_cast<KVRVideoShareCollectionViewCell *>(
                panel->cellForItem(grid, platform::IndexPath {0, row}));
            ASSERT_NE(cell, nullptr);
            shown << cell->text()->text();
        }
        EXPECT_EQ(shown, c.labels);
        // Each case deletes its panel so the next case opens a fresh one over the screen.
        delete panel.data();
    }
    // Leaves the switch absent for the tests that follow.
    AppSettings::setText(SettingsKey::IOSDownLoad, std::nullopt);
}

// The slider opens at the screen's brightness and moves it at once, for good; a pick is
// reported and leaves the panel open; a tap beside the strip closes it without a pick.
TEST_F(LandscapePanelsTest, SharePanelSliderPicksAndClosing)
{
    // Set before opening, so the slider's starting value can be checked against it.
    platform::Device::current()->setBrightness(0.4);
    QPointer<KVRVideoShareView> panel = openSharePanel();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->parentWidget(), window->overlayParent());
    EXPECT_NEAR(panel->contentView()->frame().x(), 667.0 * 2 / 3, 1);
    EXPECT_FLOAT_EQ(panel->slider()->value(), 0.4f);
    panel->slider()->setValue(0.75f);
    // Sending ValueChanged is what applies the slider value; setValue alone is followed by this
    // send, as a drag would be.
    panel->slider()->sendActionsForControlEvents(platform::ValueChanged);
    EXPECT_NEAR(platform::Device::current()->brightness(), 0.75, 1e-6);

    tapItem(panel.data(), 2);
    EXPECT_EQ(picks.rows, (QList<int> {2}));
    ASSERT_TRUE(panel);
    EXPECT_FALSE(panel->isRemoving());

    platform::testing::tap(panel->backgroundView(), QPointF(100, 200));
    platform::testing::advance(KVRVideoShareView::kAnimationMs + 50);
    EXPECT_TRUE(panel.isNull());
    EXPECT_EQ(picks.rows, (QList<int> {2}));
    // Closing the panel keeps the brightness that was set.
    EXPECT_NEAR(platform::Device::current()->brightness(), 0.75, 1e-6);
}
