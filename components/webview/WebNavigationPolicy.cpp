#include "components/webview/WebView.h"

namespace components {

bool webNavigationAllowed(const QUrl &target, const QUrl &home)
{
    if (!target.isValid() || target.host().isEmpty())
        return false;
    const QString scheme = target.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return false;
    return target.host().compare(home.host(), Qt::CaseInsensitive) == 0;
}

} // namespace components
