#pragma once

#include "shell/KVRBaseViewController.h"

class RecentViewController : public KVRBaseViewController
{
    Q_OBJECT
public:
    explicit RecentViewController(QObject *parent = nullptr);

protected:
    void viewDidLoad() override;
};
