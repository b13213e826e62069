/*
 * Declares the about-us screen, a web page that adds only a constructor.
 */
#pragma once

#include "user/WebPageViewController.h"

// The service's about-us page.
class AboutUsViewController : public WebPageViewController
{
    Q_OBJECT
public:
    explicit AboutUsViewController(QObject *parent = nullptr);
};
