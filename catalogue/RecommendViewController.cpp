#include "catalogue/RecommendViewController.h"

#include "shell/KVRApplicationSlots.h"

RecommendViewController::RecommendViewController(QObject *parent)
    : KVRBaseViewController(parent)
{}

void RecommendViewController::viewDidLoad()
{
    KVRBaseViewController::viewDidLoad();
    if (KVRApplicationSlots *app = KVRApplicationSlots::current())
        app->setKNetdelegateRecommend(this);
}

void RecommendViewController::updateNet(qint64 status)
{
    Q_UNUSED(status);
}
