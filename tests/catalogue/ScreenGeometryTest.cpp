#include "ScreenFixture.h"

#include "catalogue/ClassDetailsViewController.h"
#include "catalogue/ClassifyViewController.h"
#include "catalogue/MoreAndMoreViewController.h"
#include "catalogue/RateApplicationController.h"
#include "catalogue/RecommendViewController.h"
#include "catalogue/SearchResultsViewController.h"
#include "catalogue/SearchViewController.h"
#include "catalogue/VideoCollectionViewController.h"

#include <functional>

namespace t = platform::testing;

namespace {

// Screens are built when their view is first asked for, at the window's size; the navigation
// stack then gives them the room below its bar. What they show must end up in that room.
class CatalogueGeometry : public ScreenFixture
{
protected:
    // Shows the screen as the first of a navigation stack, lets its first answers come, and
    // checks its view against the visible area below the bar.
    void showAndCheck(platform::ViewController *screen)
    {
        show(screen);
        waitUntil([this] { return !server.requests().empty(); });
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        t::advance(1000);
        const QRectF window(QPointF(0, 0), QSizeF(app->keyWindow()->size()));
        const qreal barBottom = stack->navigationBar()->geometry().bottom() + 1;
        const QRectF visible(0, barBottom, window.width(), window.height() - barBottom);
        EXPECT_EQ(screen->view()->frame(), visible) << "bottom " << screen->view()->frame().bottom();
        const QStringList outside = t::subviewsOutside(screen->view());
        EXPECT_TRUE(outside.isEmpty()) << outside.join(QStringLiteral("; ")).toStdString();
    }
};

} // namespace

TEST_F(CatalogueGeometry, EveryScreenStaysInTheVisibleArea)
{
    const struct
    {
        const char *name;
        std::function<platform::ViewController *()> make;
    } screens[] = {
        {"search", [] { return new SearchViewController; }},
        {"results",
         [] {
             auto *s = new SearchResultsViewController;
             s->setSearchString(QStringLiteral("星"));
             return s;
         }},
        {"section list",
         [] {
             auto *s = new MoreAndMoreViewController;
             s->setTypeV(QStringLiteral("1"));
             return s;
         }},
        {"topic list",
         [] {
             auto *s = new VideoCollectionViewController;
             s->setTypeV(QStringLiteral("1"));
             return s;
         }},
        {"category page",
         [] {
             auto *s = new ClassDetailsViewController;
             s->setId(QStringLiteral("1"));
             return s;
         }},
        {"categories tab", [] { return new ClassifyViewController; }},
        {"home", [] { return new RecommendViewController; }},
        {"rate the app", [] { return new RateApplicationController; }},
    };
    for (const auto &s : screens) {
        SCOPED_TRACE(s.name);
        showAndCheck(s.make());
    }
}

// The search and results screens keep their banner at the bottom of the visible area with the
// list reaching down to it.
TEST_F(CatalogueGeometry, TheSearchScreensBannerSitsAtTheBottomUnderTheirList)
{
    auto *search = new SearchViewController;
    showAndCheck(search);
    const qreal height = search->view()->frame().height();
    EXPECT_EQ(search->AdvertisingView()->frame(),
              QRectF(0, height - SearchViewController::kBannerHeight, 375, SearchViewController::kBannerHeight))
        << "banner top " << search->AdvertisingView()->frame().top();
    EXPECT_EQ(search->tableview()->frame().bottom(), search->AdvertisingView()->frame().top());
    EXPECT_EQ(search->suggestTableview()->frame(), search->view()->bounds());
    const QRectF banner = search->AdvertisingView()->frame(); // the search screen goes with its stack

    auto *results = new SearchResultsViewController;
    results->setSearchString(QStringLiteral("星"));
    showAndCheck(results);
    EXPECT_EQ(results->AdvertisingView()->frame(), banner);
    EXPECT_EQ(results->collview()->frame().bottom(), results->AdvertisingView()->frame().top());
    EXPECT_EQ(results->suggestTableview()->frame(), results->view()->bounds());
}
