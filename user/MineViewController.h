#pragma once

#include "shell/KVRBaseViewController.h"
#include "shell/KVRNotices.h"

// The root screen of the personal tab. When its view loads it registers for network changes
// and for stored push messages.
class MineViewController : public KVRBaseViewController, public KVRNetDelegateMine, public KVRPushDelegate
{
    Q_OBJECT
public:
    explicit MineViewController(QObject *parent = nullptr);

    void updateNet(KVRNetworkStatus status) override;
    void updateMessge() override;

protected:
    void viewDidLoad() override;
};
