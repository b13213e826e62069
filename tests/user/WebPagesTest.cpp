// The information pages with the real web engine, on the offscreen platform. The test binary
// does not link the engine: the first page loads it, as in the application.

#include "tests/catalogue/ScreenFixture.h"

#include "user/CommonIssueViewController.h"

#include "components/webview/WebView.h"

#include <QDesktopServices>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTest>
#include <QUrl>

#include <httplib.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>

#if defined(__SANITIZE_ADDRESS__)
#define CORVANTA_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CORVANTA_UNDER_ASAN 1
#endif
#endif

namespace {

// Records what the desktop would have been asked to open.
class HandlerLog : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl &url) { opened << url; }
};

// The service's pages, served on 127.0.0.1: what a test puts in `page` is the common questions
// page; every path asked for is kept.
class PageService
{
public:
    PageService()
    {
        m_http.Get(".*", [this](const httplib::Request &request, httplib::Response &response) {
            {
                std::lock_guard lock(m_mutex);
                m_paths.insert(request.path);
            }
            if (request.path == "/TundraStage/api_question_ios.jsp")
                response.set_content(page, "text/html; charset=utf-8");
            else
                response.set_content("<html><head><title>page two</title></head><body>page two</body></html>",
                                     "text/html; charset=utf-8");
        });
        m_port = m_http.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_http.listen_after_bind(); });
        while (!m_http.is_running())
            std::this_thread::yield();
    }
    ~PageService()
    {
        m_http.stop();
        m_thread.join();
    }
    QByteArray base(const char *host = "127.0.0.1") const
    {
        return QByteArray("http://") + host + ":" + QByteArray::number(m_port);
    }
    bool asked(const std::string &path) const
    {
        std::lock_guard lock(m_mutex);
        return m_paths.count(path) > 0;
    }

    std::string page;

private:
    httplib::Server m_http;
    int m_port = 0;
    std::thread m_thread;
    mutable std::mutex m_mutex;
    std::set<std::string> m_paths;
};

// The first page starts the engine, which takes a few seconds on a busy machine.
bool waitLong(const std::function<bool()> &condition, int boundMs = 60000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > boundMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}

bool pageModuleLoaded()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/corvanta-web-view.so");
}

// How many pixels of the rectangle are near black.
int darkPixels(const QImage &image, const QRect &area)
{
    int dark = 0;
    for (int y = area.top(); y <= area.bottom() && y < image.height(); ++y)
        for (int x = area.left(); x <= area.right() && x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 80)
                ++dark;
    return dark;
}

class WebPagesTest : public ScreenFixture
{
protected:
    void SetUp() override
    {
#if defined(CORVANTA_UNDER_ASAN)
        GTEST_SKIP() << "the web engine and its processes are not built for the sanitizers";
#endif
        ScreenFixture::SetUp();
        qputenv("CORVANTA_SERVICE", pages.base());
        // The engine keeps its profile and cache there: one of its own for each test process.
        qputenv("XDG_DATA_HOME", QFile::encodeName(engineData.filePath(QStringLiteral("data"))));
        qputenv("XDG_CACHE_HOME", QFile::encodeName(engineData.filePath(QStringLiteral("cache"))));
    }
    // Shows the common questions page and waits until the engine has drawn its text.
    QWidget *showPage()
    {
        show(new platform::ViewController);
        stack->pushViewController(new CommonIssueViewController, false);
        platform::testing::advance(0);
        auto *screen = qobject_cast<WebPageViewController *>(stack->topViewController());
        QWidget *view = screen ? screen->webView() : nullptr;
        if (!view)
            return nullptr;
        const bool drawn = waitLong([&] {
            return view->property("title").toString() == QStringLiteral("问题")
                && darkPixels(platform::testing::grab(view), QRect(0, 0, 375, 60)) > 200;
        });
        return drawn ? view : nullptr;
    }

    PageService pages;
    QTemporaryDir engineData;
};

} // namespace

// Only http and https addresses with the scheme, host and port of the page may be opened from it.
TEST(WebNavigationPolicy, OnlyTheServicesOwnSchemeHostAndPort)
{
    const char *service = "http://127.0.0.1:8080/TundraStage/api_question_ios.jsp?package=x";
    const char *portless = "https://service.example.com/TundraStage/store/app.html";
    const struct
    {
        const char *home;
        const char *target;
        bool allowed;
    } cases[] = {
        {service, "http://127.0.0.1:8080/TundraStage/api_about_us_ios.jsp", true},
        {service, "HTTP://127.0.0.1:8080/other", true},
        {service, "http://127.0.0.1:9000/other", false},
        {service, "http://127.0.0.1/TundraStage/", false},
        {service, "https://127.0.0.1:8080/TundraStage/help.html", false},
        {service, "https://127.0.0.1/TundraStage/help.html", false},
        {service, "http://localhost:8080/TundraStage/", false},
        {service, "http://example.com/", false},
        {service, "http://127.0.0.1.example.com/", false},
        {service, "mailto:someone@example.com", false},
        {service, "corvanta-test:open?x=1", false},
        {service, "tel:10086", false},
        {service, "file:///etc/passwd", false},
        {service, "data:text/html,<b>x</b>", false},
        {service, "javascript:alert(1)", false},
        {service, "ftp://127.0.0.1:8080/", false},
        {service, "", false},
        // Without a port an address is on its scheme's own.
        {portless, "https://SERVICE.example.com:443/TundraStage/help.html", true},
        {portless, "https://service.example.com/TundraStage/help.html", true},
        {portless, "https://service.example.com:8443/", false},
        {portless, "http://service.example.com/", false},
        {portless, "http://service.example.com:443/", false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(
            components::webNavigationAllowed(QUrl(QString::fromLatin1(c.target)), QUrl(QString::fromLatin1(c.home))),
            c.allowed)
            << c.target << " from " << c.home;
    }
}

// The engine is not in the process until the first page; loaded then, it draws the page.
TEST_F(WebPagesTest, AnInformationPageShowsItsTextWithTheEngineLoadedOnFirstUse)
{
    pages.page = "<html><head><meta charset='utf-8'><title>问题</title></head>"
                 "<body style='margin:0;background:#fff'><div style='font:bold 48px sans-serif;color:#000'>"
                 "常见问题 ABC</div></body></html>";
    // Unless an earlier test of this process showed a page, the engine is not loaded yet.
    if (!pageModuleLoaded()) {
        EXPECT_FALSE(components::webEngineLoaded());
    }
    QWidget *view = showPage();
    ASSERT_NE(view, nullptr) << "the page was not drawn";
    EXPECT_TRUE(components::webEngineLoaded());
    // Below the text the page is blank.
    EXPECT_EQ(darkPixels(platform::testing::grab(view), QRect(0, 200, 375, 200)), 0);
}

// A tap on a link with a scheme of another program, a mailto: link or a link to another host
// does nothing: no handler of the desktop is called and nothing is fetched. A link on the
// service's own host still opens (which shows that the taps arrived).
TEST_F(WebPagesTest, LinksToOtherProgramsAndHostsDoNothing)
{
    const std::string block = "style='display:block;height:80px;font:24px sans-serif;color:#000'";
    pages.page = "<html><head><meta charset='utf-8'><title>问题</title></head><body style='margin:0'>"
                 "<div style='font:bold 48px sans-serif;height:60px'>问题</div>"
                 "<a "
        + block
        + " href='corvanta-test:open?x=1'>custom</a>"
          "<a "
        + block
        + " href='mailto:someone@example.com'>mail</a>"
          "<a "
        + block + " href='" + pages.base("localhost").toStdString()
        + "/elsewhere'>elsewhere</a>"
          "<a "
        + block
        + " target='_blank' href='/popup'>popup</a>"
          "<a "
        + block + " href='/TundraStage/same'>same</a></body></html>";
    HandlerLog handlers;
    QDesktopServices::setUrlHandler(QStringLiteral("corvanta-test"), &handlers, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("mailto"), &handlers, "open");
    QWidget *view = showPage();
    ASSERT_NE(view, nullptr) << "the page was not drawn";
    QWidget *input = view->focusProxy() ? view->focusProxy() : view;
    for (int link = 0; link < 5; ++link)
        QTest::mouseClick(input, Qt::LeftButton, {}, QPoint(40, 60 + 80 * link + 40));
    ASSERT_TRUE(waitLong([&] { return view->property("title").toString() == QStringLiteral("page two"); }))
        << "the link on the service's host did not open";
    ASSERT_TRUE(pages.asked("/TundraStage/same"));
    // Whatever the engine would still hand out has had its turn by now.
    waitLong([] { return false; }, 500);
    EXPECT_TRUE(handlers.opened.isEmpty()) << handlers.opened.value(0).toString().toStdString();
    EXPECT_FALSE(pages.asked("/elsewhere"));
    EXPECT_FALSE(pages.asked("/popup"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("corvanta-test"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));
}

#include "WebPagesTest.moc"
