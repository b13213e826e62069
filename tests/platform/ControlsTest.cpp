/*
 * Tests the basic controls on the root view of a launched ViewController: slider dragging and its
 * events, paging in a ScrollView, delegate reports during an animated content offset, range
 * clamping in PageControl and TextField editing events. Touches come from the fixture's pan, tap
 * and typing helpers, and time from its simulated clock.
 */
#include "tests/platform/Fixture.h"

#include "platform/ui/Animation.h"
#include "platform/ui/Controls.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/View.h"

#include <QLineEdit>

using namespace platform;
using namespace platform::testing;

namespace {

class ControlsTest : public PlatformTest
{
protected:
    // The base SetUp runs first so that app exists; advance(0) lets launch finish before tests add
    // subviews to root.
    void SetUp() override
    {
        PlatformTest::SetUp();
        launch(new ViewController);
        root = app->keyWindow()->rootViewController()->view();
        advance(0);
    }
    View *root = nullptr;
};

TEST_F(ControlsTest, SliderFollowsTheThumbAndReportsItsTouches)
{
    // At value 0 the thumb sits at the left end of the 228-point track.
    auto *slider = new Slider(QRectF(20, 200, 228, 30));
    root->addSubview(slider);
    QStringList events;
    slider->addTarget([&](Control *) { events << "down"; }, TouchDown);
    slider->addTarget([&](Control *s) { events << QString::number(static_cast<Slider *>(s)->value(), 'f', 1); },
                      ValueChanged);
    // The touch end is logged on either TouchUpInside or TouchCancel, so the check holds however
    // the drag ends.
    slider->addTarget([&](Control *) { events << "up"; }, TouchUpInside | TouchCancel);

    // The thumb sits at the left end for 0; drag it to the middle of the track.
    const QPointF thumb = slider->thumbRect().center();
    const qreal middle = slider->width() / 2.0;
    // A 100 ms drag in 2 steps from the thumb to the middle leaves the value near 0.5 and logs a
    // "0.5" ValueChanged entry between down and up.
    pan(slider, thumb, QPointF(middle, thumb.y()), 100, 2);
    EXPECT_NEAR(slider->value(), 0.5, 0.02);
    ASSERT_GE(events.size(), 3);
    EXPECT_EQ(events.first(), "down");
    EXPECT_EQ(events.last(), "up");
    EXPECT_TRUE(events.contains("0.5"));

    // A drag that starts away from the thumb leaves the value alone.
    events.clear();
    // The drag starts 5 points from the right end, away from the thumb now in the middle, so it
    // yields only down and up.
    pan(slider, QPointF(slider->width() - 5, thumb.y()), QPointF(slider->width() - 60, thumb.y()), 100, 2);
    EXPECT_NEAR(slider->value(), 0.5, 0.02);
    EXPECT_EQ(events, (QStringList {"down", "up"}));
}

struct PagingCase
{
    const char *name;
    qreal dragX; // negative: towards later pages
    int durationMs;
    int page; // page settled on, starting from page 1
};

class PagingTest : public ControlsTest, public ::testing::WithParamInterface<PagingCase>
{};

// Three 300-point pages (content 900 wide), starting on page 1 at offset 300, and each case
// settles on offset 300 × page. A 60-point drag over a second stays put and a 200-point one moves
// on; a 60-point flick in 100 ms moves back a page, and a 280-point flick stops at page 2, the
// last.
TEST_P(PagingTest, DragsSettleOnWholePages)
{
    const PagingCase &tc = GetParam();
    auto *scroll = new ScrollView(QRectF(0, 100, 300, 150));
    scroll->setPagingEnabled(true);
    scroll->setContentSize(QSizeF(900, 150));
    scroll->setContentOffset(QPointF(300, 0));
    root->addSubview(scroll);
    pan(scroll, QPointF(150, 75), QPointF(150 + tc.dragX, 75), tc.durationMs, 10);
    advance(400);
    EXPECT_EQ(scroll->contentOffset(), QPointF(300 * tc.page, 0));
}

INSTANTIATE_TEST_SUITE_P(Cases, PagingTest,
                         ::testing::Values(PagingCase {"ShortSlowDragStays", -60, 1000, 1},
                                           PagingCase {"LongSlowDragMoves", -200, 1000, 2},
                                           PagingCase {"ShortFlickMoves", 60, 100, 0},
                                           PagingCase {"FlickPastTheEndStops", -280, 100, 2}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(ControlsTest, AnimatedOffsetReportsEveryStepAndUserScrollingCanBeOff)
{
    class Watcher : public ScrollViewDelegate
    {
    public:
        void scrollViewDidScroll(ScrollView *s) override { offsets.push_back(s->contentOffset().x()); }
        std::vector<qreal> offsets;
    } watcher;
    auto *scroll = new ScrollView(QRectF(0, 100, 300, 150));
    scroll->setContentSize(QSizeF(0, 450));
    // With scrolling off, a user drag moves nothing and the delegate is never called.
    scroll->setScrollEnabled(false);
    scroll->setDelegate(&watcher);
    root->addSubview(scroll);

    pan(scroll, QPointF(150, 140), QPointF(150, 10));
    advance(400);
    EXPECT_EQ(scroll->contentOffset(), QPointF(0, 0));
    EXPECT_TRUE(watcher.offsets.empty());

    // Programs still move it, here as the carousels do, in a half-second animation.
    Animation::animate(500, [&] { scroll->setContentOffset(QPointF(300, 20)); });
    advance(250);
    EXPECT_GT(watcher.offsets.size(), 3u);
    advance(300);
    EXPECT_EQ(scroll->contentOffset(), QPointF(300, 20));
    EXPECT_TRUE(std::is_sorted(watcher.offsets.begin(), watcher.offsets.end()));
    // The delegate lives on this test's stack while the scroll view stays in root, so it is
    // cleared before the test returns.
    scroll->setDelegate(nullptr);
}

TEST_F(ControlsTest, PageControlKeepsItsPageInRange)
{
    PageControl pages;
    pages.setCurrentPage(3);
    EXPECT_EQ(pages.currentPage(), 0); // no pages yet
    // A page past the end clamps to the last one (9 becomes 3 with 4 pages); shrinking to 2 pages
    // pulls 3 down to 1, and -1 clamps to 0.
    pages.setNumberOfPages(4);
    pages.setCurrentPage(9);
    EXPECT_EQ(pages.currentPage(), 3);
    pages.setNumberOfPages(2);
    EXPECT_EQ(pages.currentPage(), 1);
    pages.setCurrentPage(-1);
    EXPECT_EQ(pages.currentPage(), 0);
}

TEST_F(ControlsTest, TextFieldReportsEditingAndTheReturnKey)
{
    class Delegate : public TextFieldDelegate
    {
    public:
        void textFieldDidBeginEditing(TextField *) override { log << "begin"; }
        bool textFieldShouldReturn(TextField *f) override
        {
            log << "return:" + f->text();
            return true;
        }
        QStringList log;
    } delegate;
    auto *field = new TextField(QRectF(10, 100, 300, 30));
    field->setPlaceholder(QStringLiteral("搜索影片"));
    field->setPlaceholderColor(QColor(150, 150, 150));
    field->setDelegate(&delegate);
    root->addSubview(field);
    int changes = 0;
    field->addTarget([&](Control *) { ++changes; }, EditingChanged);
    int exits = 0;
    field->addTarget([&](Control *) { ++exits; }, EditingDidEndOnExit);

    tap(field);
    // Two typed characters give two EditingChanged events; return fires EditingDidEndOnExit once
    // and calls shouldReturn with the full text.
    typeText(field->editor(), QStringLiteral("西游"));
    typeReturn(field->editor());
    EXPECT_EQ(field->text(), QStringLiteral("西游"));
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(delegate.log, (QStringList {"begin", QStringLiteral("return:西游")}));
    // The placeholder colour is set on the editor's PlaceholderText palette role.
    EXPECT_EQ(field->editor()->palette().color(QPalette::PlaceholderText), QColor(150, 150, 150));
    // The delegate lives on this test's stack while the field stays in root, so it is cleared
    // before the test returns.
    field->setDelegate(nullptr);
}

} // namespace
