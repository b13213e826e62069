/*
 * Checks the main tab shell after launch. The shell's own three-button strip replaces the platform
 * buttons. The strip follows the selected tab whether it changes by touch or in code, tells its
 * delegate only about touches, and mirrors later edits to a tab item. Pushed screens hide the tab
 * bar and get a custom back item, and rotation is decided by the top screen of the selected tab.
 * The fixture launches the application, takes the shell from the delegate and flushes pending UI
 * work, so each test starts on a laid-out shell.
 */
#include "app/KVRNavigationController.h"
#include "app/MainTabBarController.h"
#include "app/TabBarView.h"
#include "catalogue/RecommendViewController.h"
#include "shell/KVRBaseViewController.h"
#include "tests/shell/ShellFixture.h"

#include "platform/ui/Button.h"
#include "platform/ui/Device.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TestSupport.h"

#include <QTest>

#include <vector>

namespace {

// Keeps every (from, to) pair the strip reports, in call order, so a whole sequence of selections
// can be compared in one assertion.
class RecordingStripDelegate : public TabBarViewDelegate
{
public:
    void tabBarDidSelectButtonFrom(TabBarView *, quint64 from, quint64 to) override { calls.push_back({from, to}); }
    std::vector<std::pair<quint64, quint64>> calls;
};

// A screen that turns with the device, as the title page does.
class TurningScreen : public KVRBaseViewController
{
public:
    // Reporting true here, with the mask below, lets the rotation test check that the shell
    // answers with the top screen's values rather than its own.
    bool shouldAutorotate() const override { return true; }
    platform::InterfaceOrientationMask supportedInterfaceOrientations() const override
    {
        return platform::OrientationMaskAllButUpsideDown;
    }
};

class TabShellTest : public ShellFixture
{
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        // main() is read only after launch and is asserted non-null, so the tests below
        // dereference shell freely.
        launch();
        shell = delegate->main();
        ASSERT_NE(shell, nullptr);
        // Without this flush the strip may not yet have replaced the platform's tab buttons when a
        // test inspects the bar.
        platform::testing::flush();
    }
    // Tags run 0 to 2 in tab order, so button(i) is the button for selectedIndex i.
    TabStripButton *button(int tag) const { return shell->tabber()->buttonWithTag(tag); }
    KVRNavigationController *stack(int index) const
    {
        // qobject_cast yields nullptr when the tab's controller is not a KVRNavigationController,
        // which the push test asserts against before use.
        return qobject_cast<KVRNavigationController *>(shell->viewControllers().at(index));
    }

    MainTabBarController *shell = nullptr;
};

} // namespace

TEST_F(TabShellTest, StartsOnTheHomeTabWithOurStripOnly)
{
    EXPECT_EQ(shell->selectedIndex(), 0);
    // ASSERT rather than EXPECT, so the loop never reaches a button that is missing.
    ASSERT_EQ(shell->tabber()->btnNumber(), 3);
    const QStringList titles = {QStringLiteral("推荐"), QStringLiteral("分类"), QStringLiteral("我的")};
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(button(i), nullptr);
        EXPECT_EQ(button(i)->titleForState(platform::StateNormal), titles.at(i));
        EXPECT_FALSE(button(i)->imageForState(platform::StateNormal).isNull());
        EXPECT_FALSE(button(i)->imageForState(platform::StateSelected).isNull());
        // The strip divides the 375-point width into equal thirds: button 1 starts at 125 and
        // button 2 at 250.
        EXPECT_NEAR(button(i)->frame().x(), 375.0 / 3 * i, 0.01);
    }
    EXPECT_EQ(shell->tabber()->selectedButton(), button(0));
    EXPECT_TRUE(button(0)->isSelected());
    // The selected and unselected title colours are checked as a pair, and the next test checks
    // them again after the selection moves.
    EXPECT_EQ(button(0)->currentTitleColor(), QColor(25, 137, 244));
    EXPECT_EQ(button(1)->currentTitleColor(), QColor(135, 135, 135));

    // The platform's own buttons are gone once the shell has appeared.
    for (QObject *child : shell->tabBar()->children())
        EXPECT_EQ(qobject_cast<platform::TabBarButton *>(child), nullptr);

    // White bar with the blue line along its top edge, under the strip.
    const QImage bar = platform::testing::grab(shell->tabBar());
    // Samples the top row at mid-width for the edge line, and a row two pixels above the bottom
    // near the left edge for the white fill.
    EXPECT_EQ(bar.pixelColor(bar.width() / 2, 0).rgb(), QColor(46, 148, 220).rgb());
    EXPECT_EQ(bar.pixelColor(3, bar.height() - 2).rgb(), QColor(Qt::white).rgb());

    // The strip's text is drawn as Chinese glyphs.
    EXPECT_TRUE(platform::testing::rendersAsGlyphs(button(1)->currentTitle(), button(1)->font()));
}

// The home footer's way to all categories changes the tab in code: the strip follows, without
// telling its delegate.
TEST_F(TabShellTest, TheStripFollowsATabChosenInCode)
{
    ASSERT_NE(shell->recommend()->footerButton(), nullptr);
    // Fires the footer's action directly, with no touch, so any change in the strip can only come
    // from the tab being changed in code.
    shell->recommend()->footerButton()->sendActionsForControlEvents(platform::TouchUpInside);
    EXPECT_EQ(shell->selectedIndex(), 1);
    EXPECT_EQ(shell->tabber()->selectedButton(), button(1));
    EXPECT_TRUE(button(1)->isSelected());
    EXPECT_FALSE(button(0)->isSelected());
    EXPECT_EQ(button(1)->currentTitleColor(), QColor(25, 137, 244));
    EXPECT_EQ(button(0)->currentTitleColor(), QColor(135, 135, 135));

    // A plain setSelectedIndex call moves the strip's selection too, clearing button 1.
    shell->setSelectedIndex(2);
    EXPECT_EQ(shell->tabber()->selectedButton(), button(2));
    EXPECT_FALSE(button(1)->isSelected());
}

TEST_F(TabShellTest, TouchDownSelectsAndARepeatedTapTellsTheDelegateAgain)
{
    QTest::mousePress(button(1), Qt::LeftButton, {}, QPoint(20, 20));
    // The tab changes on touch-down, so this is checked between press and release.
    EXPECT_EQ(shell->selectedIndex(), 1); // before the finger is lifted
    QTest::mouseRelease(button(1), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_TRUE(button(1)->isSelected());
    EXPECT_FALSE(button(0)->isSelected());

    // Tapping the already selected tab leaves the selection where it is.
    platform::testing::tap(button(1));
    EXPECT_EQ(shell->selectedIndex(), 1);
    EXPECT_EQ(shell->tabber()->selectedButton(), button(1));

    // A strip of its own shows what the delegate hears.
    platform::View host(QRectF(0, 0, 300, 49));
    // A standalone strip, not the shell's, so the recorder is the only delegate and hears every
    // report.
    TabBarView strip(QRectF(0, 0, 300, 49), &host);
    RecordingStripDelegate recorder;
    strip.setDelegate(&recorder);
    // Four items are offered, but the strip keeps three buttons.
    platform::TabBarItem items[4];
    for (auto &item : items)
        strip.createBarButtonWithItem(&item);
    EXPECT_EQ(strip.btnNumber(), 3); // a fourth item is ignored
    host.show();
    platform::testing::tap(strip.buttonWithTag(2));
    platform::testing::tap(strip.buttonWithTag(2));
    // The first entry, from no button to 0, is recorded before either tap. The first tap then
    // reports 0 to 2, and the repeated tap reports 2 to 2 instead of being dropped.
    const std::vector<std::pair<quint64, quint64>> expected = {{TabBarView::kNoButton, 0}, {0, 2}, {2, 2}};
    EXPECT_EQ(recorder.calls, expected);
}

TEST_F(TabShellTest, StripButtonsFollowLaterChangesOfTheTabItem)
{
    // The item is edited after the strip has built its buttons, so these checks show the buttons
    // tracking the item's later changes.
    platform::TabBarItem *item = shell->mine()->tabBarItem();
    item->setTitle(QStringLiteral("个人"));
    QPixmap red(20, 20);
    red.fill(Qt::red);
    item->setSelectedImage(red);
    EXPECT_EQ(button(2)->titleForState(platform::StateNormal), QStringLiteral("个人"));
    EXPECT_EQ(button(2)->imageForState(platform::StateSelected).toImage(), red.toImage());
}

TEST_F(TabShellTest, PushedScreensHideTheTabBarGetTheBackItemAndGoBackByTapOrSwipe)
{
    // Runs on the home tab and the third tab, each with its own navigation stack.
    for (int tab : {0, 2}) {
        shell->setSelectedIndex(tab);
        KVRNavigationController *nav = stack(tab);
        ASSERT_NE(nav, nullptr);
        // A tab's root gets no back item (the home tab shows its logo there).
        for (platform::BarButtonItem *item : nav->viewControllers().first()->navigationItem()->leftBarButtonItems()) {
            auto *button = qobject_cast<platform::Button *>(item->customView());
            EXPECT_FALSE(button && button->titleForState(platform::StateNormal) == QStringLiteral("返回"));
        }
        EXPECT_FALSE(shell->isTabBarHidden());
        platform::NavigationBar *bar = nav->navigationBar();
        EXPECT_EQ(bar->titleFont(), platform::systemFont(19));
        EXPECT_EQ(bar->titleColor(), QColor(207, 207, 207));
        EXPECT_EQ(bar->backgroundImage().toImage().pixelColor(0, 0), QColor(34, 34, 34));
        // A stack the application never styles itself (a modal one) has the same bar.
        platform::NavigationController modal(new platform::ViewController);
        EXPECT_EQ(modal.navigationBar()->backgroundImage().toImage().pixelColor(0, 0), QColor(34, 34, 34));
        EXPECT_EQ(modal.navigationBar()->titleColor(), QColor(207, 207, 207));

        for (bool bySwipe : {false, true}) {
            auto *screen = new KVRBaseViewController;
            // Pushed with animation off, yet a transition still runs, so the clock is advanced
            // past TransitionMs before the result is checked.
            nav->pushViewController(screen, false);
            EXPECT_TRUE(nav->isTransitioning()); // animated although asked not to be
            platform::testing::advance(platform::NavigationController::TransitionMs + 50);
            EXPECT_EQ(nav->topViewController(), screen);
            EXPECT_TRUE(screen->hidesBottomBarWhenPushed());
            EXPECT_TRUE(shell->isTabBarHidden());

            platform::BarButtonItem *back = screen->navigationItem()->leftBarButtonItem();
            ASSERT_NE(back, nullptr);
            auto *backButton = qobject_cast<platform::Button *>(back->customView());
            ASSERT_NE(backButton, nullptr);
            EXPECT_EQ(backButton->titleForState(platform::StateNormal), QStringLiteral("返回"));
            EXPECT_FALSE(backButton->imageForState(platform::StateNormal).isNull());
            // The back button has a fixed frame of 50 by 44 points, carrying both a title and an
            // image.
            EXPECT_EQ(backButton->frame().size(), QSizeF(50, 44));
            EXPECT_EQ(back->tintColor(), QColor(207, 207, 207));
            EXPECT_EQ(nav->navigationBar()->tintColor(), QColor(207, 207, 207));

            // Both ways of going back must leave only the root on the stack and the tab bar shown
            // again.
            if (bySwipe)
                platform::testing::swipeFromLeftEdge(screen->view());
            else
                platform::testing::tap(backButton);
            platform::testing::advance(platform::NavigationController::TransitionMs + 50);
            // The streamed text names which way back failed.
            EXPECT_EQ(nav->viewControllers().size(), 1) << (bySwipe ? "swipe" : "tap");
            EXPECT_FALSE(shell->isTabBarHidden());
        }
    }
}

TEST_F(TabShellTest, RotationFollowsTheTopScreenOfTheSelectedTab)
{
    platform::Window *window = app->keyWindow();
    // The device turns, but the window stays portrait: with the home root on top, the shell
    // refuses to autorotate.
    platform::Device::current()->setOrientation(platform::InterfaceOrientation::LandscapeRight);
    platform::testing::flush();
    EXPECT_EQ(window->orientation(), platform::InterfaceOrientation::Portrait);
    EXPECT_FALSE(shell->shouldAutorotate());

    auto *title = new TurningScreen;
    // Once TurningScreen is on top of the selected tab, the shell reports that screen's
    // autorotation and orientation mask.
    stack(0)->pushViewController(title, true);
    platform::testing::advance(platform::NavigationController::TransitionMs + 50);
    EXPECT_TRUE(shell->shouldAutorotate());
    EXPECT_EQ(shell->supportedInterfaceOrientations(), platform::OrientationMaskAllButUpsideDown);
    // The device is set to portrait and back, so landscape right arrives as a new change after the
    // push and the window can follow it.
    platform::Device::current()->setOrientation(platform::InterfaceOrientation::Portrait);
    platform::Device::current()->setOrientation(platform::InterfaceOrientation::LandscapeRight);
    platform::testing::flush();
    EXPECT_EQ(window->orientation(), platform::InterfaceOrientation::LandscapeRight);

    // Forced turns of the base screen: portrait back, and landscape only where allowed.
    title->turnToPortrait();
    EXPECT_EQ(window->orientation(), platform::InterfaceOrientation::Portrait);
    title->turnToLandscape();
    EXPECT_EQ(window->orientation(), platform::InterfaceOrientation::LandscapeRight);
    // Returns to portrait before popping, so the next part starts from portrait.
    title->turnToPortrait();

    stack(0)->pop();
    platform::testing::advance(platform::NavigationController::TransitionMs + 50);
    auto *plain = qobject_cast<KVRBaseViewController *>(stack(0)->topViewController());
    ASSERT_NE(plain, nullptr);
    // On a screen that does not autorotate, both the forced turn and the device's landscape-left
    // turn leave the window in portrait.
    plain->turnToLandscape();
    platform::Device::current()->setOrientation(platform::InterfaceOrientation::LandscapeLeft);
    platform::testing::flush();
    EXPECT_EQ(window->orientation(), platform::InterfaceOrientation::Portrait);
    // Puts the shared device back to portrait for whatever runs next.
    platform::Device::current()->setOrientation(platform::InterfaceOrientation::Portrait);
}
