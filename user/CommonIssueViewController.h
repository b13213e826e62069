#pragma once

#include "user/KVRWebPageViewController.h"

// The common questions page of the service.
class CommonIssueViewController : public KVRWebPageViewController
{
    Q_OBJECT
public:
    explicit CommonIssueViewController(QObject *parent = nullptr);
};
