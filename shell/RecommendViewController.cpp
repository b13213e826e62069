/*
 * Registers this screen with the current application delegate once the view loads, so the delegate
 * can reach it; network status updates are ignored.
 */
#include "RecommendViewController.h"

#include "AppDelegate.h"

RecommendViewController::RecommendViewController(QObject *parent)
    : KVRBaseViewController(parent)
{
}

void RecommendViewController::viewDidLoad()
{
    KVRBaseViewController::viewDidLoad();
    if (AppDelegate *app = AppDelegate::current())
        app->setKNetdelegateRecommend(this);
}

void RecommendViewController::updateNet(qint64 status)
{
    Q_UNUSED(status);
}
