/*
 * Opens the common questions information page under the title 常见问题 through the web page base.
 */
#include "user/CommonIssueViewController.h"

#include "catalogue/InformationPage.h"

CommonIssueViewController::CommonIssueViewController(QObject *parent)
    : WebPageViewController(QStringLiteral("常见问题"), InformationPage::kQuestionPage, parent)
{}
