#pragma once

#include "user/WebPageViewController.h"

// The common questions page of the service.
class CommonIssueViewController : public WebPageViewController
{
    Q_OBJECT
public:
    explicit CommonIssueViewController(QObject *parent = nullptr);
};
