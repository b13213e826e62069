/*
 * Declares the about-us screen, a KVR web page with no members of its own beyond a constructor.
 */
#pragma once

#include "user/KVRWebPageViewController.h"

// The service's about-us page.
class AboutOurViewController : public KVRWebPageViewController
{
    Q_OBJECT
public:
    explicit AboutOurViewController(QObject *parent = nullptr);
};
