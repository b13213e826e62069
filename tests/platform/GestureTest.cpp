#include "tests/platform/Fixture.h"

#include "platform/ui/Button.h"
#include "platform/ui/Gesture.h"
#include "platform/ui/View.h"

using namespace platform;
using namespace platform::testing;

namespace {

class GestureTest : public PlatformTest
{
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        launch(new ViewController);
        root = app->keyWindow()->rootViewController()->view();
        area = new View(QRectF(0, 100, 375, 400));
        area->setBackgroundColor(Qt::gray);
        root->addSubview(area);
        advance(0);
    }
    View *root = nullptr;
    View *area = nullptr;
};

struct TapCase
{
    const char *name;
    int taps; // taps made
    int gapMs; // between them
    int singles; // expected single-tap actions
    int doubles; // expected double-tap actions
};

class SingleWaitsForDouble : public GestureTest, public ::testing::WithParamInterface<TapCase>
{};

TEST_P(SingleWaitsForDouble, OnlyTheRightRecognizerFires)
{
    const TapCase &tc = GetParam();
    int singles = 0, doubles = 0;
    auto *single = new TapGestureRecognizer(area, [&](GestureRecognizer *) { ++singles; });
    auto *twice = new TapGestureRecognizer(area, [&](GestureRecognizer *) { ++doubles; });
    twice->setNumberOfTapsRequired(2);
    single->requireGestureRecognizerToFail(twice);

    for (int i = 0; i < tc.taps; ++i) {
        if (i > 0)
            advance(tc.gapMs);
        tap(area);
    }
    // Nothing fires while the double tap may still come.
    if (tc.taps == 1) {
        EXPECT_EQ(singles, 0);
    }
    advance(TapGestureRecognizer::MaxTapIntervalMs + 1);
    EXPECT_EQ(singles, tc.singles);
    EXPECT_EQ(doubles, tc.doubles);
}

INSTANTIATE_TEST_SUITE_P(Cases, SingleWaitsForDouble,
                         ::testing::Values(TapCase {"OneTap", 1, 0, 1, 0}, TapCase {"QuickDouble", 2, 100, 0, 1},
                                           TapCase {"SlowDoubleIsTwoSingles", 2, 500, 2, 0},
                                           TapCase {"TwoDoubles", 4, 100, 0, 2}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(GestureTest, PanReportsStatesTranslationAndVelocity)
{
    std::vector<GestureState> states;
    QPointF translation, velocity, location;
    auto *panner = new PanGestureRecognizer(area, [&](GestureRecognizer *g) {
        auto *p = static_cast<PanGestureRecognizer *>(g);
        states.push_back(p->state());
        translation = p->translationInView(area);
        velocity = p->velocityInView(area);
        location = p->locationInView(area);
    });
    (void)panner;
    // 100 points right and 50 down in 100 ms: 1000 and 500 points per second.
    pan(area, QPointF(50, 50), QPointF(150, 100), 100, 10);
    ASSERT_GE(states.size(), 3u);
    EXPECT_EQ(states.front(), GestureState::Began);
    EXPECT_EQ(states[1], GestureState::Changed);
    EXPECT_EQ(states.back(), GestureState::Ended);
    EXPECT_EQ(translation, QPointF(100, 50));
    EXPECT_NEAR(velocity.x(), 1000, 1);
    EXPECT_NEAR(velocity.y(), 500, 1);
    EXPECT_EQ(location, QPointF(150, 100));
}

TEST_F(GestureTest, SetTranslationRestartsTheMeasure)
{
    QPointF last;
    new PanGestureRecognizer(area, [&](GestureRecognizer *g) {
        auto *p = static_cast<PanGestureRecognizer *>(g);
        if (p->state() == GestureState::Began || p->state() == GestureState::Changed) {
            last = p->translationInView();
            p->setTranslation(QPointF());
        }
    });
    press(area, QPointF(10, 10));
    moveTo(area, QPointF(30, 10), 16); // begins
    moveTo(area, QPointF(35, 10), 16);
    EXPECT_EQ(last, QPointF(5, 0));
    moveTo(area, QPointF(37, 12), 16);
    EXPECT_EQ(last, QPointF(2, 2));
    release(area, QPointF(37, 12));
}

TEST_F(GestureTest, ButtonsKeepTheirTapsButLoseTouchesToAPan)
{
    int areaTaps = 0, upInside = 0, cancels = 0, pans = 0;
    new TapGestureRecognizer(area, [&](GestureRecognizer *) { ++areaTaps; });
    new PanGestureRecognizer(area, [&](GestureRecognizer *g) {
        if (g->state() == GestureState::Ended)
            ++pans;
    });
    auto *button = new Button(QRectF(100, 100, 80, 40));
    button->setTitle(QStringLiteral("播放"));
    area->addSubview(button);
    button->addTarget([&](Control *) { ++upInside; }, TouchUpInside);
    button->addTarget([&](Control *) { ++cancels; }, TouchCancel);

    tap(button);
    advance(400);
    EXPECT_EQ(upInside, 1);
    EXPECT_EQ(areaTaps, 0);

    pan(button, QPointF(10, 10), QPointF(70, 10));
    EXPECT_EQ(pans, 1);
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(upInside, 1);

    tap(area, QPointF(10, 10));
    advance(400);
    EXPECT_EQ(areaTaps, 1);
}

TEST_F(GestureTest, TouchesPassThroughViewsThatTakeNone)
{
    int taps = 0;
    new TapGestureRecognizer(area, [&](GestureRecognizer *) { ++taps; });
    auto *cover = new View(QRectF(area->frame()));
    root->addSubview(cover);
    new TapGestureRecognizer(cover, [](GestureRecognizer *) { FAIL() << "cover took a touch"; });

    cover->setUserInteractionEnabled(false);
    tap(area);
    cover->setUserInteractionEnabled(true);
    cover->setAlpha(0);
    tap(area);
    advance(400);
    EXPECT_EQ(taps, 2);
}

// The widget under the finger goes away mid-pan (a spinner that ends, a pop-up removed): the
// release never reaches anyone, so the pan must end as cancelled rather than stay in progress.
TEST_F(GestureTest, APanWhoseTouchedWidgetGoesAwayIsCancelled)
{
    std::vector<GestureState> states;
    new PanGestureRecognizer(area, [&](GestureRecognizer *g) { states.push_back(g->state()); });
    auto *cover = new View(QRectF(0, 0, 200, 200));
    area->addSubview(cover);
    new TapGestureRecognizer(cover, [](GestureRecognizer *) { FAIL() << "the cover's tap fired"; });

    press(cover, QPointF(20, 20));
    moveTo(cover, QPointF(60, 20), 16);
    moveTo(cover, QPointF(80, 20), 16);
    ASSERT_EQ(states.back(), GestureState::Changed);
    delete cover;
    release(area, QPointF(80, 20));
    advance(0);
    EXPECT_EQ(states.back(), GestureState::Cancelled);
    EXPECT_EQ(std::count(states.begin(), states.end(), GestureState::Cancelled), 1);

    // The next touch starts afresh.
    states.clear();
    pan(area, QPointF(20, 20), QPointF(120, 20));
    ASSERT_FALSE(states.empty());
    EXPECT_EQ(states.front(), GestureState::Began);
    EXPECT_EQ(states.back(), GestureState::Ended);
}

TEST_F(GestureTest, DisabledRecognizerSeesNothing)
{
    int taps = 0;
    auto *recognizer = new TapGestureRecognizer(area, [&](GestureRecognizer *) { ++taps; });
    recognizer->setEnabled(false);
    tap(area);
    advance(400);
    EXPECT_EQ(taps, 0);
}

} // namespace

namespace {

// A pan inside the view of an edge swipe waits for the swipe, whether or not it was told to: a drag
// away from the edge is the swipe's, any other drag from the edge goes to the pan as soon as it has
// moved, not on release.
TEST_F(GestureTest, APanInsideAnEdgeSwipesViewGetsEveryOtherDragAtOnce)
{
    const struct
    {
        const char *name;
        QPointF from, to;
        bool swiped, panned;
    } cases[] = {
        {"away from the edge", {3, 200}, {200, 200}, true, false},
        {"down along the edge", {3, 300}, {3, 100}, false, true},
        {"towards the edge from inside", {200, 200}, {50, 200}, false, true},
    };
    for (const bool told : {true, false})
        for (const auto &c : cases) {
            auto *inner = new View(QRectF(0, 0, 375, 400), area);
            inner->show();
            int swipes = 0;
            std::vector<GestureState> panStates;
            auto *edge = new EdgeSwipeGestureRecognizer(area, [&](GestureRecognizer *g) {
                if (g->state() == GestureState::Ended)
                    ++swipes;
            });
            auto *panner
                = new PanGestureRecognizer(inner, [&](GestureRecognizer *g) { panStates.push_back(g->state()); });
            if (told)
                panner->requireGestureRecognizerToFail(edge);
            press(inner, c.from);
            moveTo(inner, c.from + (c.to - c.from) / 2, 50);
            const bool pannedBeforeRelease = !panStates.empty();
            moveTo(inner, c.to, 50);
            release(inner, c.to);
            EXPECT_EQ(swipes > 0, c.swiped) << c.name << (told ? ", told to wait" : "");
            EXPECT_EQ(pannedBeforeRelease, c.panned) << c.name << (told ? ", told to wait" : "");
            delete edge;
            delete inner;
        }
}

} // namespace
