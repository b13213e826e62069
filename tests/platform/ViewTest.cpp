/*
 * Exercises the platform UI layer under the shared PlatformTest fixture: tag lookup through the
 * view tree, LivePointer dropping a dying View, hidden state across reparenting, animations driven
 * by the fixture's advance() clock, autoresizing, text measuring and button state fallbacks. The
 * cache tests count textLayouts() and titleMeasures() across repeated grab() calls. They also
 * compare each changed widget's image with one from a freshly built widget given the same
 * settings, so a cache that skips needed work shows up as a pixel difference. The last test
 * launches a ViewController and checks glyph rendering inside the key window.
 */
#include "tests/platform/Fixture.h"

#include "platform/foundation/LivePointer.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

#include <QLineEdit>

#include <functional>

using namespace platform;
using namespace platform::testing;

using ViewTest = PlatformTest;

TEST_F(ViewTest, ViewWithTagFindsAnyTaggedDescendant)
{
    View root(QRectF(0, 0, 100, 100));
    auto *label = new Label;
    label->setTag(10000);
    auto *inner = new View;
    root.addSubview(inner);
    // The label sits two levels down, under inner, so the lookup must descend the tree rather than
    // check direct children only.
    inner->addSubview(label);
    auto *plain = new QLineEdit;
    // A plain QLineEdit, not a View, is tagged through setTagOf, so the search must cover any
    // widget child, not only View subclasses.
    setTagOf(plain, 7);
    root.addSubview(plain);

    EXPECT_EQ(root.viewWithTag(10000), label);
    EXPECT_EQ(root.viewWithTag(7), plain);
    // No widget carries tag 3 yet, so the lookup must return nullptr rather than any fallback.
    EXPECT_EQ(root.viewWithTag(3), nullptr);
    root.setTag(3);
    EXPECT_EQ(root.viewWithTag(3), &root); // the view itself counts
}

// Children are deleted by QWidget's destructor, after View's own has run: from there on the
// view must no longer be handed out as a View (reading it as one would be undefined).
TEST_F(ViewTest, LivePointerLetsGoOfAViewOnceItsOwnDestructorHasRun)
{
    // Probe's destructor runs when QWidget's destructor deletes the children, which is after ~View
    // has finished; it records whether the LivePointer still reported the view at that moment.
    struct Probe : QWidget
    {
        LivePointer<View> *watched = nullptr;
        bool *result = nullptr;
        ~Probe() override { *result = watched->data() != nullptr; }
    };
    auto *view = new View;
    LivePointer<View> pointer(view);
    // Starts true so that the test fails if the probe's destructor never ran.
    bool childSawView = true;
    auto *probe = new Probe;
    probe->watched = &pointer;
    probe->result = &childSawView;
    // As a subview the probe is one of the view's QWidget children, so deleting the view deletes
    // the probe too.
    view->addSubview(probe);

    EXPECT_EQ(pointer.data(), view);
    // The implicit conversion to View * must agree with data() while the view lives.
    EXPECT_EQ(static_cast<View *>(pointer), view);
    delete view;
    EXPECT_FALSE(childSawView);
    EXPECT_TRUE(pointer.isNull());
}

TEST_F(ViewTest, HiddenStateSurvivesMovingBetweenSuperviews)
{
    View a, b;
    auto *child = new View;
    child->setHidden(true);
    a.addSubview(child);
    child->removeFromSuperview();
    // Qt's setParent leaves a widget invisible until it is shown again, so the hidden flag read
    // back here must survive a move in both directions: true after the first move, false after the
    // second.
    b.addSubview(child);
    EXPECT_TRUE(child->isHidden());
    child->setHidden(false);
    child->removeFromSuperview();
    a.addSubview(child);
    EXPECT_FALSE(child->isHidden());
    delete child;
}

TEST_F(ViewTest, AnimationRunsOnTheVirtualClockAndCompletesOnce)
{
    View v(QRectF(0, 0, 100, 100));
    int completions = 0;
    bool finished = false;
    // The completion runs with whether the animation finished; the changes made in the animations
    // block become the end values reached over 300 units of the fixture's clock.
    Animation::animate(
        300,
        [&] {
            v.setFrame(QRectF(100, 0, 100, 100));
            v.setAlpha(0);
        },
        [&](bool f) {
            ++completions;
            finished = f;
        });
    EXPECT_EQ(v.frame().x(), 0); // nothing moves until time passes
    // At 150 of 300 both values lie strictly between start and end: x inside 0..100 and alpha
    // still above 0.
    advance(150);
    EXPECT_GT(v.frame().x(), 0);
    EXPECT_LT(v.frame().x(), 100);
    EXPECT_GT(v.alpha(), 0);
    // 150 + 200 = 350 passes the 300 duration, so the end values are reached and the completion
    // has run exactly once, with true.
    advance(200);
    EXPECT_EQ(v.frame(), QRectF(100, 0, 100, 100));
    EXPECT_EQ(v.alpha(), 0);
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(finished);
    // More time must neither call the completion again nor leave the animation counted as running.
    advance(1000);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(Animation::runningCount(), 0);
}

TEST_F(ViewTest, AutoresizingKeepsFlexibleEdges)
{
    View parent(QRectF(0, 0, 375, 667));
    auto *bottomBar = new View(QRectF(0, 617, 375, 50));
    bottomBar->setAutoresizingMask(FlexibleWidth | FlexibleTopMargin);
    parent.addSubview(bottomBar);
    // The parent goes from 375x667 to 667x375, so its width grows by 292 and its height shrinks by
    // 292. FlexibleWidth gives the bar all of the width change (375 + 292 = 667);
    // FlexibleTopMargin gives the height change to the top margin (617 - 292 = 325), keeping the
    // 50-pixel bar against the bottom.
    parent.setFrame(QRectF(0, 0, 667, 375));
    EXPECT_EQ(bottomBar->frame(), QRectF(0, 325, 667, 50));
}

TEST_F(ViewTest, LabelMeasuresAndWrapsText)
{
    const QFont font = systemFont(14);
    const QSizeF one = measureText(QStringLiteral("今日推荐"), font, QSizeF(1000, 1000));
    EXPECT_GT(one.width(), 40);
    // A line limit of 0 lets the text wrap freely inside 60 pixels; the bound of 2.5 single-line
    // heights requires at least three lines.
    const QSizeF wrapped = measureText(QStringLiteral("今日推荐今日推荐今日推荐"), font, QSizeF(60, 1000), 0);
    EXPECT_LE(wrapped.width(), 60);
    EXPECT_GT(wrapped.height(), 2.5 * one.height());
    // A limit of 2 caps the same text at two lines, so its height must fall between 1.5 and 2.5
    // line heights.
    const QSizeF limited = measureText(QStringLiteral("今日推荐今日推荐今日推荐"), font, QSizeF(60, 1000), 2);
    EXPECT_GT(limited.height(), 1.5 * one.height());
    EXPECT_LT(limited.height(), 2.5 * one.height());
    // Empty text measures as zero by zero, not as the height of one empty line.
    EXPECT_EQ(measureText(QString(), font, QSizeF(100, 100)), QSizeF(0, 0));
}

TEST_F(ViewTest, ButtonShowsTheImageAndTitleOfItsState)
{
    Button b(QRectF(0, 0, 80, 40));
    QPixmap normal(10, 10), selected(12, 12);
    normal.fill(Qt::red);
    selected.fill(Qt::blue);
    b.setImage(normal);
    b.setImage(selected, StateSelected);
    b.setTitle(QStringLiteral("推荐"));
    b.setTitleColor(QColor(25, 137, 244), StateSelected);
    // Before selection the normal image is current; the two images are told apart by size, 10x10
    // against 12x12.
    EXPECT_EQ(b.currentImage().size(), QSize(10, 10));
    b.setSelected(true);
    EXPECT_EQ(b.currentImage().size(), QSize(12, 12));
    EXPECT_EQ(b.currentTitle(), QStringLiteral("推荐")); // falls back to the normal title
    EXPECT_EQ(b.currentTitleColor(), QColor(25, 137, 244));
}

// A label keeps its laid-out lines until its text, font, size or a setting that places the
// lines changes; what it draws is what a new label with the same settings draws.
TEST_F(ViewTest, LabelLaysOutItsTextAgainOnlyWhenItChanges)
{
    struct Case
    {
        const char *name;
        std::function<void(Label &)> change;
        bool laysOutAgain;
    };
    // Each case pairs a change with whether it must lay the text out again. Colour and alignment
    // are expected to redraw from the kept lines, and setting the same text or the same 15-point
    // font that settle set must count as no change.
    const Case cases[] = {
        {"nothing", [](Label &) {}, false},
        {"the same text", [](Label &l) { l.setText(QStringLiteral("今日推荐 热门电影 最新剧集")); }, false},
        {"the colour", [](Label &l) { l.setTextColor(Qt::red); }, false},
        {"the alignment", [](Label &l) { l.setTextAlignment(TextAlignment::Right); }, false},
        {"the same font", [](Label &l) { l.setFont(systemFont(15)); }, false},
        {"the text", [](Label &l) { l.setText(QStringLiteral("猜你喜欢")); }, true},
        {"the font", [](Label &l) { l.setFont(systemFont(19)); }, true},
        {"the width", [](Label &l) { l.setFrame(QRectF(0, 0, 90, 60)); }, true},
        {"the height", [](Label &l) { l.setFrame(QRectF(0, 0, 160, 20)); }, true},
        {"the lines", [](Label &l) { l.setNumberOfLines(1); }, true},
        {"shrinking to fit", [](Label &l) { l.setAdjustsFontSizeToFitWidth(true); }, true},
    };
    // settle prepares both the painted label and the fresh one, so the two differ only in whether
    // the case's change came after a paint.
    const auto settle = [](Label &l) {
        l.setFont(systemFont(15));
        l.setNumberOfLines(0);
        l.setText(QStringLiteral("今日推荐 热门电影 最新剧集"));
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Label label(QRectF(0, 0, 160, 60));
        settle(label);
        grab(&label);
        // Although settle called three setters, the first paint lays the text out exactly once, so
        // the setters must leave layout to painting.
        const int before = label.textLayouts();
        EXPECT_EQ(before, 1);
        grab(&label);
        EXPECT_EQ(label.textLayouts(), before); // a repaint reuses the lines
        c.change(label);
        // Any needed layout happens in this grab; its image is kept to compare with the fresh
        // label.
        const QImage drawn = grab(&label);
        EXPECT_EQ(label.textLayouts(), before + (c.laysOutAgain ? 1 : 0));

        // fresh gets the same frame, settings and change but was never painted before, so equal
        // images show that reused lines are not stale.
        Label fresh(label.frame());
        settle(fresh);
        c.change(fresh);
        EXPECT_EQ(grab(&fresh), drawn);
    }
}

// A button measures its title once per title and font, whatever the paints and sizes between.
TEST_F(ViewTest, ButtonMeasuresItsTitleAgainOnlyWhenTheTitleOrItsFontChanges)
{
    struct Case
    {
        const char *name;
        std::function<void(Button &)> change;
        bool measuresAgain;
    };
    // Selecting counts as a new measure because settle gives StateSelected its own title, so the
    // current title changes. A font set through titleLabel must be noticed just like one set on
    // the button.
    const Case cases[] = {
        {"nothing", [](Button &) {}, false},
        {"the width", [](Button &b) { b.setFrame(QRectF(0, 0, 40, 40)); }, false},
        {"the colour", [](Button &b) { b.setTitleColor(Qt::red); }, false},
        {"the title", [](Button &b) { b.setTitle(QStringLiteral("收藏")); }, true},
        {"the state's title", [](Button &b) { b.setSelected(true); }, true},
        {"the font", [](Button &b) { b.setFont(systemFont(12)); }, true},
        {"the label's font", [](Button &b) { b.titleLabel()->setFont(systemFont(22)); }, true},
    };
    const auto settle = [](Button &b) {
        b.setTitle(QStringLiteral("推荐影片"));
        b.setTitle(QStringLiteral("已选"), StateSelected);
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Button button(QRectF(0, 0, 120, 40));
        settle(button);
        grab(&button);
        // before is read after the first paint, so whatever measuring that paint needed is
        // included; only the increase after the change is checked.
        const int before = button.titleMeasures();
        grab(&button);
        EXPECT_EQ(button.titleMeasures(), before);
        c.change(button);
        const QImage drawn = grab(&button);
        EXPECT_EQ(button.titleMeasures(), before + (c.measuresAgain ? 1 : 0));

        Button fresh(button.frame());
        settle(fresh);
        c.change(fresh);
        EXPECT_EQ(grab(&fresh), drawn);
    }
}

TEST_F(ViewTest, ChineseTextRendersAsGlyphsNotBoxes)
{
    launch(new ViewController);
    auto *label = new Label(QRectF(20, 100, 300, 40));
    label->setFont(systemFont(18));
    // The label goes into the root view controller's view so that it is painted inside the
    // launched key window.
    app->keyWindow()->rootViewController()->view()->addSubview(label);
    EXPECT_TRUE(widgetShowsGlyphs(label, QStringLiteral("推荐 分类 我的")));
    // The check itself must catch boxes: characters that no font has draw as boxes.
    EXPECT_FALSE(widgetShowsGlyphs(label, QStringLiteral("\uE100\uE101\uE102")));
    EXPECT_FALSE(grab(app->keyWindow()).isNull());
}
