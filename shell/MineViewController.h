#pragma once

#include "KVRBaseViewController.h"
#include "KVRNotices.h"

// The root screen of the personal tab. It registers for network changes when its view loads.
class MineViewController : public KVRBaseViewController, public KVRNetDelegateMine
{
    Q_OBJECT
public:
    explicit MineViewController(QObject *parent = nullptr);

    void updateNet(qint64 status) override;

protected:
    void viewDidLoad() override;
};
