#pragma once

#include "user/KVRWebPageViewController.h"

// The service's about-us page.
class AboutUsViewController : public KVRWebPageViewController
{
    Q_OBJECT
public:
    explicit AboutUsViewController(QObject *parent = nullptr);
};
