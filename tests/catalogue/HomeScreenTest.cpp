#include "tests/catalogue/HomeFixture.h"

#include "catalogue/CacheArchive.h"
#include "service/AppSettings.h"
#include "shell/KVRViewMovie.h"

#include "platform/overlays/AlertView.h"
#include "platform/overlays/ProgressDisplay.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextInput.h"

#include <QFile>

using corvanta::server::Fault;
using corvanta::server::FaultKind;

namespace {

QString shownMessage()
{
    platform::ProgressDisplay *message = platform::ProgressDisplay::currentMessage();
    return message ? message->text() : QStringLiteral("<no pop-up>");
}

bool isShownIn(QWidget *banner, QWidget *view)
{
    return banner && banner->parentWidget() == view && !banner->isHidden();
}

} // namespace

// No archives and no service: placeholders only, no rows, no search box or strip, the
// transport error in a pop-up; the no-network banner follows the first status report.
TEST_F(HomeFixture, FirstStartWithoutArchivesOrNetwork)
{
    service.stop();
    launch(false);

    EXPECT_EQ(home->adCarousel()->pictures(), QList<OptionalText>({QStringLiteral("a")}));
    EXPECT_EQ(home->promotionStrip(), nullptr);
    EXPECT_EQ(home->navigationItem()->rightBarButtonItem(), nullptr);
    EXPECT_EQ(home->tableview()->numberOfRows(0), 0);
    EXPECT_NE(shownMessage(), "<no pop-up>");
    EXPECT_FALSE(shownMessage().isEmpty());
    EXPECT_FALSE(QFile::exists(cachesPath("HomeType.plist")));
    EXPECT_FALSE(AppSettings::text(SettingsKey::uid));
    EXPECT_EQ(AppSettings::text(SettingsKey::isWiFi), QStringLiteral("1"));
    EXPECT_EQ(AppSettings::text(SettingsKey::NewsPage), QStringLiteral("0"));
    EXPECT_EQ(home->promptsview(), nullptr); // status not known yet

    // A pull-down asks again wherever the drag starts: on the one-page placeholder carousel
    // (nothing to swipe there) as lower down.
    int attempts = 0;
    QObject::connect(home->feed(), &HomeFeed::refreshEnded, home, [&] { ++attempts; });
    const QPointF onCarousel = home->adCarousel()->mapTo(home->view(), QPointF(187, 20));
    const QPointF belowIt = home->tableview()->mapTo(home->view(), QPointF(187, home->tableview()->height() - 200));
    for (const QPointF from : {onCarousel, belowIt}) {
        SCOPED_TRACE(from.y());
        ASSERT_TRUE(waitFor([&] { return !home->refreshHeader()->isRefreshing(); }));
        const int before = attempts;
        platform::testing::pan(home->view(), from, from + QPointF(0, 180), 600, 20);
        clock->advance(400);
        EXPECT_TRUE(waitFor([&] { return attempts == before + 1; }));
    }

    KVRSharedManager::startManger()->setNetworkStatus(NetworkNone);
    home->updateNet(NetworkNone);
    ASSERT_TRUE(isShownIn(home->promptsview(), home->view()));
    EXPECT_EQ(platform::testing::textOf(home->promptsview()->btn()), QStringLiteral("当前网络不可用！"));
    EXPECT_EQ(home->top(), 40);
    EXPECT_EQ(home->tableview()->frame().y(), 40);

    // The tab dot exists, hidden with no unread messages.
    QWidget *dot = tabs->tabBar()->viewWithTag(RecommendViewController::kTabDotTag);
    ASSERT_NE(dot, nullptr);
    EXPECT_TRUE(dot->isHidden());
}

// getUid first, then the five requests with the assigned id; the settings are stored as the
// reply has them (an absent key removes the stored one); the lists, archives and search box
// follow the replies.
TEST_F(HomeFixture, StartUpChainStoresSettingsThenSendsTheFiveRequests)
{
    AppSettings::setText(SettingsKey::ShareContent, QStringLiteral("old text"));
    AppSettings::setText(SettingsKey::isDisclaimer, QStringLiteral("1"));
    service.removeSetting("ShareContent");
    launch();

    const QStringList methods = methodsReceived();
    ASSERT_EQ(methods.size(), 6) << methods.join(',').toStdString();
    EXPECT_EQ(methods[0], "getUid");
    EXPECT_EQ(QSet<QString>(methods.begin() + 1, methods.end()),
              QSet<QString>({"getHomeAd", "getHomeType", "getHotSearch", "getNotice", "getAdList"}));
    const OptionalText uid = AppSettings::text(SettingsKey::uid);
    ASSERT_TRUE(uid);
    EXPECT_EQ(KVRSharedManager::startManger()->Uid(), uid);
    for (const auto &request : service.requests()) {
        if (request.fields.at("Method") != "getUid") {
            EXPECT_EQ(QString::fromStdString(request.fields.at("Uid")), *uid);
        }
    }
    EXPECT_FALSE(AppSettings::text(SettingsKey::ShareContent));
    EXPECT_EQ(AppSettings::text(SettingsKey::IOSDownLoad), QStringLiteral("1"));
    EXPECT_TRUE(AppSettings::text(SettingsKey::CommentUrl));

    EXPECT_FALSE(home->refreshHeader()->isRefreshing());
    EXPECT_EQ(home->tableview()->numberOfRows(0), 5);
    EXPECT_EQ(home->adCarousel()->pictures().size(), 3);
    EXPECT_EQ(home->feed()->promotions().size(), 2);
    ASSERT_TRUE(home->feed()->hotWords());
    EXPECT_TRUE(home->feed()->hotWords()->contains(home->buttonRight()->Field()->text()));
    for (const char *name : {"advertise.plist", "HomeType.plist", "HOTSEARCH.plist"})
        EXPECT_TRUE(QFile::exists(cachesPath(name))) << name;
    // The switch was off at load: no search box and no strip until the next start.
    EXPECT_EQ(home->navigationItem()->rightBarButtonItem(), nullptr);
    EXPECT_EQ(home->promotionStrip(), nullptr);
}

// The archives of one start are the home of the next, shown before any reply: here the
// service is gone, so they are all there is.
TEST_F(HomeFixture, OfflineStartShowsTheLastHomeFromTheArchives)
{
    AppSettings::setText(SettingsKey::isDisclaimer, QStringLiteral("1"));
    launch();
    const QList<HomeSection> sections = home->feed()->sections();
    const QList<HomeAd> ads = home->feed()->ads();
    const QStringList words = *home->feed()->hotWords();

    service.stop();
    RecommendViewController second;
    second.setRouter(std::make_unique<RecordingRouter>(log));
    ASSERT_NE(second.view(), nullptr);
    EXPECT_EQ(second.feed()->sections(), sections);
    EXPECT_EQ(second.feed()->ads(), ads);
    EXPECT_EQ(second.adCarousel()->pictures().size(), ads.size());
    ASSERT_TRUE(second.feed()->hotWords());
    EXPECT_EQ(*second.feed()->hotWords(), words);
    EXPECT_TRUE(words.contains(second.buttonRight()->Field()->text()));
    EXPECT_EQ(second.tableview()->numberOfRows(0), sections.size());
    // The switch stored by the first start now shows the search box and the strip.
    EXPECT_NE(second.navigationItem()->rightBarButtonItem(), nullptr);
    EXPECT_NE(second.promotionStrip(), nullptr);
    // Section rows are drawn from the archive: names, "more" buttons and tiles.
    second.view()->resize(375, 600);
    second.tableview()->layoutIfNeeded();
    auto *first = qobject_cast<KVRRecommendTableCell *>(second.tableview()->cellForRow({0, 0}));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->head()->text(), QStringLiteral("热播剧集"));
    EXPECT_FALSE(first->moreBtn()->isHidden());
    EXPECT_EQ(first->tiles().size(), 6);
    // Scrolled to the end and back, reused cells show their own section's titles and tags.
    auto namesShown = [&](int row) {
        QStringList names;
        if (auto *cell = qobject_cast<KVRRecommendTableCell *>(second.tableview()->cellForRow({0, row})))
            for (const auto &tile : cell->tiles())
                names << QStringLiteral("%1:%2").arg(tile->tag()).arg(tile->Name()->text());
        return names;
    };
    auto namesOf = [&](int row) {
        QStringList names;
        const auto &tiles = sections[row].tiles;
        for (int i = 0; i < tiles.size(); ++i)
            names << QStringLiteral("%1:%2").arg(i + 1).arg(tiles[i]->infoVideo()->Name().value_or(QString()));
        return names;
    };
    for (qreal y : {second.tableview()->maximumContentOffset().y(), 0.0}) {
        second.tableview()->setContentOffset(QPointF(0, y));
        second.tableview()->layoutIfNeeded();
        for (int row = 0; row < sections.size(); ++row)
            if (second.tableview()->cellForRow({0, row})) {
                EXPECT_EQ(namesShown(row), namesOf(row)) << "row " << row << " at " << y;
            }
    }
    EXPECT_NE(second.tableview()->cellForRow({0, 0}), nullptr);
    // Cached ads are shown but open nothing before a reply of this start.
    emit second.adCarousel()->tapped(0);
    EXPECT_TRUE(log->opened.isEmpty());
    ASSERT_TRUE(waitFor([&] { return !second.refreshHeader()->isRefreshing(); }));
}

// The getUid reply's own switch decides the disclaimer check: "0" skips it (and does not
// even write the flag), "1" and an absent value run it. The page's view (whose web engine
// holds the main thread while it starts) is made only once the five home replies are handled.
TEST_F(HomeFixture, DisclaimerCheckFollowsTheRepliesSwitch)
{
    struct Case
    {
        std::optional<std::string> switchValue;
        bool shown;
        OptionalText storedSwitch;
    };
    const Case cases[] = {
        {"0", false, QStringLiteral("0")},
        {"1", true, QStringLiteral("1")},
        {std::nullopt, true, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.switchValue.value_or("absent"));
        TearDown();
        SetUp();
        log->opened.clear();
        handled.clear();
        pageAddresses.clear();
        handledBeforePage.clear();
        if (c.switchValue)
            service.setSetting("IOSDownLoad", *c.switchValue);
        else
            service.removeSetting("IOSDownLoad");
        launch();
        EXPECT_EQ(home->disclaimerView() != nullptr, c.shown);
        EXPECT_EQ(AppSettings::text(SettingsKey::isDisclaimer),
                  c.shown ? OptionalText(QStringLiteral("0")) : std::nullopt);
        EXPECT_EQ(AppSettings::text(SettingsKey::IOSDownLoad), c.storedSwitch);
        if (c.shown) {
            // Built a frame's time after the home has drawn its replies.
            ASSERT_TRUE(waitFor([&] {
                clock->advance(20);
                return !pageAddresses.isEmpty();
            }));
            ASSERT_EQ(pageAddresses.size(), 1);
            EXPECT_EQ(handledBeforePage, QList<qsizetype>({5}));
            EXPECT_EQ(pageAddresses[0].toString(),
                      QString::fromStdString(service.baseUrl())
                          + "/TundraStage/api_disclaimer_ios.jsp?package=com.velto.zorplex");
            EXPECT_EQ(home->disclaimerView()->parentWidget(), app->keyWindow()->overlayParent());
        }
    }
}

// Agreeing stores the agreement for good: the cover fades out and goes, and the next
// pull-down does not show it again.
TEST_F(HomeFixture, DisclaimerAgreeRemovesTheCoverForGood)
{
    launch();
    QPointer<DisclaimerView> cover = home->disclaimerView();
    ASSERT_TRUE(cover);
    clock->advance(DisclaimerView::kFadeMs + 20);
    EXPECT_DOUBLE_EQ(cover->alpha(), 1.0);
    ASSERT_TRUE(waitFor([&] {
        clock->advance(20);
        return cover->webView() != nullptr;
    }));

    platform::testing::tap(cover->agreeButton());
    EXPECT_EQ(AppSettings::text(SettingsKey::isDisclaimer), QStringLiteral("1"));
    clock->advance(DisclaimerView::kFadeMs + 20);
    platform::testing::flush();
    EXPECT_FALSE(cover);

    pullDown();
    EXPECT_EQ(home->disclaimerView(), nullptr);
}

// Refusing asks again; "取消" keeps the cover, "退出程序" fades the window out over 0.7 s and
// then ends the application (through the router, so this test process goes on).
TEST_F(HomeFixture, DisclaimerRefusalAsksThenFadesOutAndQuits)
{
    launch();
    DisclaimerView *cover = home->disclaimerView();
    ASSERT_NE(cover, nullptr);
    clock->advance(DisclaimerView::kFadeMs);

    platform::testing::tap(cover->refuseButton());
    QPointer<platform::AlertView> alert = home->refusalAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), QStringLiteral("免责声明"));
    EXPECT_EQ(alert->message(), QStringLiteral("拒绝将退出应用程序，建议认真观看免责声明"));
    EXPECT_EQ(alert->buttonTitleAtIndex(0), QStringLiteral("取消"));
    EXPECT_EQ(alert->buttonTitleAtIndex(1), QStringLiteral("退出程序"));
    platform::testing::tap(alert, alert->buttonRect(0).center());
    platform::testing::flush();
    EXPECT_EQ(home->disclaimerView(), cover);
    EXPECT_EQ(log->quits, 0);

    platform::testing::tap(cover->refuseButton());
    alert = home->refusalAlert();
    ASSERT_TRUE(alert);
    platform::testing::tap(alert, alert->buttonRect(1).center());
    clock->advance(350);
    EXPECT_GT(app->keyWindow()->alpha(), 0.0);
    EXPECT_EQ(log->quits, 0);
    clock->advance(400);
    EXPECT_DOUBLE_EQ(app->keyWindow()->alpha(), 0.0);
    EXPECT_EQ(log->quits, 1);
    EXPECT_EQ(AppSettings::text(SettingsKey::isDisclaimer), QStringLiteral("0"));
}

// A notice that arrives before the first status report waits for it; the banners then
// follow every report.
TEST_F(HomeFixture, NoticeArrivingWhileTheStatusIsUnknownWaitsForTheFirstReport)
{
    AppSettings::setText(SettingsKey::isDisclaimer, QStringLiteral("1"));
    launch();
    ASSERT_FALSE(home->feed()->notice().text().isEmpty());
    EXPECT_FALSE(isShownIn(home->Notice(), home->view()));
    EXPECT_EQ(home->top(), 0);

    home->updateNet(NetworkCellular);
    ASSERT_TRUE(isShownIn(home->Notice(), home->view()));
    EXPECT_EQ(platform::testing::textOf(home->Notice()->btn()), home->feed()->notice().text());
    EXPECT_EQ(home->Notice()->frame().y(), 0);
    EXPECT_EQ(home->top(), 40);

    home->updateNet(NetworkNone);
    EXPECT_TRUE(isShownIn(home->promptsview(), home->view()));
    EXPECT_EQ(home->Notice()->frame().y(), 40);
    EXPECT_EQ(home->top(), 80);

    platform::testing::tap(home->Notice()->btn());
    EXPECT_EQ(log->opened, QStringList {"url:" + home->feed()->notice().url.value_or("?")});
}

// Every tap of the screen goes where the data says.
TEST_F(HomeFixture, TapsOpenWhatTheDataNames)
{
    AppSettings::setText(SettingsKey::isDisclaimer, QStringLiteral("1"));
    AppSettings::setText(SettingsKey::IOSDownLoad, QStringLiteral("1"));
    launch();
    const QString base = QString::fromStdString(service.baseUrl());

    for (int i = 0; i < home->feed()->ads().size(); ++i)
        emit home->adCarousel()->tapped(i);
    emit home->promotionStrip()->tapped(0);
    emit home->promotionStrip()->tapped(7); // past the list
    home->RightClick();
    EXPECT_EQ(log->opened,
              QStringList({"title:1001", "url:" + base + "/TundraStage/store/promo.html", "topic:暑期片单/1",
                           "url:" + base + "/TundraStage/store/promo.html",
                           "search:" + home->buttonRight()->Field()->text()}));

    // Rows: "more" by IosControl and tiles by tag, through real taps on the cells.
    log->opened.clear();
    home->tableview()->layoutIfNeeded();
    auto *row0 = qobject_cast<KVRRecommendTableCell *>(home->tableview()->cellForRow({0, 0}));
    ASSERT_TRUE(row0);
    platform::testing::tap(row0->moreBtn());
    platform::testing::tap(row0->tiles()[1]);
    home->tableview()->scrollToRow({0, 1}, platform::TableViewScrollPosition::Top, false);
    home->tableview()->layoutIfNeeded();
    auto *row1 = qobject_cast<KVRRecommendTableCell *>(home->tableview()->cellForRow({0, 1}));
    ASSERT_TRUE(row1);
    platform::testing::tap(row1->moreBtn());
    platform::testing::tap(row1->tiles()[0]);
    EXPECT_EQ(log->opened, QStringList({"more:热播剧集/1", "title:1002", "class:电影/1", "title:1004"}));

    // The footer button moves to the categories tab.
    log->opened.clear();
    home->footerButton()->sendActionsForControlEvents(platform::TouchUpInside);
    EXPECT_EQ(log->opened, QStringList {"categories"});
    EXPECT_EQ(tabs->selectedIndex(), 1);
}

// A failing request shows its completion's message and leaves what is shown in place; the
// promotion strip fails silently.
TEST_F(HomeFixture, FaultsOfEachRequestShowTheMessageAndKeepTheHome)
{
    AppSettings::setText(SettingsKey::isDisclaimer, QStringLiteral("1"));
    AppSettings::setText(SettingsKey::IOSDownLoad, QStringLiteral("1"));
    launch();
    home->updateNet(NetworkWiFi);
    const QList<HomeSection> sections = home->feed()->sections();
    const QList<OptionalText> ads = home->adCarousel()->pictures();
    const QList<OptionalText> strip = home->promotionStrip()->pictures();
    const QByteArray archive = [&] {
        QFile f(cachesPath("HomeType.plist"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    const QString busy = QStringLiteral("服务繁忙，请稍后再试");

    for (const char *method : {"getUid", "getHomeAd", "getHomeType", "getHotSearch", "getNotice", "getAdList"}) {
        SCOPED_TRACE(method);
        service.clearFaults();
        service.clearRequests();
        service.setFault(method, Fault {FaultKind::IsPostFalse});
        if (platform::ProgressDisplay *old = platform::ProgressDisplay::currentMessage())
            old->dismiss(false);
        platform::testing::flush();
        const QString word = home->buttonRight()->Field()->text();
        handled.clear();
        home->refreshHeader()->beginRefreshing();
        if (std::string(method) == "getUid") {
            ASSERT_TRUE(waitFor([&] { return !home->refreshHeader()->isRefreshing(); }));
            settle();
            EXPECT_EQ(methodsReceived(), QStringList {"getUid"});
        } else {
            ASSERT_TRUE(waitFor([&] { return handled.size() >= 5; }));
        }
        EXPECT_FALSE(home->refreshHeader()->isRefreshing());
        EXPECT_EQ(shownMessage(), std::string(method) == "getAdList" ? QStringLiteral("<no pop-up>") : busy);
        EXPECT_EQ(home->feed()->sections(), sections);
        EXPECT_EQ(home->tableview()->numberOfRows(0), sections.size());
        EXPECT_EQ(home->adCarousel()->pictures(), ads);
        EXPECT_EQ(home->promotionStrip()->pictures(), strip);
        QFile f(cachesPath("HomeType.plist"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), archive);
        EXPECT_TRUE(isShownIn(home->Notice(), home->view()));
        if (std::string(method) == "getHotSearch" || std::string(method) == "getUid") {
            EXPECT_EQ(home->buttonRight()->Field()->text(), word);
        }
    }
}
