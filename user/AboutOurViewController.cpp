/*
 * Opens the service's about-us page under the title 关于我们, through the KVR web page base.
 */
#include "user/AboutOurViewController.h"

#include "catalogue/KVRInformationPage.h"

AboutOurViewController::AboutOurViewController(QObject *parent)
    : KVRWebPageViewController(QStringLiteral("关于我们"), KVRInformationPage::kAboutUsPage, parent)
{}
