#pragma once

#include "shell/KVRBaseViewController.h"

// The notice screen: a page titled "系统公告" that shows nothing else.
class SystemNoticeViewController : public KVRBaseViewController
{
    Q_OBJECT
public:
    explicit SystemNoticeViewController(QObject *parent = nullptr);

protected:
    void viewDidLoad() override;
};
