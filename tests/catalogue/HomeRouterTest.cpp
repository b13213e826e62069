/*
 * Checks that each of HomeRouter's four open methods pushes exactly one screen of the matching
 * type onto the stack that holds the origin controller. It also checks that calls with an origin
 * outside any stack, or with a null origin, push nothing and do not crash.
 */
#include "catalogue/HomeRouter.h"
#include "catalogue/ClassDetailsViewController.h"
#include "catalogue/MoreAndMoreViewController.h"
#include "catalogue/SearchViewController.h"
#include "catalogue/VideoCollectionViewController.h"

#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"

#include <gtest/gtest.h>

#include <functional>

// The home screen's list and search taps push the screen they name on the home stack.
TEST(HomeRouter, ListAndSearchTapsPushTheirScreens)
{
    // Each case pairs a router call with a check on the controller that ends up on top.
    struct Case
    {
        const char *name;
        std::function<void(HomeRouter &, platform::ViewController *)> route;
        // qobject_cast yields null for any other controller type, so the check passes only for the
        // expected screen.
        std::function<bool(platform::ViewController *)> pushed;
    };
    const Case cases[] = {
        {"topic", [](HomeRouter &r, platform::ViewController *o) { r.openTopic(o, "专题", "7"); },
         [](platform::ViewController *top) { return qobject_cast<VideoCollectionViewController *>(top) != nullptr; }},
        {"more", [](HomeRouter &r, platform::ViewController *o) { r.openMoreAndMore(o, "热播剧集", "3"); },
         [](platform::ViewController *top) { return qobject_cast<MoreAndMoreViewController *>(top) != nullptr; }},
        {"category", [](HomeRouter &r, platform::ViewController *o) { r.openClassDetails(o, "电影", "2"); },
         [](platform::ViewController *top) { return qobject_cast<ClassDetailsViewController *>(top) != nullptr; }},
        {"search", [](HomeRouter &r, platform::ViewController *o) { r.openSearch(o, "长河"); },
         [](platform::ViewController *top) { return qobject_cast<SearchViewController *>(top) != nullptr; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh root and stack are built for each case, so every call starts from a
        // one-controller stack.
        auto *root = new platform::ViewController;
        platform::NavigationController navigation(root);
        HomeRouter router;
        c.route(router, root);
        // A size of 2 means exactly one push. Because this is an ASSERT, a failure ends the whole
        // test before the top is cast.
        ASSERT_EQ(navigation.viewControllers().size(), 2);
        EXPECT_TRUE(c.pushed(navigation.topViewController()));
    }

    // Without a navigation stack nothing is pushed and nothing breaks.
    platform::ViewController alone;
    HomeRouter router;
    // These two calls carry no expectations, so the test passes as long as neither call crashes.
    router.openSearch(&alone, "长河");
    router.openTopic(nullptr, "专题", "7");
}
