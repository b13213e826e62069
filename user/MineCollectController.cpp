#include "user/MineCollectController.h"

MineCollectController::MineCollectController(QObject *parent)
    : KVRBaseViewController(parent)
{}

void MineCollectController::viewDidLoad()
{
    KVRBaseViewController::viewDidLoad();
    navigationItem()->setTitle(QStringLiteral("我的收藏"));
}
