#include "user/KVRWebPageViewController.h"

#include "catalogue/KVRInformationPage.h"

#include "platform/ui/View.h"
#include "platform/ui/Window.h"

KVRWebPageViewController::KVRWebPageViewController(const QString &title, const char *page, QObject *parent)
    : KVRBaseViewController(parent)
    , m_title(title)
    , m_page(page)
{}

QUrl KVRWebPageViewController::pageAddress() const
{
    return KVRInformationPage::address(m_page);
}

void KVRWebPageViewController::viewDidLoad()
{
    KVRBaseViewController::viewDidLoad();
    setTitle(m_title);
    const QRectF screen = platform::screenBounds();
    m_webView = KVRInformationPage::makeWebView(view(), pageAddress());
    m_webView->setGeometry(QRectF(0, 0, screen.width(), screen.height() - 64).toRect());
    m_webView->show();
}
