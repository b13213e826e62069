#include "user/WebPageViewController.h"

#include "catalogue/InformationPage.h"

#include "platform/ui/View.h"
#include "platform/ui/Window.h"

WebPageViewController::WebPageViewController(const QString &title, const char *page, QObject *parent)
    : KVRBaseViewController(parent)
    , m_title(title)
    , m_page(page)
{}

QUrl WebPageViewController::pageAddress() const
{
    return InformationPage::address(m_page);
}

void WebPageViewController::viewDidLoad()
{
    KVRBaseViewController::viewDidLoad();
    setTitle(m_title);
    const QRectF screen = platform::screenBounds();
    m_webView = InformationPage::makeWebView(view(), pageAddress());
    m_webView->setGeometry(QRectF(0, 0, screen.width(), screen.height() - 64).toRect());
    m_webView->show();
}
