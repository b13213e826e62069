#include "platform/ui/Application.h"
#include "platform/ui/ViewController.h"

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    platform::Application application(argc, argv);
    application.launch();
    application.keyWindow()->setRootViewController(new platform::ViewController);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
