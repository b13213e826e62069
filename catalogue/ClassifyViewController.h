#pragma once

#include "shell/KVRBaseViewController.h"
#include "shell/KVRNotices.h"

// The root screen of the categories tab. It registers for network changes when its view loads.
class ClassifyViewController : public KVRBaseViewController, public KVRNetDelegateClass
{
    Q_OBJECT
public:
    explicit ClassifyViewController(QObject *parent = nullptr);

    void updateNet(KVRNetworkStatus status) override;

protected:
    void viewDidLoad() override;
};
