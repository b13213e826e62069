#pragma once

#include "shell/KVRBaseViewController.h"
#include "shell/KVRNotices.h"

// The root screen of the home tab. It registers for network changes when its view loads.
class RecommendViewController : public KVRBaseViewController, public KVRNetDelegateRecommend
{
    Q_OBJECT
public:
    explicit RecommendViewController(QObject *parent = nullptr);

    void updateNet(qint64 status) override;

protected:
    void viewDidLoad() override;
};
