#include "ClassifyViewController.h"

#include "AppDelegate.h"

ClassifyViewController::ClassifyViewController(QObject *parent)
    : KVRBaseViewController(parent)
{
}

void ClassifyViewController::viewDidLoad()
{
    KVRBaseViewController::viewDidLoad();
    if (AppDelegate *app = AppDelegate::current())
        app->setKNetdelegateClass(this);
}

void ClassifyViewController::updateNet(qint64 status)
{
    Q_UNUSED(status);
}
