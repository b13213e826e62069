#pragma once

#include <QUrl>

#include <functional>

class QWidget;

// The service's information pages (common questions, about us, disclaimer) and the web view
// that shows one. Web views are made only where a screen shows a page.
namespace InformationPage {

inline constexpr const char *kQuestionPage = "/TundraStage/api_question_ios.jsp?package=%@";
inline constexpr const char *kAboutUsPage = "/TundraStage/api_about_us_ios.jsp?package=%@";
inline constexpr const char *kDisclaimerPage = "/TundraStage/api_disclaimer_ios.jsp?package=%@";

// The service's base address followed by `page`, with the running application's bundle
// identifier (percent-encoded) in place of "%@".
QUrl address(const char *page);

// Makes a view inside `parent` that loads `url`: a web view that keeps to the page's service
// (components::makeWebView(), which loads the web engine with the first page), or what the
// factory set by a test makes.
QWidget *makeWebView(QWidget *parent, const QUrl &url);
using WebViewFactory = std::function<QWidget *(QWidget *parent, const QUrl &url)>;
void setWebViewFactory(WebViewFactory factory);

} // namespace InformationPage
