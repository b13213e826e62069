#include "user/SystemNoticeViewController.h"

SystemNoticeViewController::SystemNoticeViewController(QObject *parent)
    : KVRBaseViewController(parent)
{}

void SystemNoticeViewController::viewDidLoad()
{
    KVRBaseViewController::viewDidLoad();
    setTitle(QStringLiteral("系统公告"));
}
