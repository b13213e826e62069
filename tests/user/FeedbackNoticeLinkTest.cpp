#include "tests/user/PagesFixture.h"

#include "user/DownloadLinkViewController.h"
#include "user/FeedbackModel.h"
#include "user/FeedbackViewController.h"
#include "user/SystemNoticeViewController.h"

#include "service/AppSettings.h"
#include "service/KVRNetInterface.h"
#include "service/KVRSharedManager.h"

#include "platform/ui/Pasteboard.h"
#include "platform/ui/Window.h"

#include <QNetworkReply>

namespace {

using corvanta::server::Fault;
using corvanta::server::FaultKind;
using platform::ProgressDisplay;
using platform::testing::advance;

// No screen of the application opens these three; they are shown here as an entry would push them.
class FeedbackNoticeLinkTest : public PagesFixture
{
protected:
    void SetUp() override
    {
        PagesFixture::SetUp();
        KVRSharedManager::startManger()->setUid(QStringLiteral("u-7"));
    }
    void TearDown() override
    {
        KVRSharedManager::startManger()->setUid(std::nullopt);
        PagesFixture::TearDown();
    }
    // A stack of a root screen, a screen between and `top`.
    void showOnTop(platform::ViewController *top)
    {
        show(root = new platform::ViewController);
        between = new platform::ViewController;
        stack->pushViewController(between, false);
        stack->pushViewController(top, false);
        advance(0);
    }
    FeedbackViewController *showFeedback(const QString &text)
    {
        auto *feedback = new FeedbackViewController;
        showOnTop(feedback);
        feedback->textView()->setText(text);
        return feedback;
    }
    static bool spinning(platform::ViewController *screen) { return ProgressDisplay::spinnerOf(screen->view()); }
    // Taps "提交"; true once the answer has ended the spinner.
    bool send(FeedbackViewController *feedback)
    {
        platform::testing::tap(feedback->submitButton());
        return waitUntil([&] { return !spinning(feedback); });
    }

    platform::ViewController *root = nullptr;
    platform::ViewController *between = nullptr;
};

TEST_F(FeedbackNoticeLinkTest, ScreensCarryTheirTitles)
{
    const std::pair<platform::ViewController *, QString> cases[] = {
        {new FeedbackViewController, QStringLiteral("你想看什么？")},
        {new SystemNoticeViewController, QStringLiteral("系统公告")},
        {new DownloadLinkViewController, QString()},
    };
    for (const auto &[screen, title] : cases) {
        show(screen);
        EXPECT_EQ(screen->title(), title);
    }
}

// The text goes out as it stands (empty, short or long) with the user id and system "1" and
// without a page, under the spinner; the answer ends it, says "提交成功" and leaves the screen.
TEST_F(FeedbackNoticeLinkTest, FeedbackSendsTheTextAsItStands)
{
    // The answer waits a little, so that the spinner can be seen while it does.
    server.setFault("advice", Fault {FaultKind::Slow, std::chrono::milliseconds(300)});
    const QString texts[]
        = {QString(), QStringLiteral("想看《漫长的季节》和 Friends S01"), QString(700, QChar(0x957F))};
    for (const QString &text : texts) {
        SCOPED_TRACE(text.size());
        server.clearRequests();
        FeedbackViewController *feedback = showFeedback(text);
        platform::testing::tap(feedback->submitButton());
        EXPECT_TRUE(spinning(feedback));
        ASSERT_TRUE(waitUntil([&] { return !spinning(feedback); }));
        const auto sent = received("advice");
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(QString::fromStdString(sent[0].at("Content")), text);
        EXPECT_EQ(sent[0].at("Uid"), "u-7");
        EXPECT_EQ(sent[0].at("System"), "1");
        EXPECT_EQ(sent[0].count("Page"), 0u);
        EXPECT_EQ(popup(ProgressDisplay::Mode::Success), QStringLiteral("提交成功"));
        advance(1000);
        EXPECT_EQ(stack->topViewController(), between);
    }
}

// A failed send only ends the spinner: no message, the screen and its text stay, and a second
// send goes out and succeeds.
TEST_F(FeedbackNoticeLinkTest, FailedFeedbackKeepsTheScreenAndItsText)
{
    struct Case
    {
        const char *name;
        FaultKind fault;
        QString text;
    };
    const QString ordinary = QStringLiteral("想看纪录片");
    const Case cases[] = {
        {"not posted", FaultKind::IsPostFalse, ordinary},
        {"service error page", FaultKind::ErrorPage500, ordinary},
        {"undecodable body", FaultKind::Undecodable, ordinary},
        {"wrong content type", FaultKind::WrongContentType, ordinary},
        // The local service takes forms of up to 8 KiB, as its HTTP library does by default.
        {"too long for the service", FaultKind::None, QString(3000, QChar(0x957F))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        server.clearFaults();
        server.setFault("advice", Fault {c.fault});
        FeedbackViewController *feedback = showFeedback(c.text);
        ASSERT_TRUE(send(feedback));
        advance(1000);
        EXPECT_EQ(ProgressDisplay::currentMessage(), nullptr);
        EXPECT_EQ(stack->topViewController(), feedback);
        EXPECT_EQ(feedback->textView()->text(), c.text);

        server.clearFaults();
        feedback->textView()->setText(ordinary);
        ASSERT_TRUE(send(feedback));
        EXPECT_EQ(popup(ProgressDisplay::Mode::Success), QStringLiteral("提交成功"));
        advance(1000);
        EXPECT_EQ(stack->topViewController(), between);
    }
}

// Two sends: the first success leaves the screen; the second, answered while the screen is on
// its way out, leaves the screen below in place.
TEST_F(FeedbackNoticeLinkTest, SecondSuccessDoesNotPopTheScreenBelow)
{
    FeedbackViewController *feedback = showFeedback(QStringLiteral("两次"));
    QPointer<FeedbackViewController> alive(feedback);
    ASSERT_TRUE(send(feedback));
    ASSERT_TRUE(alive) << "the pop has not finished yet";
    EXPECT_NE(stack->topViewController(), feedback);
    feedback->submitClick(feedback->submitButton());
    ASSERT_TRUE(waitUntil([&] { return !alive || !spinning(feedback); }));
    EXPECT_EQ(received("advice").size(), 2u);
    advance(1000);
    EXPECT_EQ(stack->viewControllers(), (QList<platform::ViewController *> {root, between}));
}

// The link shown is the stored "ShareUrl" whenever there is one, else the store's page; the
// buttons open and copy exactly that text, and lie side by side 10 points from the edges.
TEST_F(FeedbackNoticeLinkTest, DownloadLinkShowsOpensAndCopiesTheLink)
{
    QList<QUrl> opened;
    app->setOpenURLHandler([&](const QUrl &url) {
        opened << url;
        return true;
    });
    const QString stored = QString::fromStdString(server.baseUrl()) + QStringLiteral("/TundraStage/store/app.html");
    const std::pair<OptionalText, QString> cases[] = {
        {std::nullopt, QString::fromLatin1(DownloadLinkViewController::kStorePage)},
        {stored, stored},
    };
    for (const auto &[shareUrl, shown] : cases) {
        SCOPED_TRACE(shown.toStdString());
        AppSettings::setText(SettingsKey::ShareUrl, shareUrl);
        opened.clear();
        platform::Pasteboard::setString(QString());
        auto *link = new DownloadLinkViewController;
        show(link);
        EXPECT_EQ(link->textview()->text(), shown);

        tapText(QStringLiteral("浏 览"));
        EXPECT_EQ(opened, QList<QUrl> {QUrl(shown)});
        tapText(QStringLiteral("复 制"));
        EXPECT_EQ(platform::Pasteboard::string(), shown);
        EXPECT_EQ(popup(ProgressDisplay::Mode::Success), QStringLiteral("复制成功"));

        const qreal w = platform::screenBounds().width();
        const QRectF text = link->textview()->frame();
        EXPECT_EQ(text, QRectF(0, 5, w, (platform::screenBounds().height() - 64) * 2 / 5));
        EXPECT_EQ(link->BrowseBtn()->frame(), QRectF(10, text.bottom() + 10, w / 3, w / 6));
        EXPECT_EQ(link->CopyBtn()->frame().left(), link->BrowseBtn()->frame().right() + 10);
        EXPECT_EQ(link->CopyBtn()->frame().right(), w - 10);
    }
}

// The feedback session alone: every send is answered on its own, in the order the answers
// come (a held first send answered after a second), and an answer after the model has gone
// reaches no one.
TEST_F(FeedbackNoticeLinkTest, FeedbackModelTellsEveryAnswer)
{
    auto model = std::make_unique<FeedbackModel>();
    QStringList heard;
    QObject::connect(model.get(), &FeedbackModel::sent, model.get(), [&] { heard << "sent"; });
    QObject::connect(model.get(), &FeedbackModel::failed, model.get(),
                     [&](const QString &message) { heard << "failed " + message; });
    auto settle = [&] { return waitUntil([&] { return model->awaitedAnswers() == 0; }); };

    struct Case
    {
        const char *name;
        std::optional<FaultKind> fault;
        QStringList heard;
    };
    const Case cases[] = {
        {"answered", std::nullopt, {"sent"}},
        {"failed", FaultKind::IsPostFalse, {"failed 服务繁忙，请稍后再试"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        heard.clear();
        server.clearFaults();
        if (c.fault)
            server.setFault("advice", Fault {*c.fault});
        model->send(QStringLiteral("想看"));
        ASSERT_TRUE(settle());
        EXPECT_EQ(heard, c.heard);
    }

    // Out of order: the first send is held, the second fails before it is let go.
    heard.clear();
    server.clearRequests();
    server.setFault("advice", Fault {FaultKind::Held});
    model->send(QStringLiteral("一"));
    ASSERT_TRUE(waitUntil([&] { return received("advice").size() == 1; }));
    server.setFault("advice", Fault {FaultKind::IsPostFalse});
    model->send(QStringLiteral("二"));
    ASSERT_TRUE(waitUntil([&] { return model->awaitedAnswers() == 1; }));
    server.releaseHeld();
    ASSERT_TRUE(settle());
    EXPECT_EQ(heard, (QStringList {"failed 服务繁忙，请稍后再试", "sent"}));

    // Late: the model is gone before the answer.
    heard.clear();
    server.setFault("advice", Fault {FaultKind::Held});
    model->send(QStringLiteral("三"));
    ASSERT_TRUE(waitUntil([&] { return received("advice").size() == 3; }));
    model.reset();
    server.releaseHeld();
    ASSERT_TRUE(waitUntil([] { return KVRNetInterface::startInterface()->findChildren<QNetworkReply *>().isEmpty(); }));
    EXPECT_TRUE(heard.isEmpty());
}

} // namespace
