// The landscape share panel over a landscape window: the rows its opener hands it, its
// brightness slider, and how it opens, reports picks and closes.

#include "playerkit/KVRVideoShareView.h"

#include "tests/support/LandscapeWindow.h"

#include "platform/ui/Animation.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Device.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "resources/Images.h"

#include <gtest/gtest.h>

namespace {

class Picks : public QObject, public KVRVideoShareViewDelegate
{
public:
    QList<int> rows;
    void KVRVideoShareViewDidSelectItem(KVRVideoShareView *, platform::CollectionView *,
                                        const platform::IndexPath &indexPath) override
    {
        rows << indexPath.row;
    }
};

class SharePanelTest : public testsupport::LandscapeWindowTest
{
protected:
    QPointer<KVRVideoShareView> openSharePanel(const QStringList &labels = {"微博", "微信", "朋友圈"},
                                               const QStringList &images = {"新浪", "微信", "朋友圈"})
    {
        auto *panel = new KVRVideoShareView(QRectF(0, 0, 667, 375), labels, images);
        panel->setDelegate(&picks);
        panel->showShareHorizontalView(screen->view());
        platform::testing::advance(KVRVideoShareView::kAnimationMs + platform::Animation::FrameIntervalMs);
        return panel;
    }
    static void tapItem(KVRVideoShareView *panel, int row)
    {
        platform::CollectionView *grid = panel->collectionView();
        platform::testing::tap(grid, grid->frameForItem(platform::IndexPath {0, row}).center());
        platform::testing::advance(0);
    }

    Picks picks;
};

} // namespace

// The grid shows the rows it was handed, in order, each label over its picture.
TEST_F(SharePanelTest, ShowsTheRowsItIsHanded)
{
    struct Case
    {
        const char *what;
        QStringList labels;
        QStringList images;
    };
    const Case cases[] = {
        {"three targets", {"微博", "微信", "朋友圈"}, {"新浪", "微信", "朋友圈"}},
        {"five targets", {"微博", "QQ", "QQ空间", "微信", "朋友圈"}, {"新浪", "QQ", "空间", "微信", "朋友圈"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QPointer<KVRVideoShareView> panel = openSharePanel(c.labels, c.images);
        ASSERT_TRUE(panel);
        // The cells as the grid asks for them (not all are in view at once).
        platform::CollectionView *grid = panel->collectionView();
        QStringList shown;
        for (int row = 0; row < grid->numberOfItems(0); ++row) {
            auto *cell = qobject_cast<KVRVideoShareCollectionViewCell *>(
                panel->cellForItem(grid, platform::IndexPath {0, row}));
            ASSERT_NE(cell, nullptr);
            EXPECT_EQ(cell->reuseIdentifier(), QStringLiteral("KVRVideoShareCollectionViewCellIndentfly"));
            shown << cell->text()->text();
            EXPECT_EQ(cell->imageview()->image().toImage(), resources::image(c.images.at(row)).toImage());
        }
        EXPECT_EQ(shown, c.labels);
        delete panel.data();
    }
}

// The slider opens at the screen's brightness and moves it at once, for good; a pick is
// reported and leaves the panel open; a tap beside the strip closes it without a pick.
TEST_F(SharePanelTest, SliderPicksAndClosing)
{
    platform::Device::current()->setBrightness(0.4);
    QPointer<KVRVideoShareView> panel = openSharePanel();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->parentWidget(), window->overlayParent());
    EXPECT_NEAR(panel->contentView()->frame().x(), 667.0 * 2 / 3, 1);
    EXPECT_FLOAT_EQ(panel->slider()->value(), 0.4f);
    panel->slider()->setValue(0.75f);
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
    EXPECT_NEAR(platform::Device::current()->brightness(), 0.75, 1e-6);
}
