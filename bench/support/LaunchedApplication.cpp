#include "bench/support/LaunchedApplication.h"

#include "app/MainTabBarController.h"
#include "catalogue/RecommendViewController.h"

#include <clocale>

LaunchedApplication::LaunchedApplication(int &argc, char **argv)
    : application(argc, argv)
{
    std::setlocale(LC_NUMERIC, "C");
    application.setDelegate(&delegate);
    application.launch();
    auto *tabs = qobject_cast<MainTabBarController *>(application.keyWindow()->rootViewController());
    home = tabs ? tabs->recommend() : nullptr;
}
