// Short stories of an evening with the application, each from the start of the program to what
// the user sees and what is stored.

#include "tests/journeys/JourneyFixture.h"

#include "catalogue/ClassDetailsViewController.h"
#include "catalogue/ClassifyViewController.h"
#include "catalogue/KVRRecommendTableCell.h"
#include "catalogue/RateApplicationController.h"
#include "catalogue/RecommendViewController.h"
#include "catalogue/SearchModel.h"
#include "catalogue/SearchResultsViewController.h"
#include "catalogue/SearchViewController.h"
#include "live/LiveListViewController.h"
#include "live/LivePlayView.h"
#include "live/LivePlayViewController.h"
#include "live/TVLiveViewController.h"
#include "playback/KVRPlayVideoView.h"
#include "playback/PlayViewController.h"
#include "shell/KVRSearchButton.h"
#include "shell/KVRViewMovie.h"
#include "tests/components/Support.h"
#include "user/MineCollectController.h"
#include "user/MineViewController.h"
#include "user/RecentViewController.h"
#include "user/SettingsViewController.h"
#include "user/SystemMessagesViewController.h"

#include "components/imageloader/ImageLoader.h"
#include "components/notifications/LocalNotifications.h"
#include "components/player/MpvMediaPlayer.h"
#include "components/push/PushClient.h"
#include "platform/foundation/PropertyList.h"
#include "platform/lists/TableView.h"
#include "platform/overlays/AlertView.h"
#include "platform/overlays/ProgressDisplay.h"
#include "platform/ui/Gesture.h"
#include "service/MessageStore.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace {

namespace t = platform::testing;

class Journeys : public JourneyFixture
{
protected:
    RecommendViewController *home() const { return tabs()->recommend(); }

    // Starts with the disclaimer already agreed to and waits until the home has its replies.
    void startAgreed()
    {
        AppSettings::setText(SettingsKey::isDisclaimer, QStringLiteral("1"));
        start();
        ASSERT_TRUE(run([&] { return homeFilled(); }));
    }
    bool homeFilled() const
    {
        return home()->tableview()->numberOfRows(0) > 0 && !home()->refreshHeader()->isRefreshing();
    }
    KVRRecommendTableCell *homeRow(int row) const
    {
        home()->tableview()->layoutIfNeeded();
        return qobject_cast<KVRRecommendTableCell *>(home()->tableview()->cellForRow({0, row}));
    }
    static components::MpvMediaPlayer *player(PlayViewController *page)
    {
        return page ? dynamic_cast<components::MpvMediaPlayer *>(page->playView()->myMedia()) : nullptr;
    }
    static bool drawing(components::MpvMediaPlayer *mpv)
    {
        return mpv && mpv->isPlaying() && mpv->surface() && mpv->surface()->frameCount() > 0;
    }
    static bool drawing(PlayViewController *page) { return drawing(player(page)); }
    // The interstitial asked for when the page's first preparation ends: lets it come and
    // closes it as the user does (while it shows it takes every touch).
    void closeInterstitial(PlayViewController *page)
    {
        ASSERT_TRUE(run([&] { return drawing(page); }));
        components::AdInterstitial *ad = components::AdInterstitial::sharedInterstitial(components::adApplicationKey());
        ASSERT_TRUE(run([&] { return ad->isShowing(); }, 10000));
        QWidget *close = ad->view()->findChild<QWidget *>(QStringLiteral("close"));
        ASSERT_NE(close, nullptr);
        t::tap(ad->view(), close->geometry().center());
        clock->advance(0);
        ASSERT_FALSE(ad->isShowing());
    }
    // Goes back from the title page by its back button, the bars shown first.
    void backFromTitle(PlayViewController *page)
    {
        KVRPlayVideoView *view = page->playView();
        if (view->operationView()->isHidden()) {
            t::tap(view->VideoView());
            clock->advance(platform::TapGestureRecognizer::MaxTapIntervalMs);
        }
        ASSERT_FALSE(view->operationView()->isHidden());
        tap(view->btnBack());
        HistoryWriter::shared().waitUntilIdle();
        clock->advance(platform::NavigationController::TransitionMs + 50);
    }
};

} // namespace

// The first start asks for the agreement over the home; the next start shows the home of the
// first from its archives before any reply, without asking again.
TEST_F(Journeys, FirstStartAgreesThenTheNextStartOpensOnTheArchivedHome)
{
    start();
    ASSERT_TRUE(run([&] { return homeFilled() && home()->disclaimerView(); }));
    QPointer<DisclaimerView> cover = home()->disclaimerView();
    EXPECT_EQ(cover->parentWidget(), app->keyWindow()->overlayParent());
    EXPECT_FALSE(cover->isHidden());
    // The service's page, once the window has drawn the cover.
    ASSERT_TRUE(run([&] { return pages.size() == 1; }));
    EXPECT_EQ(pages.first(), DisclaimerView::disclaimerAddress());
    clock->advance(DisclaimerView::kFadeMs + 20);
    tap(cover->agreeButton());
    ASSERT_TRUE(run([&] { return cover.isNull(); }, 2000));
    EXPECT_EQ(AppSettings::text(SettingsKey::isDisclaimer), QStringLiteral("1"));
    const QList<HomeSection> sections = home()->feed()->sections();
    ASSERT_GT(sections.size(), 1);
    const QString firstSection = homeRow(0)->head()->text();
    quit();

    start();
    // Before the event loop has run once, so before any reply: the archived home.
    EXPECT_EQ(home()->feed()->sections(), sections);
    EXPECT_EQ(home()->tableview()->numberOfRows(0), sections.size());
    ASSERT_NE(homeRow(0), nullptr);
    EXPECT_EQ(homeRow(0)->head()->text(), firstSection);
    QStringList handled;
    QObject::connect(home(), &RecommendViewController::homeReplyHandled,
                     [&](const QString &method) { handled << method; });
    ASSERT_TRUE(run([&] { return handled.size() >= 5; })) << handled.join(',').toStdString();
    EXPECT_EQ(home()->disclaimerView(), nullptr);
    EXPECT_EQ(pages.size(), 1);
}

// A home tile opens its title page; the missing first source gives way to the second and a
// frame is drawn; the episode ends and the next one plays; back, the personal tab's history
// lists the title at that episode at once, and its row resumes where the user left.
TEST_F(Journeys, WatchingASeriesIsRememberedAndResumed)
{
    // The default audio output: on a machine without a sound device the episode still ends.
    startAgreed();
    KVRRecommendTableCell *row = homeRow(0);
    ASSERT_NE(row, nullptr);
    ASSERT_FALSE(row->tiles().isEmpty());
    tap(row->tiles().first());
    QPointer<PlayViewController> page = top<PlayViewController>(0);
    ASSERT_TRUE(page);
    const QString name = page->Model()->Name().value_or(QString());
    ASSERT_FALSE(name.isEmpty());

    ASSERT_TRUE(run([&] { return drawing(page); })) << page->session()->lastAttemptFailed();
    ASSERT_GT(page->session()->episodes().size(), 1);
    EXPECT_EQ(page->session()->currentAddress(), QStringLiteral("/media/v01.mp4")); // the first source failed
    closeInterstitial(page);

    // The end of the first episode starts the second.
    const qint64 length = player(page)->getDuration();
    ASSERT_GT(length, 2000);
    player(page)->seekTo(length - 500);
    ASSERT_TRUE(run([&] { return page->session()->historyRecord() == QStringLiteral("2"); }))
        << player(page)->getCurrentPosition() << "/" << length << " playing " << player(page)->isPlaying();
    const quint64 framesBefore = player(page)->surface()->frameCount();
    ASSERT_TRUE(run([&] {
        return drawing(page) && player(page)->surface()->frameCount() > framesBefore + 5
            && player(page)->getCurrentPosition() > 1000;
    }));
    const qint64 left = player(page)->getCurrentPosition();
    backFromTitle(page);
    ASSERT_TRUE(run([&] { return page.isNull(); }, 10000));

    tabs()->setSelectedIndex(2);
    clock->advance(0);
    tabs()->mine()->tableview()->tapRow({0, 0});
    clock->advance(platform::NavigationController::TransitionMs + 50);
    RecentViewController *history = top<RecentViewController>(2);
    ASSERT_NE(history, nullptr);
    ASSERT_GE(history->tableview()->numberOfRows(0), 1);
    auto *first = qobject_cast<RecentlyTableViewCell *>(history->tableview()->cellForRow({0, 0}));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(t::textOf(first->nameLabel()), name);
    // The row names the episode as its record does: the second.
    const QVariantMap stored
        = platform::PropertyList::readList(HistoryWriter::historyPath()).value_or(QVariantList()).value(0).toMap();
    EXPECT_EQ(stored.value("whichNum").toString(), QStringLiteral("2"));
    EXPECT_EQ(t::textOf(first->numberLabel()), stored.value("Tag").toString());
    EXPECT_TRUE(t::textOf(first->numberLabel()).contains('2'));

    history->tableview()->tapRow({0, 0});
    clock->advance(platform::NavigationController::TransitionMs + 50);
    page = top<PlayViewController>(2);
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->isFromRecent());
    EXPECT_EQ(page->currentRecentNumber(), 1);
    EXPECT_NEAR(page->recentTimeNumber(), left, 1000);
    ASSERT_TRUE(run([&] { return drawing(page) && player(page)->getCurrentPosition() > 0; }));
    EXPECT_GE(player(page)->getCurrentPosition(), left - 1000);
    EXPECT_EQ(page->session()->historyRecord(), QStringLiteral("2"));
}

// From the categories tab to a category, another of its children and a title; the title
// made a favourite shows in "我的收藏", is removed there, and its page then shows it as no
// favourite.
TEST_F(Journeys, AFavouriteFoundThroughTheCategoriesIsRemovedFromTheFavourites)
{
    startAgreed();
    tabs()->setSelectedIndex(1);
    ClassifyViewController *categories = tabs()->classify();
    ASSERT_TRUE(run([&] { return categories->feed()->channels() && categories->feed()->channels()->size() > 1; }));
    categories->collectionViewOne()->tapItem(platform::IndexPath::forItem(1, 0));
    clock->advance(platform::NavigationController::TransitionMs + 50);
    auto *category = top<ClassDetailsViewController>(1);
    ASSERT_NE(category, nullptr);
    ASSERT_TRUE(run([&] { return category->Segmented1() && !category->feed()->items().empty(); }));
    ASSERT_GT(category->Segmented1()->array4Btn().size(), 1);
    const std::optional<QString> firstChild = category->categoryFeed()->videoType();
    tap(category->Segmented1()->array4Btn().at(1));
    EXPECT_NE(category->categoryFeed()->videoType(), firstChild);
    ASSERT_TRUE(run([&] { return !category->feed()->items().empty() && !category->refreshHeader()->isRefreshing(); }));
    // A title that opens at once (no rate screen).
    int pick = -1;
    for (size_t i = 0; i < category->feed()->items().size() && pick < 0; ++i)
        if (category->feed()->items()[i]->Share().value_or(QString()) != QStringLiteral("1")
            && category->feed()->items()[i]->Share().value_or(QString()) != QStringLiteral("2"))
            pick = int(i);
    ASSERT_GE(pick, 0);
    const QString id = category->feed()->items()[size_t(pick)]->movieId().value_or(QString());
    category->collectionview()->tapItem(platform::IndexPath::forItem(pick, 0));
    clock->advance(platform::NavigationController::TransitionMs + 50);
    QPointer<PlayViewController> page = top<PlayViewController>(1);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->Model()->movieId(), id);
    ASSERT_TRUE(run([&] { return page->favourite()->awaitedAnswers() == 0; }));
    ASSERT_EQ(page->infoPanel()->collectionBtn()->tag(), PlayViewController::kNotCollectedTag);
    closeInterstitial(page);
    tap(page->infoPanel()->collectionBtn());
    ASSERT_TRUE(run([&] { return page->infoPanel()->collectionBtn()->tag() == PlayViewController::kCollectedTag; }));

    tabs()->setSelectedIndex(2);
    clock->advance(0);
    tabs()->mine()->tableview()->tapRow({1, 0});
    clock->advance(platform::NavigationController::TransitionMs + 50);
    auto *favourites = top<MineCollectController>(2);
    ASSERT_NE(favourites, nullptr);
    ASSERT_TRUE(run([&] { return favourites->tableview()->numberOfRows(0) == 1; }));
    EXPECT_EQ(favourites->model()->item(0)->movieId(), id);
    tap(favourites->deleteClickBut());
    favourites->tableview()->tapRow({0, 0});
    tap(favourites->deleteBtn());
    ASSERT_TRUE(run([&] { return favourites->tableview()->numberOfRows(0) == 0; }));
    EXPECT_FALSE(favourites->BackGroundView()->isHidden());

    // Back on the categories, the title opened again is no favourite.
    tabs()->setSelectedIndex(1);
    clock->advance(0);
    backFromTitle(page);
    ASSERT_TRUE(run([&] { return page.isNull(); }, 10000));
    ASSERT_EQ(top<ClassDetailsViewController>(1), category);
    category->collectionview()->tapItem(platform::IndexPath::forItem(pick, 0));
    clock->advance(platform::NavigationController::TransitionMs + 50);
    page = top<PlayViewController>(1);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->Model()->movieId(), id);
    ASSERT_TRUE(run([&] { return page->favourite()->awaitedAnswers() == 0; }));
    EXPECT_EQ(page->infoPanel()->collectionBtn()->tag(), PlayViewController::kNotCollectedTag);
}

// Clearing the picture cache from the settings takes the pictures and the cached lists and
// keeps what the user made: the watch history, the messages, the search history and the
// settings.
TEST_F(Journeys, ClearingThePictureCacheKeepsTheUsersRecords)
{
    startAgreed();
    // A search from the home's box records its word (the box shows one once the hot words came).
    ASSERT_TRUE(run([&] { return home()->buttonRight() && !home()->buttonRight()->Field()->text().isEmpty(); }));
    home()->RightClick();
    clock->advance(platform::NavigationController::TransitionMs + 50);
    auto *search = top<SearchViewController>(0);
    ASSERT_NE(search, nullptr);
    search->rightClick();
    clock->advance(platform::NavigationController::TransitionMs + 50);
    ASSERT_NE(top<SearchResultsViewController>(0), nullptr);
    const QStringList words = SearchHistory::writeAndReadHistorySearchToFile(std::nullopt);
    ASSERT_EQ(words.size(), 1);
    stack(0)->popToRootViewController(false);
    // A message arrives; a title was watched on an earlier evening.
    delegate->networkDidReceiveMessage({{"content",
                                         QVariantMap {{"data",
                                                       QVariantMap {{"title", QStringLiteral("通知")},
                                                                    {"content", QStringLiteral("正文")},
                                                                    {"createtime", "2017-03-08 09:15:00"}}}}}});
    const QVariantList watched {QVariantMap {{"Id", "100101"},
                                             {"movieId", "1001"},
                                             {"Name", QStringLiteral("长河往事")},
                                             {"whichNum", "2"},
                                             {"CurrentTime", 61000}}};
    ASSERT_TRUE(platform::PropertyList::write(HistoryWriter::historyPath(), watched));
    // The pictures of the home are in the cache by now.
    ASSERT_TRUE(run([&] {
        return QDir(platform::Container::cachesDirectory()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size() > 0;
    }));
    const QStringList before
        = QDir(platform::Container::cachesDirectory()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    ASSERT_GT(before.size(), 3) << before.join(',').toStdString();

    tabs()->setSelectedIndex(2);
    clock->advance(0);
    tabs()->mine()->tableview()->tapRow({1, 3});
    clock->advance(platform::NavigationController::TransitionMs + 50);
    auto *settings = top<SettingsViewController>(2);
    ASSERT_NE(settings, nullptr);
    // The pictures of the screens passed through have all arrived.
    ASSERT_TRUE(run([] { return components::ImageLoader::shared()->pendingCount() == 0; }));
    tapText(QStringLiteral("清空图片缓存"));
    platform::AlertView *alert = settings->alert();
    ASSERT_NE(alert, nullptr);
    ASSERT_EQ(alert->buttonTitleAtIndex(0), QStringLiteral("确认"));
    t::tap(alert, alert->buttonRect(0).center());
    ASSERT_TRUE(run([&] { return !settings->alert() && !platform::ProgressDisplay::currentMessage(); }, 5000));

    QStringList after = QDir(platform::Container::cachesDirectory()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    after.sort();
    EXPECT_EQ(after, (QStringList {"Message.plist", "historyMovie.plist", "historySearch.plist"}));
    EXPECT_EQ(platform::PropertyList::readList(HistoryWriter::historyPath()), watched);
    EXPECT_EQ(SearchHistory::writeAndReadHistorySearchToFile(std::nullopt), words);
    ASSERT_EQ(MessageStore::messages().size(), 1);
    EXPECT_EQ(AppSettings::text(SettingsKey::isDisclaimer), QStringLiteral("1"));
    EXPECT_EQ(AppSettings::newsPage(), 1);
    EXPECT_EQ(top<SettingsViewController>(2), settings);
}

// A title sent with corvanta-push opens over the screen the user is on; a message sent the
// same way shows the dots and the banner, and reading it in "系统消息" takes the dots away.
TEST_F(Journeys, PushedTitleOpensAndAPushedMessageIsReadInTheMessages)
{
    startAgreed();
    components::LocalNotificationCenter::shared().cancelAllLocalNotifications();
    ASSERT_TRUE(components::PushClient::shared().isSetUp());
    tabs()->setSelectedIndex(1);
    clock->advance(0);
    const QByteArray params = QByteArrayLiteral(R"({"Id":"1003","Name":"pushed"})").toBase64();
    const QByteArray payload = QJsonDocument(QJsonObject {{"type", 2}, {"params", QString::fromLatin1(params)}})
                                   .toJson(QJsonDocument::Compact);
    testing_support::SenderResult sent
        = testing_support::runSender({QString::fromUtf8(payload)}, FreshContainer::home());
    ASSERT_EQ(sent.exitCode, 0) << sent.standardError.toStdString();
    ASSERT_TRUE(run([&] { return top<PlayViewController>(1) != nullptr; }, 5000));
    EXPECT_EQ(tabs()->selectedIndex(), 1);
    EXPECT_EQ(top<PlayViewController>(1)->Model()->movieId(), QStringLiteral("1003"));
    EXPECT_EQ(stack(1)->viewControllers().size(), 2);
    stack(1)->popViewController(false);
    clock->advance(platform::NavigationController::TransitionMs + 50);

    QWidget *tabDot = tabs()->tabBar()->viewWithTag(RecommendViewController::kTabDotTag);
    ASSERT_NE(tabDot, nullptr);
    EXPECT_TRUE(tabDot->isHidden());
    const QByteArray message = QJsonDocument(QJsonObject {{"data",
                                                           QJsonObject {{"title", QStringLiteral("新片上线")},
                                                                        {"content", QStringLiteral("正文")},
                                                                        {"createtime", "2017-03-08 09:15:00"}}}})
                                   .toJson(QJsonDocument::Compact);
    sent = testing_support::runSender({QStringLiteral("--message"), QString::fromUtf8(message)}, FreshContainer::home(),
                                      [this] { clock->advance(0); });
    ASSERT_EQ(sent.exitCode, 0) << sent.standardError.toStdString();
    ASSERT_TRUE(run([&] { return MessageStore::messages().size() == 1; }, 5000));
    EXPECT_FALSE(tabDot->isHidden());
    ASSERT_TRUE(run([&] { return components::LocalNotificationCenter::shared().bannerView() != nullptr; }, 3000));
    EXPECT_EQ(components::LocalNotificationCenter::shared().bannerView()->accessibleName(), QStringLiteral("新片上线"));
    EXPECT_TRUE(components::LocalNotificationCenter::shared().bannerView()->isVisible());

    tabs()->setSelectedIndex(2);
    clock->advance(0);
    platform::TableViewCell *row = tabs()->mine()->tableview()->cellForRow({1, 2});
    ASSERT_NE(row, nullptr);
    QWidget *rowDot = row->viewWithTag(MineViewController::kDotTag);
    ASSERT_NE(rowDot, nullptr);
    EXPECT_FALSE(rowDot->isHidden());
    tabs()->mine()->tableview()->tapRow({1, 2});
    clock->advance(platform::NavigationController::TransitionMs + 50);
    auto *messages = top<SystemMessagesViewController>(2);
    ASSERT_NE(messages, nullptr);
    ASSERT_EQ(messages->tableview()->numberOfRows(0), 1);
    tap(messages->tableview()->cellForRow({0, 0}));
    EXPECT_EQ(stack(2)->topViewController()->title(), QStringLiteral("新片上线"));
    EXPECT_TRUE(tabDot->isHidden());
    EXPECT_TRUE(MessageStore::isRead(MessageStore::messages().value(0)));
    stack(2)->popToRootViewController(false);
    clock->advance(platform::NavigationController::TransitionMs + 50);
    row = tabs()->mine()->tableview()->cellForRow({1, 2});
    ASSERT_NE(row, nullptr);
    rowDot = row->viewWithTag(MineViewController::kDotTag);
    EXPECT_TRUE(!rowDot || rowDot->isHidden());
    components::LocalNotificationCenter::shared().cancelAllLocalNotifications();
}

// With the service gone the home of the last start shows, the failures say so in Chinese and
// the application still answers; with the service back a pull-down fills the home again.
TEST_F(Journeys, OfflineTheArchivedHomeShowsAndAPullDownRefreshesOnceTheServiceIsBack)
{
    startAgreed();
    const QList<HomeSection> sections = home()->feed()->sections();
    quit();
    const int port = service.port();
    service.server().stop();

    start();
    EXPECT_EQ(home()->tableview()->numberOfRows(0), sections.size());
    ASSERT_TRUE(
        run([&] { return !home()->refreshHeader()->isRefreshing() && platform::ProgressDisplay::currentMessage(); }));
    const QString said = platform::ProgressDisplay::currentMessage()->text();
    EXPECT_TRUE(said.contains(QRegularExpression(QStringLiteral("^[^A-Za-z]*\\p{Han}")))) << said.toStdString();
    EXPECT_TRUE(t::rendersAsGlyphs(said, platform::ProgressDisplay::currentMessage()->font()));
    EXPECT_EQ(said, QStringLiteral("未能连接到服务器。"));
    EXPECT_EQ(home()->feed()->sections(), sections);
    // Nothing frozen: the tabs switch and a screen opens and closes.
    tabs()->setSelectedIndex(1);
    clock->advance(0);
    EXPECT_TRUE(tabs()->classify()->view()->isVisible());
    tabs()->setSelectedIndex(0);
    home()->RightClick();
    clock->advance(platform::NavigationController::TransitionMs + 50);
    ASSERT_NE(top<SearchViewController>(0), nullptr);
    ASSERT_TRUE(run([&] { return !top<SearchViewController>(0)->refreshHeader()->isRefreshing(); }));
    stack(0)->popViewController(false);
    clock->advance(platform::NavigationController::TransitionMs + 50);
    EXPECT_EQ(top<RecommendViewController>(0), home());

    ASSERT_EQ(service.server().start(port), port);
    QStringList handled;
    QObject::connect(home(), &RecommendViewController::homeReplyHandled,
                     [&](const QString &method) { handled << method; });
    const int before = requestsOf("getHomeType");
    home()->refreshHeader()->beginRefreshing();
    ASSERT_TRUE(run([&] { return handled.size() >= 5 && !home()->refreshHeader()->isRefreshing(); }))
        << handled.join(',').toStdString();
    EXPECT_EQ(requestsOf("getHomeType"), before + 1);
    EXPECT_EQ(home()->feed()->sections(), sections);
    EXPECT_EQ(home()->tableview()->numberOfRows(0), sections.size());
}

// A hot word searched, a title of the results shared as "1": the rate screen first, its store
// page, and on the return the title page; its back leads straight to the results, and the word
// heads the search history.
TEST_F(Journeys, AHotWordsTitleGoesThroughTheRateScreenAndBackToTheResults)
{
    startAgreed();
    home()->RightClick();
    clock->advance(platform::NavigationController::TransitionMs + 50);
    auto *search = top<SearchViewController>(0);
    ASSERT_NE(search, nullptr);
    const QString word = QStringLiteral("都市");
    ASSERT_TRUE(
        run([&] { return search->session()->hotWords().contains(word) && !search->refreshHeader()->isRefreshing(); }));
    search->collectionView1()->tapItem(
        platform::IndexPath::forItem(int(search->session()->hotWords().indexOf(word)), 0));
    clock->advance(platform::NavigationController::TransitionMs + 50);
    QPointer<SearchResultsViewController> results = top<SearchResultsViewController>(0);
    ASSERT_TRUE(results);
    EXPECT_EQ(results->searchField()->Field()->text(), word);
    ASSERT_TRUE(run(
        [&] { return !results->session()->results()->items().empty() && !results->refreshHeader()->isRefreshing(); }));
    int shared = -1;
    for (size_t i = 0; i < results->session()->results()->items().size() && shared < 0; ++i)
        if (results->session()->results()->items()[i]->Share() == QStringLiteral("1"))
            shared = int(i);
    ASSERT_GE(shared, 0);
    const auto title = results->session()->results()->items()[size_t(shared)];
    results->collview()->tapItem(platform::IndexPath::forItem(shared, 0));
    clock->advance(platform::NavigationController::TransitionMs + 50);
    auto *rate = top<RateApplicationController>(0);
    ASSERT_NE(rate, nullptr);
    EXPECT_EQ(rate->title(), QStringLiteral("评价"));

    tap(rate->storeButton());
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first().toString(), AppSettings::text(SettingsKey::CommentUrl).value_or(QString()));
    app->resignActive();
    app->becomeActive();
    clock->advance(platform::NavigationController::TransitionMs + 50);
    QPointer<PlayViewController> page = top<PlayViewController>(0);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->Model()->movieId(), title->movieId());
    ASSERT_TRUE(run([&] { return !page->session()->episodes().empty(); }));
    closeInterstitial(page);

    backFromTitle(page);
    ASSERT_TRUE(run([&] { return page.isNull(); }, 10000));
    EXPECT_EQ(stack(0)->topViewController(), results.data());
    EXPECT_EQ(SearchHistory::writeAndReadHistorySearchToFile(std::nullopt).value(0), word);
}

// A first start whose request for the id fails still lists the live classes, asked without one.
TEST_F(Journeys, LiveFromTheCommandLineWhenTheIdCannotBeHad)
{
    service.server().setFault("getUid", corvanta::server::Fault {corvanta::server::FaultKind::ErrorPage500});
    AppSettings::setText(SettingsKey::isDisclaimer, QStringLiteral("1"));
    start({QStringLiteral("--open"), QStringLiteral("live")});
    ASSERT_TRUE(run([&] {
        auto *classes = top<TVLiveViewController>(0);
        return classes && !classes->dataSource().isEmpty() && !classes->refreshHeader()->isRefreshing();
    }));
    EXPECT_EQ(requestsOf("getUid"), 1);
    EXPECT_EQ(uidsSent("zhibo", "getClass"), QStringList {QString()});
}

// "--open live" opens the live classes over the home; a class, a channel that plays, and
// another channel from the player's side list that plays in its place.
TEST_F(Journeys, LiveFromTheCommandLineToAChannelAndAnotherFromTheSideList)
{
    AppSettings::setText(SettingsKey::isDisclaimer, QStringLiteral("1"));
    start({QStringLiteral("--open"), QStringLiteral("live")});
    TVLiveViewController *classes = nullptr;
    ASSERT_TRUE(run([&] {
        classes = top<TVLiveViewController>(0);
        return classes && !classes->dataSource().isEmpty() && !classes->refreshHeader()->isRefreshing();
    }));
    EXPECT_EQ(stack(0)->viewControllers().size(), 2);
    EXPECT_EQ(tabs()->selectedIndex(), 0);
    // On this first start the class list waited for the id the service gave.
    const QString uid = KVRSharedManager::startManger()->Uid().value_or(QString());
    EXPECT_FALSE(uid.isEmpty());
    EXPECT_EQ(uidsSent("zhibo", "getClass"), QStringList {uid});
    clock->advance(platform::NavigationController::TransitionMs + 50);
    auto *classRow = qobject_cast<TVLiveClassTableViewCell *>(classes->tableView()->cellForRow({0, 0}));
    ASSERT_NE(classRow, nullptr);
    const QString className = classRow->nameLabel1()->text();
    tap(classRow->view1());
    LiveListViewController *channels = top<LiveListViewController>(0);
    ASSERT_NE(channels, nullptr);
    EXPECT_EQ(channels->title(), className);
    ASSERT_TRUE(
        run([&] { return channels->listDataSource().size() > 1 && !channels->refreshHeader()->isRefreshing(); }));
    auto *channelRow = qobject_cast<LiveListTableViewCell *>(channels->tableview()->cellForRow({0, 0}));
    ASSERT_NE(channelRow, nullptr);
    tap(channelRow->view1());
    QPointer<LivePlayViewController> live
        = qobject_cast<LivePlayViewController *>(app->keyWindow()->topViewController());
    ASSERT_TRUE(live);
    auto mpv = [&] { return live ? dynamic_cast<components::MpvMediaPlayer *>(live->playView()->myMedia()) : nullptr; };
    ASSERT_TRUE(run([&] { return drawing(mpv()); }));
    const OptionalText first = live->session()->channel().Id();

    live->playView()->listClick(nullptr);
    ASSERT_FALSE(live->channelList()->isHidden());
    ASSERT_GE(live->channelList()->numberOfRows(0), 2);
    live->channelList()->tapRow({0, 1});
    const OptionalText second = live->session()->channel().Id();
    EXPECT_NE(second, first);
    EXPECT_EQ(second, channels->listDataSource().at(1)->Id());
    quint64 framesAtPick = mpv() && mpv()->surface() ? mpv()->surface()->frameCount() : 0;
    ASSERT_TRUE(run([&] { return drawing(mpv()) && mpv()->surface()->frameCount() > framesAtPick + 10; }));
    // The list closes half a second after the pick, however soon the new channel draws.
    clock->advance(600);
    EXPECT_TRUE(live->channelList()->isHidden());
}
