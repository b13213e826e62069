#include "MineViewController.h"

#include "AppDelegate.h"

MineViewController::MineViewController(QObject *parent)
    : KVRBaseViewController(parent)
{
}

void MineViewController::viewDidLoad()
{
    KVRBaseViewController::viewDidLoad();
    if (AppDelegate *app = AppDelegate::current()) {
        app->setKNetdelegateMine(this);
        app->setKdelegate(this);
    }
}

void MineViewController::updateNet(qint64 status)
{
    Q_UNUSED(status);
}

void MineViewController::updateMessge()
{
}
