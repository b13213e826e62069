#include "user/MineViewController.h"

#include "shell/KVRApplicationSlots.h"

MineViewController::MineViewController(QObject *parent)
    : KVRBaseViewController(parent)
{}

void MineViewController::viewDidLoad()
{
    KVRBaseViewController::viewDidLoad();
    if (KVRApplicationSlots *app = KVRApplicationSlots::current()) {
        app->setKNetdelegateMine(this);
        app->setKdelegate(this);
    }
}

void MineViewController::updateNet(KVRNetworkStatus status)
{
    Q_UNUSED(status);
}

void MineViewController::updateMessge()
{}
