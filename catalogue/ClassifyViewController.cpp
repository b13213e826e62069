#include "catalogue/ClassifyViewController.h"

#include "shell/KVRApplicationSlots.h"

ClassifyViewController::ClassifyViewController(QObject *parent)
    : KVRBaseViewController(parent)
{}

void ClassifyViewController::viewDidLoad()
{
    KVRBaseViewController::viewDidLoad();
    if (KVRApplicationSlots *app = KVRApplicationSlots::current())
        app->setKNetdelegateClass(this);
}

void ClassifyViewController::updateNet(KVRNetworkStatus status)
{
    Q_UNUSED(status);
}
