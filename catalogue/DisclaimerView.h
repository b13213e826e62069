#pragma once

#include "catalogue/InformationPage.h"

#include "platform/foundation/WeakDelegate.h"
#include "platform/ui/Button.h"
#include "platform/ui/View.h"

#include <QPointer>
#include <QUrl>

class DisclaimerView;

class DisclaimerViewDelegate
{
public:
    virtual ~DisclaimerViewDelegate() = default;
    virtual void DisclaimerViewWithRefuseClick(DisclaimerView *view, platform::Button *button) = 0;
    virtual void DisclaimerViewWithAgreeClick(DisclaimerView *view, platform::Button *button) = 0;
};

// The first-run disclaimer: a dimmed cover over the whole window with a white box that shows
// the service's disclaimer page, and the buttons "拒绝" and "同意". The page's web view exists
// only while the cover is shown, and is built when asked for (loadPage()): building the first
// one loads the web engine, which keeps the main thread busy for a while, so the home asks for
// it once its own replies are on screen.
class DisclaimerView : public platform::View
{
    Q_OBJECT
public:
    static constexpr int kFadeMs = 300;

    explicit DisclaimerView(QWidget *parent = nullptr);
    ~DisclaimerView() override;

    void setContentView();
    void RefuseClick(platform::Button *button);
    void AgreeClick(platform::Button *button);
    // Shows the cover in the window of `view`, fading in, with the page's place still empty.
    // False (and nothing shown) when the view is not shown in an application window.
    bool showDisclaimerViewWithView(QWidget *view);
    // Builds the page's view and loads the page, once, while the cover is shown.
    void loadPage();
    // Calls loadPage() once the window has drawn its next frame.
    void loadPageAfterNextFrame();
    // Fades the cover out, then takes it away and deletes it.
    void removeDisclaimerView();

    // The service's disclaimer page for this application.
    static QUrl disclaimerAddress();

    DisclaimerViewDelegate *delegate() const { return m_delegate.get(); }
    void setDelegate(DisclaimerViewDelegate *delegate) { m_delegate = delegate; }
    platform::View *contentView() const { return m_contentView; }
    platform::Button *refuseButton() const { return m_refuse; }
    platform::Button *agreeButton() const { return m_agree; }
    // The page's view while shown, else nothing.
    QWidget *webView() const { return m_webView; }

    // Makes the page's view inside `parent` loading `url`; by default a web view. The
    // information pages of the personal tab share this factory.
    using WebViewFactory = InformationPage::WebViewFactory;
    static void setWebViewFactory(WebViewFactory factory);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    platform::WeakDelegate<DisclaimerViewDelegate> m_delegate;
    platform::View *m_contentView = nullptr;
    platform::View *m_pageArea = nullptr;
    platform::Button *m_refuse = nullptr;
    platform::Button *m_agree = nullptr;
    QPointer<QWidget> m_webView;
    bool m_removing = false;
    QPointer<QWidget> m_frameWatched;
};
