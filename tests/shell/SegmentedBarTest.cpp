/*
 * Drives the segmented bar on the launched application's root view and checks its layout,
 * selection, scrolling and indicator line. Taps and programmatic changes report to a recording
 * delegate at once. The scroll and the line move by animations that the tests step through with
 * the virtual clock, the scroll first and the line after it.
 */
#include "shell/KVRSegmentedControl.h"
#include "tests/shell/ShellFixture.h"

#include "platform/overlays/AlertView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TestSupport.h"

#include <vector>

namespace {

// Records every index the bar reports, in order.
class Recorder : public KVRSegmentedControlDelegate
{
public:
    void hySegmentedControlSelectAtIndex(qint64 index, KVRSegmentedControl *) override { indexes.push_back(index); }
    std::vector<qint64> indexes;
};

class SegmentedBarTest : public ShellFixture
{
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        launch();
    }
    // A bar of n titles on the window's root view.
    KVRSegmentedControl *bar(int n, qreal width, qreal minimum, bool separators = false)
    {
        QStringList titles;
        for (int i = 0; i < n; ++i)
            titles << QStringLiteral("第%1集").arg(i + 1);
        auto *control = new KVRSegmentedControl(0, 100, width, titles, 14, separators, minimum, &recorder,
                                                app->keyWindow()->rootViewController()->view());
        control->show();
        return control;
    }
    // The line's x and the scroll's x offset are the two values the animations move.
    qreal lineX(KVRSegmentedControl *control) { return control->bottomLineView()->frame().x(); }
    qreal offset(KVRSegmentedControl *control) { return control->scrollView()->contentOffset().x(); }

    Recorder recorder;
};

} // namespace

TEST_F(SegmentedBarTest, FourSegmentsFitAndOnlyTheLineMoves)
{
    // A width of 320 with 4 segments gives 80 each, above the minimum of 60. So segment 3 starts
    // at 240 with tag 1000 + 3, and the line is inset by 5 on each side: x 5, width 70.
    KVRSegmentedControl *control = bar(4, 320, 60);
    EXPECT_EQ(control->frame(), QRectF(0, 100, 320, 40));
    EXPECT_EQ(control->array4Btn().at(3)->frame(), QRectF(240, 0, 80, 40));
    EXPECT_EQ(control->array4Btn().at(3)->tag(), 1003);
    EXPECT_TRUE(control->array4Btn().at(0)->isSelected());
    EXPECT_EQ(control->bottomLineView()->frame(), QRectF(5, 36, 70, 4));
    EXPECT_TRUE(recorder.indexes.empty()); // the first selection is not reported

    // After the tap the line reaches 240 + 5 = 245, and with only four segments nothing scrolls.
    platform::testing::tap(control->array4Btn().at(3));
    EXPECT_EQ(recorder.indexes, std::vector<qint64> {3}); // at once, before the animation
    platform::testing::advance(KVRSegmentedControl::kLineMs + 20);
    EXPECT_DOUBLE_EQ(lineX(control), 245);
    EXPECT_DOUBLE_EQ(offset(control), 0);
    EXPECT_TRUE(control->array4Btn().at(3)->isSelected());
    EXPECT_FALSE(control->array4Btn().at(0)->isSelected());
}

TEST_F(SegmentedBarTest, TenSegmentsScrollThenMoveTheLine)
{
    // Ten segments of 375 / 10 = 37.5 would fall under the minimum of 80, so each is 80 and the
    // content is 800 wide.
    KVRSegmentedControl *control = bar(10, 375, 80);
    EXPECT_EQ(control->scrollView()->contentSize(), QSizeF(800, 40));
    // Index 5 at x 400 is expected at offset 280, index 8 at x 640 stops at 480, and index 1 keeps
    // offset 0.
    const struct
    {
        int index;
        qreal offset;
    } steps[] = {{1, 0}, {5, 280}, {8, 480}};
    for (const auto &step : steps) {
        const qreal lineBefore = lineX(control);
        control->changeSegmentedControlWithIndex(step.index);
        platform::testing::advance(KVRSegmentedControl::kScrollMs + 5);
        EXPECT_DOUBLE_EQ(offset(control), step.offset) << step.index;
        // Only when the line has to move can the test see it still waiting after the scroll's time
        // has passed.
        if (lineBefore != step.index * 80 + 5) {
            EXPECT_NE(lineX(control), step.index * 80 + 5) << "the line waits for the scroll";
        }
        platform::testing::advance(KVRSegmentedControl::kLineMs + 20);
        EXPECT_DOUBLE_EQ(lineX(control), step.index * 80 + 5) << step.index;
    }
    // Programmatic changes report their index just like taps.
    EXPECT_EQ(recorder.indexes, (std::vector<qint64> {1, 5, 8}));
}

TEST_F(SegmentedBarTest, FiveFittingSegmentsStillScrollByTheMinimumWidth)
{
    // 375 / 5 = 75 is above the minimum of 60, yet with five segments the bar still scrolls:
    // segment 2 at x 150 brings the offset to 60.
    KVRSegmentedControl *control = bar(5, 375, 60);
    EXPECT_EQ(control->array4Btn().at(2)->frame().width(), 75);
    platform::testing::tap(control->array4Btn().at(2));
    platform::testing::advance(KVRSegmentedControl::kScrollMs + KVRSegmentedControl::kLineMs + 40);
    EXPECT_DOUBLE_EQ(offset(control), 60);
    EXPECT_EQ(recorder.indexes, std::vector<qint64> {2});
}

TEST_F(SegmentedBarTest, AnIndexPastTheEndShowsTheAlertAndSelectsNothing)
{
    KVRSegmentedControl *control = bar(3, 375, 60);
    // Both one past the end and a negative index are refused.
    for (qint64 bad : {qint64(3), qint64(-1)}) {
        control->changeSegmentedControlWithIndex(bad);
        auto alerts = app->keyWindow()->findChildren<platform::AlertView *>();
        ASSERT_EQ(alerts.size(), 1) << bad;
        EXPECT_EQ(alerts.first()->title(), QStringLiteral("提示"));
        EXPECT_EQ(alerts.first()->message(), QStringLiteral("index 超出范围"));
        ASSERT_EQ(alerts.first()->numberOfButtons(), 1);
        EXPECT_EQ(alerts.first()->buttonTitleAtIndex(0), QStringLiteral("ok"));
        // Deleting each alert keeps the count at one for the next bad index.
        delete alerts.first();
    }
    EXPECT_TRUE(recorder.indexes.empty());
    // The selection stays where it was after a refused index.
    EXPECT_TRUE(control->array4Btn().at(0)->isSelected());

    // Index 0 is already selected, yet selecting it in code is still reported, unlike the
    // selection the bar starts with.
    control->changeSegmentedControlWithIndex(0);
    EXPECT_EQ(recorder.indexes, std::vector<qint64> {0});
}

TEST_F(SegmentedBarTest, SeparatorsOnlyWhenAskedAndThereAreSeveralSegments)
{
    // Separators are told apart from other subviews as plain views exactly 1 wide.
    auto separators = [](KVRSegmentedControl *control) {
        int count = 0;
        for (QWidget *view : control->scrollView()->subviews()) {
            auto *plain = qobject_cast<platform::View *>(view);
            if (plain && plain->frame().width() == 1)
                ++count;
        }
        return count;
    };
    KVRSegmentedControl *withLines = bar(4, 320, 60, true);
    // Four segments give three separators, one between each pair, while a single segment gives
    // none even when asked.
    EXPECT_EQ(separators(withLines), 3);
    EXPECT_EQ(separators(bar(4, 320, 60, false)), 0);
    EXPECT_EQ(separators(bar(1, 320, 60, true)), 0);
    const QList<QWidget *> views = withLines->scrollView()->subviews();
    auto first = std::find_if(views.begin(), views.end(), [](QWidget *v) {
        auto *plain = qobject_cast<platform::View *>(v);
        return plain && plain->frame().width() == 1;
    });
    ASSERT_NE(first, views.end());
    // The first separator sits at the right edge of segment 0, x 80 − 1, and covers the middle two
    // thirds of the 40-high bar: 20/3 + 80/3 + 20/3 = 40.
    EXPECT_EQ(qobject_cast<platform::View *>(*first)->frame(), QRectF(79, 20.0 / 3, 1, 80.0 / 3));
}
