#pragma once

#include "shell/KVRBaseViewController.h"

class MineCollectController : public KVRBaseViewController
{
    Q_OBJECT
public:
    explicit MineCollectController(QObject *parent = nullptr);

protected:
    void viewDidLoad() override;
};
