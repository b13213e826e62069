#include "user/CommonIssueViewController.h"

#include "catalogue/KVRInformationPage.h"

CommonIssueViewController::CommonIssueViewController(QObject *parent)
    : KVRWebPageViewController(QStringLiteral("常见问题"), KVRInformationPage::kQuestionPage, parent)
{}
