// The episode panel on its own: its buttons, marks and sizes, and how it opens, reports picks
// and closes over a landscape window.

#include "playback/CollectionViewCell.h"
#include "playback/KVRListVideoView.h"

#include "tests/support/LandscapeWindow.h"

#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"

#include <gtest/gtest.h>

namespace {

const QColor kAccent(46, 148, 220);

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
    const QSizeF narrow = ListVideoContent::itemSize(667, false);
    const QSizeF wide = ListVideoContent::itemSize(667, true);
    EXPECT_NEAR(narrow.width(), 667.0 / 9 - 8, 1e-9);
    EXPECT_NEAR(wide.width(), 667.0 / 3 - 8, 1e-9);
    EXPECT_NEAR(narrow.height(), 2 * 667.0 / 27 - 8, 1e-9);
    EXPECT_EQ(narrow.height(), wide.height());

    auto list = episodes(3);
    ListVideoContent content(list, false);
    list.removeFirst();
    list.append(episodes(5));
    EXPECT_EQ(content.count(), 3);
    EXPECT_EQ(content.titleAt(0), QStringLiteral("1"));
}

class Picks : public QObject, public KVRListVideoViewDelegate
{
public:
    QList<int> rows;
    void KVRListVideoWithAtIndex(KVRListVideoView *, const platform::IndexPath &indexPath) override
    {
        rows << indexPath.row;
    }
};

class LandscapePanelsTest : public testsupport::LandscapeWindowTest
{
protected:
    QPointer<KVRListVideoView> openPanel(int count, bool variety, qint64 markedIndex)
    {
        auto *panel = new KVRListVideoView(QRectF(0, 0, 667, 375), episodes(count), variety);
        panel->setMarkedIndex(markedIndex);
        panel->setDelegate(&picks);
        panel->showListHorizontalView(screen->view());
        platform::testing::advance(KVRListVideoView::kAnimationMs + platform::Animation::FrameIntervalMs);
        return panel;
    }
    static CollectionViewCell *cell(KVRListVideoView *panel, int row)
    {
        return qobject_cast<CollectionViewCell *>(panel->collectionView()->cellForItem(platform::IndexPath {0, row}));
    }
    static void tapItem(KVRListVideoView *panel, int row)
    {
        platform::CollectionView *grid = panel->collectionView();
        platform::testing::tap(grid, grid->frameForItem(platform::IndexPath {0, row}).center());
        platform::testing::advance(0);
    }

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
    EXPECT_NEAR(strip.x(), 667.0 * 2 / 3, 1);
    EXPECT_NEAR(strip.width(), 667.0 / 3, 1);
    EXPECT_EQ(strip.height(), 375);
    EXPECT_EQ(panel->collectionView()->numberOfItems(0), 7);
    // Three buttons to a line.
    platform::CollectionView *grid = panel->collectionView();
    EXPECT_EQ(grid->frameForItem({0, 2}).top(), grid->frameForItem({0, 0}).top());
    EXPECT_GT(grid->frameForItem({0, 3}).top(), grid->frameForItem({0, 0}).top());
    EXPECT_EQ(cell(panel, 4)->SelectBtn()->titleForState(platform::StateNormal), QStringLiteral("5"));
    EXPECT_EQ(cell(panel, 2)->SelectBtn()->backgroundColor(), kAccent);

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
    QPointer<KVRListVideoView> panel = openPanel(3, true, 0);
    ASSERT_TRUE(panel);
    platform::CollectionView *grid = panel->collectionView();
    EXPECT_GT(grid->frameForItem({0, 1}).top(), grid->frameForItem({0, 0}).top());

    platform::testing::tap(panel->backgroundView(), QPointF(100, 200));
    platform::testing::advance(0);
    EXPECT_TRUE(panel->isRemoving());
    platform::testing::advance(KVRListVideoView::kAnimationMs + 50);
    EXPECT_TRUE(panel.isNull());
    EXPECT_TRUE(picks.rows.isEmpty());
}
