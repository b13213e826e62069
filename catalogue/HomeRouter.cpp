#include "catalogue/HomeRouter.h"

#include "catalogue/KVRRateGate.h"

#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/ViewController.h"

#include <QCoreApplication>
#include <QUrl>

void HomeRouter::openTitle(platform::ViewController *opener, std::shared_ptr<KVRVideoInfoModel> model)
{
    KVRRateGate::openTitle(opener, std::move(model));
}

void HomeRouter::openTopic(platform::ViewController *opener, const QString &title, const QString &id)
{
    // TODO(lead): push VideoCollectionViewController (setTitleStr title, setTypeV id) once it lands.
    Q_UNUSED(opener);
    Q_UNUSED(title);
    Q_UNUSED(id);
}

void HomeRouter::openMoreAndMore(platform::ViewController *opener, const QString &title, const QString &id)
{
    // TODO(lead): push MoreAndMoreViewController (setTitleStr title, setTypeV id) once it lands.
    Q_UNUSED(opener);
    Q_UNUSED(title);
    Q_UNUSED(id);
}

void HomeRouter::openClassDetails(platform::ViewController *opener, const QString &title, const QString &id)
{
    // TODO(lead): push ClassDetailsViewController (setClassenum 0, setTitile title, setId id) once it lands.
    Q_UNUSED(opener);
    Q_UNUSED(title);
    Q_UNUSED(id);
}

void HomeRouter::openSearch(platform::ViewController *opener, const QString &text)
{
    // TODO(lead): push SearchViewController (setSearchString text) once it lands.
    Q_UNUSED(opener);
    Q_UNUSED(text);
}

void HomeRouter::openURL(const QString &address)
{
    if (platform::Application *app = platform::Application::shared())
        app->openURL(QUrl(address));
}

void HomeRouter::showCategoriesTab(platform::ViewController *opener)
{
    if (platform::TabBarController *tabs = opener ? opener->tabBarController() : nullptr)
        tabs->setSelectedIndex(1);
}

void HomeRouter::quitApplication()
{
    QCoreApplication::exit(0);
}
