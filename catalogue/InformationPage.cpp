/*
 * Builds information-page addresses from the service's base address and the bundle identifier, and
 * makes the views that show them through a factory that can be replaced.
 */
#include "catalogue/InformationPage.h"

#include "service/ServiceConfig.h"

#include "components/webview/WebView.h"

#include "platform/foundation/BundleIdentifier.h"
#include "platform/ui/Application.h"

namespace InformationPage {

namespace {

WebViewFactory &factory()
{
    // Created on first use and empty until setWebViewFactory fills it. makeWebView uses it
    // whenever it is non-empty.
    static WebViewFactory made;
    return made;
}

} // namespace

QUrl address(const char *page)
{
    const platform::Application *app = platform::Application::shared();
    // Without a shared application, the built-in bundle identifier constant is used instead.
    const QString bundle = app ? app->bundleIdentifier() : QString::fromLatin1(platform::kBundleIdentifier);
    QString text = QString::fromLatin1(page);
    // Every "%@" in the page text is replaced, not only the first.
    text.replace(QStringLiteral("%@"), QString::fromUtf8(QUrl::toPercentEncoding(bundle)));
    return QUrl(ServiceConfig::baseAddress() + text);
}

QWidget *makeWebView(QWidget *parent, const QUrl &url)
{
    if (factory())
        return factory()(parent, url);
    return components::makeWebView(parent, url);
}

void setWebViewFactory(WebViewFactory made)
{
    // Setting an empty function brings back the default components::makeWebView.
    factory() = std::move(made);
}

} // namespace InformationPage
