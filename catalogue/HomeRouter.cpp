/*
 * Opens the destinations of home taps using the platform's navigation, tab bar and application
 * objects. Each screen-opening method looks up the opener's navigation controller; with no opener
 * or no controller it does nothing. Otherwise it builds the new screen, sets its title and id, and
 * pushes it animated. Titles are handed to RateGate, and outside addresses go to the shared
 * application.
 */
#include "catalogue/HomeRouter.h"

#include "catalogue/ClassDetailsViewController.h"
#include "catalogue/MoreAndMoreViewController.h"
#include "catalogue/RateGate.h"
#include "catalogue/SearchViewController.h"
#include "catalogue/VideoCollectionViewController.h"

#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/ViewController.h"

#include <QCoreApplication>
#include <QUrl>

void HomeRouter::openTitle(platform::ViewController *opener, std::shared_ptr<KVRVideoInfoModel> model)
{
    RateGate::openTitle(opener, std::move(model));
}

void HomeRouter::openTopic(platform::ViewController *opener, const QString &title, const QString &id)
{
    // A null opener is treated the same as one outside any navigation stack.
    platform::NavigationController *navigation = opener ? opener->navigationController() : nullptr;
    if (!navigation)
        return;
    // The screen is built only after a navigation controller is found, so nothing is made when
    // there is nowhere to push it.
    auto *list = new VideoCollectionViewController;
    list->setTitleStr(title);
    list->setTypeV(id);
    navigation->pushViewController(list, true);
}

void HomeRouter::openMoreAndMore(platform::ViewController *opener, const QString &title, const QString &id)
{
    platform::NavigationController *navigation = opener ? opener->navigationController() : nullptr;
    if (!navigation)
        return;
    auto *list = new MoreAndMoreViewController;
    list->setTitleStr(title);
    list->setTypeV(id);
    navigation->pushViewController(list, true);
}

void HomeRouter::openClassDetails(platform::ViewController *opener, const QString &title, const QString &id)
{
    platform::NavigationController *navigation = opener ? opener->navigationController() : nullptr;
    if (!navigation)
        return;
    auto *page = new ClassDetailsViewController;
    page->setClassEnum(0);
    page->setCategoryTitle(title);
    page->setId(id);
    navigation->pushViewController(page, true);
}

void HomeRouter::openSearch(platform::ViewController *opener, const QString &text)
{
    platform::NavigationController *navigation = opener ? opener->navigationController() : nullptr;
    if (!navigation)
        return;
    auto *search = new SearchViewController;
    search->setSearchString(text);
    navigation->pushViewController(search, true);
}

void HomeRouter::openURL(const QString &address)
{
    // Without a shared application the address is dropped silently.
    if (platform::Application *app = platform::Application::shared())
        app->openURL(QUrl(address));
}

void HomeRouter::showCategoriesTab(platform::ViewController *opener)
{
    // With no opener or no tab bar, the selected tab stays as it is.
    if (platform::TabBarController *tabs = opener ? opener->tabBarController() : nullptr)
        tabs->setSelectedIndex(1);
}

void HomeRouter::quitApplication()
{
    // QCoreApplication::exit makes the running event loop return 0; if no loop is running it has
    // no effect.
    QCoreApplication::exit(0);
}
