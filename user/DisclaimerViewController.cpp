#include "user/DisclaimerViewController.h"

#include "catalogue/KVRInformationPage.h"

DisclaimerViewController::DisclaimerViewController(QObject *parent)
    : KVRWebPageViewController(QStringLiteral("免责声明"), KVRInformationPage::kDisclaimerPage, parent)
{}
