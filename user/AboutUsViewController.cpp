#include "user/AboutUsViewController.h"

#include "catalogue/KVRInformationPage.h"

AboutUsViewController::AboutUsViewController(QObject *parent)
    : KVRWebPageViewController(QStringLiteral("关于我们"), KVRInformationPage::kAboutUsPage, parent)
{}
