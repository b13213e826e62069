/*
 * Opens the about-us information page under the title 关于我们 through the web page base.
 */
#include "user/AboutUsViewController.h"

#include "catalogue/InformationPage.h"

AboutUsViewController::AboutUsViewController(QObject *parent)
    : WebPageViewController(QStringLiteral("关于我们"), InformationPage::kAboutUsPage, parent)
{}
