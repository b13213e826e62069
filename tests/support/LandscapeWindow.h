/*
 * Each test gets its own application, with a root screen that allows every orientation so rotateTo
 * can turn the window. SetUp then confirms the 667 by 375 bounds. TearDown destroys the
 * application before flushing what remains.
 */
#pragma once

// A landscape key window for the panels over a full-screen player: an application object on
// the virtual clock whose root screen turns to landscape right (667 by 375).

#include "platform/ui/Application.h"
#include "platform/ui/Scheduler.h"
#include "platform/ui/TestSupport.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

#include <memory>

namespace testsupport {

class LandscapeWindowTest : public ::testing::Test
{
protected:
    class LandscapeScreen : public platform::ViewController
    {
    public:
        platform::InterfaceOrientationMask supportedInterfaceOrientations() const override
        {
            return platform::OrientationMaskAll;
        }
    };

    void SetUp() override
    {
        // Static, so argc and argv stay valid for as long as the application built from them
        // exists.
        static int argc = 1;
        static char name[] = "test";
        static char *argv[] = {name, nullptr};
        app = std::make_unique<platform::Application>(argc, argv);
        app->launch();
        window = app->keyWindow();
        screen = new LandscapeScreen;
        window->setRootViewController(screen);
        // Lets the new root screen settle before the rotation is requested.
        platform::testing::advance(0);
        window->rotateTo(platform::InterfaceOrientation::LandscapeRight);
        // Advances the virtual clock far enough for the rotation to finish before the bounds are
        // checked.
        platform::testing::advance(500);
        ASSERT_EQ(platform::screenBounds().size(), QSizeF(667, 375));
    }
    void TearDown() override
    {
        app.reset();
        platform::testing::flush();
    }

    // Declared before app, so the clock is constructed first and destroyed after the application.
    platform::VirtualClock clock;
    std::unique_ptr<platform::Application> app;
    platform::Window *window = nullptr;
    platform::ViewController *screen = nullptr;
};

} // namespace testsupport
