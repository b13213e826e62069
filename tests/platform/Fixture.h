#pragma once

#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/Scheduler.h"
#include "platform/ui/TestSupport.h"
#include "platform/ui/ViewController.h"

#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// Every test: a fresh container folder, the virtual clock, and a phone window it may use.
class PlatformTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        qputenv("CORVANTA_HOME", home.path().toUtf8());
        clock = std::make_unique<platform::VirtualClock>();
        int argc = 0;
        app = std::make_unique<platform::Application>(argc, nullptr);
        platform::Device::current()->setOrientation(platform::InterfaceOrientation::Portrait);
    }
    void TearDown() override
    {
        app.reset();
        platform::testing::flush();
        clock.reset();
    }
    // Launches the application with `root` as the window's root screen.
    platform::Window *launch(platform::ViewController *root)
    {
        app->launch();
        app->keyWindow()->setRootViewController(root);
        return app->keyWindow();
    }

    QTemporaryDir home;
    std::unique_ptr<platform::VirtualClock> clock;
    std::unique_ptr<platform::Application> app;
};
