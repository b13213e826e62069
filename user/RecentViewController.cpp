#include "user/RecentViewController.h"

RecentViewController::RecentViewController(QObject *parent)
    : KVRBaseViewController(parent)
{}

void RecentViewController::viewDidLoad()
{
    KVRBaseViewController::viewDidLoad();
    navigationItem()->setTitle(QStringLiteral("最近观看"));
}
