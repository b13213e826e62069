/*
 * Opens the disclaimer information page under the title 免责声明 through the web page base.
 */
#include "user/DisclaimerViewController.h"

#include "catalogue/InformationPage.h"

DisclaimerViewController::DisclaimerViewController(QObject *parent)
    : WebPageViewController(QStringLiteral("免责声明"), InformationPage::kDisclaimerPage, parent)
{}
