#pragma once

#include "shell/KVRBaseViewController.h"

#include <QPointer>
#include <QUrl>

// A screen that shows one information page of the service in a web view under the navigation
// bar. The web view has no delegate: loading and failures show only in the view itself, and
// every visit loads the page afresh.
class WebPageViewController : public KVRBaseViewController
{
    Q_OBJECT
public:
    // `page` is the page's path on the service with "%@" for the bundle identifier.
    WebPageViewController(const QString &title, const char *page, QObject *parent = nullptr);

    QUrl pageAddress() const;
    // The page's view once the screen has loaded.
    QWidget *webView() const { return m_webView; }

protected:
    void viewDidLoad() override;

private:
    QString m_title;
    const char *m_page;
    QPointer<QWidget> m_webView;
};
