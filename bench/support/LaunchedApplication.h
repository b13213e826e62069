#pragma once

#include "app/AppDelegate.h"

#include "platform/ui/Application.h"

class RecommendViewController;

// The application's own launch (the application object, its delegate and the tab shell, as
// corvanta's main() makes them), for benchmarks that run it in their own process.
struct LaunchedApplication
{
    LaunchedApplication(int &argc, char **argv);

    platform::Application application;
    AppDelegate delegate;
    RecommendViewController *home = nullptr; // the home page; null when the launch showed none
};
