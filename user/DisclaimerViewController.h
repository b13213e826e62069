#pragma once

#include "user/WebPageViewController.h"

// The service's disclaimer page, opened from the settings and from the personal tab's "声明" button.
class DisclaimerViewController : public WebPageViewController
{
    Q_OBJECT
public:
    explicit DisclaimerViewController(QObject *parent = nullptr);
};
