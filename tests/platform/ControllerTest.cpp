/*
 * Checks view-controller containment and navigation: pushes, pops, edge swipes, tab switches,
 * modal presentation, rotation, the status bar and bar layout. Screen writes each life-cycle and
 * rotation callback as "name event" into a log owned by the ControllerTest fixture, and take()
 * returns and clears that log, so each step's entries are compared in exact order. buildShell()
 * sets up a TabBarController with navigation stacks rooted at A and B. Tests advance the fixture
 * clock past a transition before reading the did-callbacks that wait for an animation, and
 * RotationTest runs the window-orientation rule over a table of cases.
 */
#include "tests/platform/Fixture.h"

#include "platform/ui/Animation.h"
#include "platform/ui/Control.h"
#include "platform/ui/Gesture.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/View.h"

#include <QTest>

#include <QStringList>

using namespace platform;
using namespace platform::testing;

namespace {

// A screen that writes its life cycle into a shared log.
class Screen : public ViewController
{
public:
    // The mask and autorotate flag default to portrait-only and no autorotation; the title is the
    // name, which the navigation bar shows and the next screen's back button reuses.
    Screen(QString name, QStringList *log, InterfaceOrientationMask mask = OrientationMaskPortrait,
           bool autorotate = false)
        : m_name(std::move(name))
        , m_log(log)
        , m_mask(mask)
        , m_autorotate(autorotate)
    {
        setTitle(m_name);
    }
    // Logging on destruction lets tests see when a stack deletes a popped screen; the log must
    // outlive every Screen.
    ~Screen() override { note("destroyed"); }

    bool shouldAutorotate() const override { return m_autorotate; }
    InterfaceOrientationMask supportedInterfaceOrientations() const override { return m_mask; }
    InterfaceOrientation preferredInterfaceOrientationForPresentation() const override
    {
        // Returns Portrait whenever the mask includes portrait, otherwise LandscapeRight; the
        // landscape-only L in the presentation test is therefore shown in LandscapeRight.
        return m_mask & OrientationMaskPortrait ? InterfaceOrientation::Portrait : InterfaceOrientation::LandscapeRight;
    }

protected:
    void viewDidLoad() override { note("load"); }
    void viewWillAppear(bool) override { note("willAppear"); }
    void viewDidAppear(bool) override { note("didAppear"); }
    void viewWillDisappear(bool) override { note("willDisappear"); }
    void viewDidDisappear(bool) override { note("didDisappear"); }
    void willRotateToInterfaceOrientation(InterfaceOrientation o, int) override
    {
        // The orientation is logged as its integer value, so expected strings such as "L
        // willRotate3" depend on the enum's numbering.
        note(QStringLiteral("willRotate%1").arg(int(o)));
    }
    void didRotateFromInterfaceOrientation(InterfaceOrientation o) override
    {
        note(QStringLiteral("didRotateFrom%1").arg(int(o)));
    }

private:
    // m_log is borrowed, not owned.
    void note(const QString &what) { m_log->append(m_name + " " + what); }
    QString m_name;
    QStringList *m_log;
    InterfaceOrientationMask m_mask;
    bool m_autorotate;
};

} // namespace

class ControllerTest : public PlatformTest
{
protected:
    // Tab shell with two navigation stacks rooted at A and B.
    void buildShell()
    {
        a = new Screen("A", &log);
        b = new Screen("B", &log);
        tabs = new TabBarController;
        navA = new NavigationController(a);
        navB = new NavigationController(b);
        // Tabs added one by one, as child screens.
        tabs->addChildViewController(navA);
        tabs->addChildViewController(navB);
        launch(tabs);
        // Runs work queued at zero delay, so A's load and appear entries are already logged when a
        // test first calls take().
        advance(0);
    }
    // Returns everything logged since the last call and empties the log, so each check sees only
    // one step's entries.
    QStringList take()
    {
        QStringList out = log;
        log.clear();
        return out;
    }

    QStringList log;
    Screen *a = nullptr;
    Screen *b = nullptr;
    TabBarController *tabs = nullptr;
    NavigationController *navA = nullptr;
    NavigationController *navB = nullptr;
};

TEST_F(ControllerTest, LifeCycleAcrossPushPopTabSwitchAndModal)
{
    buildShell();
    EXPECT_EQ(take(), (QStringList {"A load", "A willAppear", "A didAppear"}));

    auto *c = new Screen("C", &log);
    // The tab bar is expected to be hidden as soon as the push starts, before the animation has
    // run.
    c->setHidesBottomBarWhenPushed(true);
    navA->pushViewController(c, true);
    // An animated push logs load and the will-callbacks at once; the did-callbacks wait for
    // TransitionMs, which is advanced here with a 50 ms margin.
    EXPECT_EQ(take(), (QStringList {"C load", "A willDisappear", "C willAppear"}));
    EXPECT_TRUE(tabs->isTabBarHidden());
    advance(NavigationController::TransitionMs + 50);
    EXPECT_EQ(take(), (QStringList {"A didDisappear", "C didAppear"}));
    EXPECT_EQ(c->navigationController(), navA);
    EXPECT_EQ(c->tabBarController(), tabs);

    navA->popViewController(true);
    advance(NavigationController::TransitionMs + 50);
    // The stack deletes the popped C after its didDisappear, so "C destroyed" comes last.
    EXPECT_EQ(take(),
              (QStringList {"C willDisappear", "A willAppear", "C didDisappear", "A didAppear", "C destroyed"}));
    EXPECT_FALSE(tabs->isTabBarHidden());

    // Tapping the second button switches tabs without animation; B loads lazily on its first
    // selection, between A's two disappear callbacks.
    tap(tabs->tabBar()->findChildren<TabBarButton *>().at(1));
    EXPECT_EQ(take(), (QStringList {"A willDisappear", "B load", "B willAppear", "A didDisappear", "B didAppear"}));
    EXPECT_EQ(tabs->selectedIndex(), 1);

    auto *m = new Screen("M", &log);
    b->presentViewController(m, true);
    advance(400);
    EXPECT_EQ(take(), (QStringList {"M load", "B willDisappear", "M willAppear", "B didDisappear", "M didAppear"}));
    // The presenting controller is the tab container at the top of the hierarchy, not b, which
    // called present.
    EXPECT_EQ(m->presentingViewController(), tabs);
    m->dismissViewController(true);
    advance(400);
    EXPECT_EQ(take(),
              (QStringList {"M willDisappear", "B willAppear", "M didDisappear", "B didAppear", "M destroyed"}));
}

TEST_F(ControllerTest, PopToAScreenDropsTheOnesBetweenWithoutCallbacks)
{
    buildShell();
    auto *c = new Screen("C", &log);
    auto *d = new Screen("D", &log);
    navA->pushViewController(c, false);
    navA->pushViewController(d, false);
    take();
    // Only the top screen D gets disappear callbacks; C, which sits between D and A, is destroyed
    // without any callbacks, after D.
    navA->popToViewController(a, false);
    advance(0);
    EXPECT_EQ(take(),
              (QStringList {"D willDisappear", "A willAppear", "D didDisappear", "A didAppear", "D destroyed",
                            "C destroyed"}));
    EXPECT_EQ(navA->viewControllers(), QList<ViewController *> {a});
}

TEST_F(ControllerTest, EdgeSwipePopsUnlessSwitchedOff)
{
    buildShell();
    auto *c = new Screen("C", &log);
    navA->pushViewController(c, false);
    advance(0);
    // With the recognizer disabled the swipe leaves C on top; once it is enabled again, the same
    // swipe pops with the full callback sequence.
    navA->interactivePopGestureRecognizer()->setEnabled(false);
    swipeFromLeftEdge(navA->view());
    advance(500);
    EXPECT_EQ(navA->topViewController(), c);

    navA->interactivePopGestureRecognizer()->setEnabled(true);
    take();
    swipeFromLeftEdge(navA->view());
    advance(500);
    EXPECT_EQ(navA->topViewController(), a);
    EXPECT_EQ(take(),
              (QStringList {"C willDisappear", "A willAppear", "C didDisappear", "A didAppear", "C destroyed"}));
}

TEST_F(ControllerTest, CustomBackItemBlocksTheSwipeUntilTheDelegateIsCleared)
{
    buildShell();
    auto *c = new Screen("C", &log);
    // A custom left item takes the back button's place; the test expects the swipe to be ignored
    // while the recognizer keeps its delegate, and to pop once that delegate is set to nullptr.
    c->navigationItem()->setLeftBarButtonItem(
        new BarButtonItem(QStringLiteral("返回"), [&] { navA->popViewController(true); }));
    navA->pushViewController(c, false);
    advance(0);
    swipeFromLeftEdge(navA->view());
    advance(500);
    EXPECT_EQ(navA->topViewController(), c);

    navA->interactivePopGestureRecognizer()->setDelegate(nullptr);
    swipeFromLeftEdge(navA->view());
    advance(500);
    EXPECT_EQ(navA->topViewController(), a);
}

TEST_F(ControllerTest, BackButtonAndBarItemsShowTheTopScreensItem)
{
    buildShell();
    auto *c = new Screen("C", &log);
    int taps = 0;
    // A negative fixed space comes before the button and pulls it outward; the bar must still show
    // the button and route taps to it.
    c->navigationItem()->setRightBarButtonItems(
        {BarButtonItem::fixedSpace(-10), new BarButtonItem(QStringLiteral("编辑"), [&] { ++taps; })});
    navA->pushViewController(c, false);
    advance(0);
    QWidget *bar = navA->navigationBar();
    ASSERT_NE(findViewWithText(bar, QStringLiteral("C")), nullptr);
    tap(findViewWithText(bar, QStringLiteral("编辑")));
    EXPECT_EQ(taps, 1);
    // The back button reads "‹ A", built from the previous screen's title; tapping it pops C, and
    // C's right items leave the bar.
    tap(findViewWithText(bar, QStringLiteral("\u2039 A")));
    advance(500);
    EXPECT_EQ(navA->topViewController(), a);
    EXPECT_EQ(findViewWithText(bar, QStringLiteral("编辑")), nullptr);
}

// One row of the orientation table: the top screen's mask and autorotate flag, the device
// orientation that is set, and the orientation the window must end in.
struct RotationCase
{
    const char *name;
    InterfaceOrientationMask mask;
    bool autorotate;
    InterfaceOrientation device;
    InterfaceOrientation expected;
};

class RotationTest : public ControllerTest, public ::testing::WithParamInterface<RotationCase>
{};

// The window follows the device only when the top screen autorotates and its mask includes that
// orientation, and otherwise stays Portrait here. Window size, screen bounds and the view's width
// all swap between 375×667 and 667×375 along with it.
TEST_P(RotationTest, WindowTakesOnlyOrientationsTheTopScreenAllows)
{
    const RotationCase &tc = GetParam();
    auto *screen = new Screen("S", &log, tc.mask, tc.autorotate);
    Window *window = launch(new NavigationController(screen));
    Device::current()->setOrientation(tc.device);
    EXPECT_EQ(window->orientation(), tc.expected);
    const QSize size = isLandscape(tc.expected) ? QSize(667, 375) : QSize(375, 667);
    EXPECT_EQ(window->size(), size);
    EXPECT_EQ(screenBounds().size(), QSizeF(size));
    EXPECT_EQ(screen->view()->frame().width(), size.width());
}

// NoAutorotation allows every orientation yet stays Portrait because shouldAutorotate is false;
// LandscapeLeftNotSupported turns the device to an orientation missing from the mask. The last
// argument names each instance after its case.
INSTANTIATE_TEST_SUITE_P(
    Cases, RotationTest,
    ::testing::Values(RotationCase {"PortraitOnly", OrientationMaskPortrait, true, InterfaceOrientation::LandscapeRight,
                                    InterfaceOrientation::Portrait},
                      RotationCase {"NoAutorotation", OrientationMaskAll, false, InterfaceOrientation::LandscapeRight,
                                    InterfaceOrientation::Portrait},
                      RotationCase {"AllTurnsRight", OrientationMaskAll, true, InterfaceOrientation::LandscapeRight,
                                    InterfaceOrientation::LandscapeRight},
                      RotationCase {"LandscapeLeftNotSupported",
                                    OrientationMaskPortrait | OrientationMaskLandscapeRight, true,
                                    InterfaceOrientation::LandscapeLeft, InterfaceOrientation::Portrait}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(ControllerTest, RotationCallbacksAndForcedLandscapePresentation)
{
    buildShell();
    take();
    // L supports only LandscapeRight and does not autorotate, yet presenting it turns the window
    // to its preferred orientation and sends L both rotation callbacks.
    auto *live = new Screen("L", &log, OrientationMaskLandscapeRight, false);
    a->presentViewController(live, false);
    Window *window = app->keyWindow();
    EXPECT_EQ(window->orientation(), InterfaceOrientation::LandscapeRight);
    EXPECT_TRUE(log.contains("L willRotate3"));
    EXPECT_TRUE(log.contains("L didRotateFrom1"));
    EXPECT_EQ(live->view()->frame().size(), QSizeF(667, 375));

    // Dismissing L brings the window back to portrait once queued work has run.
    live->dismissViewController(false);
    advance(0);
    EXPECT_EQ(window->orientation(), InterfaceOrientation::Portrait);
}

TEST_F(ControllerTest, StatusBarFollowsTheTopScreen)
{
    // The top screen inside a navigation controller decides whether the status bar is shown, and a
    // change takes effect only after setNeedsStatusBarAppearanceUpdate. With no style override the
    // window reports LightContent.
    class Hiding : public ViewController
    {
    public:
        bool prefersStatusBarHidden() const override { return hidden; }
        bool hidden = true;
    };
    auto *screen = new Hiding;
    Window *window = launch(new NavigationController(screen));
    EXPECT_TRUE(window->statusBarHidden());
    screen->hidden = false;
    screen->setNeedsStatusBarAppearanceUpdate();
    EXPECT_FALSE(window->statusBarHidden());
    EXPECT_EQ(window->statusBarStyle(), StatusBarStyle::LightContent);
}

TEST_F(ControllerTest, TabBarCanTakeACustomStripAndMirrorsRootTabItems)
{
    buildShell();
    a->tabBarItem()->setTitle(QStringLiteral("推荐"));
    TabBar *bar = tabs->tabBar();
    // The shell removes the bar's own buttons and lays its own strip and tab dot on it.
    for (QWidget *w : bar->subviews()) {
        // Only Control subviews, the bar's own buttons, are removed; all other subviews stay.
        if (qobject_cast<Control *>(w))
            delete w;
    }
    auto *strip = new View(bar->bounds());
    bar->addSubview(strip);
    auto *dot = new View(QRectF(300, 5, 7, 7));
    dot->setTag(10000);
    bar->addSubview(dot);
    // Selecting a tab in code must not rebuild the removed buttons or drop the custom subviews;
    // the dot is found again by tag 10000.
    tabs->setSelectedIndex(1);
    EXPECT_EQ(tabs->selectedViewController(), navB);
    EXPECT_EQ(bar->viewWithTag(10000), dot);
    EXPECT_TRUE(bar->findChildren<TabBarButton *>().isEmpty());
    // A navigation stack shows its root screen's tab item.
    EXPECT_EQ(navA->tabBarItem(), a->tabBarItem());
    // The strip, made from the bar's bounds, spans the full 375-point width and the bar's height.
    EXPECT_EQ(strip->frame().size(), QSizeF(375, TabBar::Height));
}

TEST_F(ControllerTest, KeyboardShortcutTurnsTheDevice)
{
    auto *screen = new Screen("S", &log, OrientationMaskAllButUpsideDown, true);
    Window *window = launch(new NavigationController(screen));
    // Ctrl+R turns the device one step, from Portrait to LandscapeLeft, which the mask allows; the
    // next step is upside down, which OrientationMaskAllButUpsideDown excludes, so the window
    // stays in LandscapeLeft.
    QTest::keyClick(window, Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(Device::current()->orientation(), InterfaceOrientation::LandscapeLeft);
    EXPECT_EQ(window->orientation(), InterfaceOrientation::LandscapeLeft);
    QTest::keyClick(window, Qt::Key_R, Qt::ControlModifier); // upside down: not supported
    EXPECT_EQ(window->orientation(), InterfaceOrientation::LandscapeLeft);
    // Ctrl+Shift+R turns the device back: first to LandscapeLeft, where the window already is,
    // then to Portrait.
    QTest::keyClick(window, Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(window->orientation(), InterfaceOrientation::LandscapeLeft);
    QTest::keyClick(window, Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(window->orientation(), InterfaceOrientation::Portrait);
}

// A stack destroyed while a push, pop or swipe is still animating: the animation's end finds it
// gone and does nothing (no callbacks, no bar to lay out).
TEST_F(ControllerTest, AStackDestroyedMidTransitionIsLeftAloneByTheAnimationsEnd)
{
    app->launch();
    struct Case
    {
        const char *name;
        std::function<void(NavigationController *, QStringList *)> start;
    };
    // Each case starts an animated transition on a fresh stack; the pop cases first push without
    // animation and let the stack settle, so the animation under test is the one still running.
    const Case cases[] = {
        {"push",
         [](NavigationController *nav, QStringList *log) { nav->pushViewController(new Screen("C", log), true); }},
        {"pop",
         [](NavigationController *nav, QStringList *log) {
             nav->pushViewController(new Screen("C", log), false);
             advance(0);
             nav->popViewController(true);
         }},
        {"pop to root",
         [](NavigationController *nav, QStringList *log) {
             nav->pushViewController(new Screen("C", log), false);
             nav->pushViewController(new Screen("D", log), false);
             advance(0);
             nav->popToRootViewController(true);
         }},
        {"swipe",
         [](NavigationController *nav, QStringList *log) {
             nav->pushViewController(new Screen("C", log), false);
             advance(0);
             swipeFromLeftEdge(nav->view());
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // QPointer tracks the stack, and making it the root replaces the previous case's stack.
        QPointer<NavigationController> nav = new NavigationController(new Screen("R", &log));
        app->keyWindow()->setRootViewController(nav);
        advance(0);
        c.start(nav, &log);
        ASSERT_GT(Animation::runningCount(), 0);
        // Two frame intervals in, the transition is still running when the stack is deleted.
        advance(Animation::FrameIntervalMs * 2);
        ASSERT_GT(Animation::runningCount(), 0); // still running
        delete nav.data();
        // Drops the destruction entries, so only callbacks from the animation's end could remain.
        take();
        // Once the transition time has passed, no animation is left running and nothing was
        // logged.
        advance(NavigationController::TransitionMs + 50);
        EXPECT_EQ(Animation::runningCount(), 0);
        EXPECT_EQ(take(), QStringList {});
    }
}

// A custom title view sits between the bar's items: centred in the bar when it fits there,
// moved clear of the items when centring would overlap them, narrowed to the free space when
// wider than it; once the items go, it gets its own width back.
TEST_F(ControllerTest, TitleViewStaysClearOfTheBarsItems)
{
    struct Case
    {
        const char *name;
        bool back;
        bool right; // a 40-point button pulled 10 points out, as the search screens have
        qreal titleWidth;
        bool centred, narrowed;
    };
    const Case cases[] = {
        {"no items", false, false, 200, true, false},
        {"no items, wider than the bar", false, false, 500, true, true},
        {"back only, fits centred", true, false, 180, true, false},
        {"back only, moved right", true, false, 260, false, false},
        {"right only, moved left", false, true, 280, false, false},
        {"both sides, fits centred", true, true, 150, true, false},
        {"both sides, wider than the space", true, true, 260, false, true},
    };
    // One 375×64 bar is reused for every case; each case clears its item at the end, so no layout
    // state carries over.
    NavigationBar bar;
    bar.setGeometry(0, 0, 375, 64);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        NavigationItem item;
        auto *titleView = new View(QRectF(0, 0, c.titleWidth, 30));
        item.setTitleView(titleView);
        if (c.right)
            item.setRightBarButtonItems(
                {BarButtonItem::fixedSpace(-10), new BarButtonItem(new View(QRectF(0, 0, 40, 44)))});
        // c.back decides whether the bar shows a back button, which is checked below as exactly
        // one left widget.
        bar.setItem(&item, c.back, QString());

        // The free space starts 16 points in from each edge and is pushed 8 points clear of any
        // item; with no items it runs from 16 to 359, which is 343 points.
        qreal leftEnd = 16, rightStart = 375 - 16;
        for (QWidget *w : bar.leftWidgets())
            leftEnd = std::max<qreal>(leftEnd, frameOf(w).right() + 8);
        for (QWidget *w : bar.rightWidgets())
            rightStart = std::min<qreal>(rightStart, frameOf(w).left() - 8);
        ASSERT_EQ(bar.leftWidgets().size(), c.back ? 1 : 0);
        const QRectF f = titleView->frame();
        EXPECT_GE(f.left(), leftEnd - 0.01);
        EXPECT_LE(f.right(), rightStart + 0.01);
        // Vertically the title is centred in the lower 44 points of the 64-point bar: 20 + 22 =
        // 42.
        EXPECT_DOUBLE_EQ(f.center().y(), 20 + 22.0);
        // In the wider-than-the-bar case the view is narrowed to 343 points, spans 16 to 359 and
        // is still centred at 187.5.
        if (c.centred)
            EXPECT_DOUBLE_EQ(f.center().x(), 375 / 2.0);
        else
            EXPECT_GT(std::abs(f.center().x() - 375 / 2.0), 1);
        // A narrowed view fills exactly the free space; otherwise it keeps its own width, whether
        // it is centred or moved.
        if (c.narrowed)
            EXPECT_DOUBLE_EQ(f.width(), rightStart - leftEnd);
        else
            EXPECT_DOUBLE_EQ(f.width(), c.titleWidth);

        // Without the items the same view is laid out at its own width again.
        bar.setItem(nullptr, false, QString());
        // The item was cleared first so the title view can move to a fresh item; its width then
        // comes out as min(own width, 343), e.g. 500 gives 343 and 260 stays 260.
        NavigationItem plain;
        plain.setTitleView(titleView);
        bar.setItem(&plain, false, QString());
        EXPECT_DOUBLE_EQ(titleView->frame().width(), std::min<qreal>(c.titleWidth, 375 - 32));
        bar.setItem(nullptr, false, QString());
    }
}
