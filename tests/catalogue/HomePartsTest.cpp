#include "catalogue/HomeCarousel.h"
#include "catalogue/HomeScreenModel.h"
#include "catalogue/KVRRecommendTableCell.h"
#include "shell/KVRViewMovie.h"

#include "platform/ui/Scheduler.h"
#include "platform/ui/TestSupport.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

QList<OptionalText> entries(int count)
{
    return QList<OptionalText>(count, QStringLiteral("a"));
}

// One advance of a carousel: the 5-second timer and the 0.5-second move after it.
void nextPage(platform::VirtualClock &clock)
{
    clock.advance(5000);
    clock.advance(520);
}

} // namespace

// The banner table: status (none, reachable, not yet known) × notice (a text or none).
TEST(HomeBanners, StatusAndNoticeTable)
{
    using Change = HomeScreenModel::BannerChange;
    using Plan = HomeScreenModel::BannerPlan;
    struct Case
    {
        qint64 status;
        const char *notice;
        Plan plan;
    };
    const Case cases[] = {
        {1, "公告", Plan {80, Change::Show, Change::Show, 40}},
        {1, "", Plan {40, Change::Show, Change::Remove, 0}},
        {2, "公告", Plan {40, Change::Remove, Change::Show, 0}},
        {3, "公告", Plan {40, Change::Remove, Change::Show, 0}},
        {2, "", Plan {0, Change::Remove, Change::Remove, 0}},
        {3, "", Plan {0, Change::Remove, Change::Remove, 0}},
        {0, "公告", Plan {}},
        {0, "", Plan {}},
        {7, "公告", Plan {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "status " << c.status << ", notice '" << c.notice << "'");
        EXPECT_EQ(HomeScreenModel::bannersForStatus(c.status, QString::fromUtf8(c.notice)), c.plan);
    }
    // A notice reply: shown by the known status, kept back while it is unknown; an empty
    // one takes the banner away and closes the gap at once.
    EXPECT_EQ(HomeScreenModel::bannersForNoticeReply(1, "公告"), (Plan {80, Change::Keep, Change::Show, 40}));
    EXPECT_EQ(HomeScreenModel::bannersForNoticeReply(2, "公告"), (Plan {40, Change::Keep, Change::Show, 0}));
    EXPECT_EQ(HomeScreenModel::bannersForNoticeReply(0, "公告"), Plan {});
    EXPECT_EQ(HomeScreenModel::bannersForNoticeReply(1, ""), (Plan {40, Change::Keep, Change::Remove, 0}));
    EXPECT_EQ(HomeScreenModel::bannersForNoticeReply(0, ""), (Plan {std::nullopt, Change::Keep, Change::Remove, 0}));
}

// What an ad opens: nothing before a reply or after an empty one; else by its link type, with
// the escaped parameter text read as JSON.
TEST(HomeTaps, AdsByLinkType)
{
    using Action = HomeScreenModel::Action;
    const HomeAd title = HomeAd::fromDict({{"LinkType", 1}, {"Video", QJsonObject {{"Id", "1001"}}}});
    const HomeAd link = HomeAd::fromDict({{"LinkType", "2"}, {"Params", R"({\"url\":\"http://x/p.html\"})"}});
    const HomeAd topic = HomeAd::fromDict({{"LinkType", 3}, {"Params", R"({\"title\":\"片单\",\"id\":\"7\"})"}});
    const HomeAd other = HomeAd::fromDict({{"LinkType", 4}, {"Params", R"({\"url\":\"http://x\"})"}});

    EXPECT_EQ(HomeScreenModel::adTap(false, title).kind, Action::Nothing);
    EXPECT_EQ(HomeScreenModel::adTap(false, topic).kind, Action::Nothing);

    const Action a1 = HomeScreenModel::adTap(true, title);
    EXPECT_EQ(a1.kind, Action::OpenTitle);
    ASSERT_TRUE(a1.video);
    EXPECT_EQ(a1.video->movieId(), QStringLiteral("1001"));
    const Action a2 = HomeScreenModel::adTap(true, link);
    EXPECT_EQ(a2.kind, Action::OpenURL);
    EXPECT_EQ(a2.url, QStringLiteral("http://x/p.html"));
    const Action a3 = HomeScreenModel::adTap(true, topic);
    EXPECT_EQ(a3.kind, Action::OpenTopic);
    EXPECT_EQ(a3.title, QStringLiteral("片单"));
    EXPECT_EQ(a3.id, QStringLiteral("7"));
    EXPECT_EQ(HomeScreenModel::adTap(true, other).kind, Action::Nothing);
    EXPECT_EQ(HomeScreenModel::adTap(true, HomeAd::fromDict({{"LinkType", 2}, {"Params", "not json"}})).kind,
              Action::Nothing);

    // "more" by IosControl; unknown screens open nothing.
    const QString params = R"({\"Id\":\"4\",\"Name\":\"动漫\"})";
    auto section = [&](const char *control) {
        return HomeSection::fromDict({{"IosControl", control}, {"Params", params}});
    };
    EXPECT_EQ(HomeScreenModel::moreTap(section("MoreAndMoreViewController")).kind, Action::OpenMoreAndMore);
    const Action c = HomeScreenModel::moreTap(section("ClassDetailsViewController"));
    EXPECT_EQ(c.kind, Action::OpenClassDetails);
    EXPECT_EQ(c.title, QStringLiteral("动漫"));
    EXPECT_EQ(c.id, QStringLiteral("4"));
    EXPECT_EQ(HomeScreenModel::moreTap(section("")).kind, Action::Nothing);

    // Tiles and promotion items past their lists open nothing.
    const QList<HomeSection> sections = homeSectionsOf(QJsonArray {
        QJsonObject {{"HomeVideoList", QJsonArray {QJsonObject {{"Video", QJsonObject {{"Id", "1001"}}}}}}}});
    const Action tile = HomeScreenModel::tileTap(sections, 0, 1);
    EXPECT_EQ(tile.kind, Action::OpenTitle);
    ASSERT_TRUE(tile.video);
    EXPECT_EQ(tile.video->movieId(), QStringLiteral("1001"));
    EXPECT_EQ(HomeScreenModel::tileTap(sections, 0, 2).kind, Action::Nothing);
    EXPECT_EQ(HomeScreenModel::tileTap(sections, 1, 1).kind, Action::Nothing);
    EXPECT_EQ(HomeScreenModel::promotionTap({}, 0).kind, Action::Nothing);

    // Hot words.
    EXPECT_EQ(HomeScreenModel::randomHotWord({}), QStringLiteral("搜索"));
    EXPECT_EQ(HomeScreenModel::randomHotWord({"a", "b", "c"}, [] { return 7u; }), "b");
}

// The carousel moves one page every 5 seconds, back to the first after the last; the dots
// follow. A shorter list arriving while a later page shows goes back to the first page
// instead of running on into empty pages.
TEST(HomeCarousels, AdsAdvanceAndWrapOnTheClock)
{
    platform::VirtualClock clock;
    HomeCarousel carousel(HomeCarousel::Kind::Ads, QRectF(0, 0, 375, 164));
    EXPECT_EQ(carousel.pageControl()->currentPageIndicatorTintColor(), QColor(49, 240, 13));
    EXPECT_EQ(carousel.pageControl()->pageIndicatorTintColor(), QColor(54, 162, 225));

    carousel.setPictures(entries(1));
    EXPECT_EQ(carousel.pageControl()->numberOfPages(), 0);
    nextPage(clock);
    EXPECT_EQ(carousel.scroll()->contentOffset(), QPointF(0, 0));

    carousel.setPictures(entries(3));
    EXPECT_EQ(carousel.pageControl()->numberOfPages(), 3);
    EXPECT_EQ(carousel.scroll()->contentSize(), QSizeF(3 * 375, 0));
    const int offsets[] = {375, 750, 0, 375};
    for (int expected : offsets) {
        nextPage(clock);
        EXPECT_EQ(carousel.scroll()->contentOffset().x(), expected);
        EXPECT_EQ(carousel.pageControl()->currentPage(), expected / 375);
    }

    nextPage(clock); // page 2
    carousel.setPictures(entries(1));
    EXPECT_EQ(carousel.pageControl()->numberOfPages(), 3);
    nextPage(clock);
    EXPECT_EQ(carousel.scroll()->contentOffset().x(), 0);
    nextPage(clock);
    EXPECT_EQ(carousel.scroll()->contentOffset().x(), 0);

    // An empty list changes nothing.
    carousel.setPictures({});
    EXPECT_EQ(carousel.pictures().size(), 1);
}

TEST(HomeCarousels, StripAdvancesDownAndWraps)
{
    platform::VirtualClock clock;
    HomeCarousel strip(HomeCarousel::Kind::Promotions, QRectF(0, 164, 375, 375.0 / 7));
    EXPECT_EQ(strip.pageControl(), nullptr);
    EXPECT_FALSE(strip.scroll()->isScrollEnabled());
    const qreal h = 375.0 / 7;
    strip.setPictures(entries(3));
    EXPECT_EQ(strip.scroll()->contentSize(), QSizeF(0, 3 * h));
    const qreal pages[] = {1, 2, 0, 1};
    for (qreal page : pages) {
        nextPage(clock);
        EXPECT_NEAR(strip.scroll()->contentOffset().y(), page * h, 0.01);
    }
    strip.setPictures(entries(1)); // shown page 1, now past the list
    nextPage(clock);
    EXPECT_NEAR(strip.scroll()->contentOffset().y(), 0, 0.01);
}

// A tap on a page announces its index.
TEST(HomeCarousels, TapsAnnounceTheIndex)
{
    platform::VirtualClock clock;
    QWidget window;
    window.resize(375, 300);
    auto *carousel = new HomeCarousel(HomeCarousel::Kind::Ads, QRectF(0, 0, 375, 164), &window);
    auto *strip = new HomeCarousel(HomeCarousel::Kind::Promotions, QRectF(0, 164, 375, 53), &window);
    QList<int> ads, promotions;
    QObject::connect(carousel, &HomeCarousel::tapped, [&](int index) { ads << index; });
    QObject::connect(strip, &HomeCarousel::tapped, [&](int index) { promotions << index; });
    carousel->setPictures(entries(2));
    strip->setPictures(entries(2));
    window.show();
    platform::testing::tap(carousel->scroll(), QPointF(100, 50));
    carousel->scroll()->setContentOffset(QPointF(375, 0));
    platform::testing::tap(carousel->scroll(), QPointF(100, 50));
    platform::testing::tap(strip->scroll(), QPointF(187, 26));
    EXPECT_EQ(ads, QList<int>({0, 1}));
    EXPECT_EQ(promotions, QList<int>({0}));
}

// Section rows: tile sizes and places for two and three columns, the cell's height, and a
// cell laid out again for another section keeps none of the earlier tiles.
TEST(HomeSectionRows, TilesAndHeights)
{
    KVRRecommendTableCell cell;
    cell.addViewsWithColumns(2, 4);
    ASSERT_EQ(cell.tiles().size(), 4);
    EXPECT_EQ(cell.tiles()[0]->frame(), QRectF(5, 55, 180, 138));
    EXPECT_EQ(cell.tiles()[1]->frame(), QRectF(190, 55, 180, 138));
    EXPECT_EQ(cell.tiles()[3]->frame(), QRectF(190, 193, 180, 138));
    EXPECT_EQ(cell.frame().height(), 331);
    EXPECT_EQ(cell.tiles()[3]->tag(), 4);

    cell.addViewsWithColumns(3, 7);
    ASSERT_EQ(cell.tiles().size(), 7);
    const QSizeF tile = KVRRecommendTableCell::tileSize(3, 375);
    EXPECT_NEAR(tile.width(), (375 - 25) / 3.0, 1e-9);
    EXPECT_EQ(cell.tiles()[6]->frame().x(), 5);
    EXPECT_NEAR(cell.frame().height(), 3 * tile.height() + 55, 1e-3);
    EXPECT_EQ(cell.findChildren<KVRViewMovie *>().size(), 7);

    // A reused cell laid out the same way keeps its tiles for the new data; another count
    // replaces them.
    const QList<QPointer<KVRViewMovie>> kept = cell.tiles();
    cell.prepareForReuse();
    cell.addViewsWithColumns(3, 7);
    EXPECT_EQ(cell.tiles(), kept);
    EXPECT_EQ(cell.findChildren<KVRViewMovie *>().size(), 7);
    cell.addViewsWithColumns(3, 6);
    ASSERT_EQ(cell.tiles().size(), 6);
    EXPECT_NE(cell.tiles()[0], kept[0]);
    EXPECT_EQ(cell.findChildren<KVRViewMovie *>().size(), 6);
    EXPECT_NEAR(cell.frame().height(), 2 * tile.height() + 55, 1e-3);

    for (int columns : {0, 1, 4}) {
        cell.addViewsWithColumns(columns, 5);
        EXPECT_TRUE(cell.tiles().isEmpty());
        EXPECT_EQ(cell.frame().height(), 55);
        EXPECT_EQ(cell.viewWithTag(1), nullptr);
    }
    cell.addViewsWithColumns(3, 0);
    EXPECT_EQ(cell.frame().height(), 55);
}
