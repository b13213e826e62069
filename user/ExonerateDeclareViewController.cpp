#include "user/ExonerateDeclareViewController.h"

#include "catalogue/KVRInformationPage.h"

ExonerateDeclareViewController::ExonerateDeclareViewController(QObject *parent)
    : KVRWebPageViewController(QStringLiteral("免责声明"), KVRInformationPage::kDisclaimerPage, parent)
{}
