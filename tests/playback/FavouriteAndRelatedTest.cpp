#include "playback/FavouriteModel.h"
#include "playback/GuessLikeView.h"

#include "server/CatalogueServer.h"
#include "service/KVRNetInterface.h"
#include "service/KVRSharedManager.h"

#include "platform/ui/TestSupport.h"
#include "shell/KVRRecommendCollectionCell.h"
#include "shell/KVRViewMovie.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QJsonObject>
#include <QNetworkReply>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using corvanta::server::Fault;
using corvanta::server::FaultKind;
using State = FavouriteModel::State;

namespace {

bool runUntil(const std::function<bool()> &done, int boundMs = 15000)
{
    QDeadlineTimer deadline(boundMs);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    return done();
}

// Every answer of the shared client has been delivered: the client deletes a reply (later, from
// the event loop) once its completion has run.
bool clientIdle()
{
    return KVRNetInterface::startInterface()->findChildren<QNetworkReply *>().isEmpty();
}

// The local service with a fresh favourites store, and the client pointed at it.
class FavouriteTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        previousHome = qgetenv("CORVANTA_HOME");
        previousService = qgetenv("CORVANTA_SERVICE");
        qputenv("CORVANTA_HOME", home.path().toUtf8());
        const int port = service.start();
        ASSERT_GT(port, 0);
        qputenv("CORVANTA_SERVICE", QStringLiteral("http://127.0.0.1:%1").arg(port).toUtf8());
        KVRSharedManager::startManger()->setUid(QStringLiteral("fav-user"));
    }
    void TearDown() override
    {
        qputenv("CORVANTA_SERVICE", previousService);
        qputenv("CORVANTA_HOME", previousHome);
    }

    // The Type of every getScoreCollect the service received.
    QStringList toggleTypes() const
    {
        QStringList types;
        for (const auto &request : service.requests())
            if (request.fields.count("Method") && request.fields.at("Method") == "getScoreCollect")
                types << QString::fromStdString(request.fields.at("Type"));
        return types;
    }

    QTemporaryDir home;
    QByteArray previousHome, previousService;
    corvanta::server::CatalogueServer service;
};

} // namespace

TEST_F(FavouriteTest, CheckAndToggleKeepOneStateForBothButtons)
{
    FavouriteModel model;
    model.setTitle(QStringLiteral("1001"), QStringLiteral("0"));
    EXPECT_EQ(model.state(), State::Unknown);
    EXPECT_NE(model.tag(), FavouriteModel::kFavouriteTag);
    EXPECT_NE(model.tag(), FavouriteModel::kNotFavouriteTag);

    model.checkIsCollected();
    ASSERT_TRUE(runUntil([&] { return model.state() != State::Unknown; }));
    EXPECT_EQ(model.state(), State::NotFavourite);
    EXPECT_EQ(model.tag(), 999);
    EXPECT_EQ(FavouriteModel::bottomBarImage(model.state()), QStringLiteral("影片-底部收藏"));
    EXPECT_EQ(FavouriteModel::playerImage(model.state()), QStringLiteral("全屏播放-收藏按钮"));

    model.CollectClick();
    ASSERT_TRUE(runUntil([&] { return model.state() == State::Favourite; }));
    EXPECT_EQ(model.tag(), 998);
    EXPECT_EQ(FavouriteModel::bottomBarImage(model.state()), QStringLiteral("影片-底部收藏-选中效果"));
    EXPECT_EQ(FavouriteModel::playerImage(model.state()), QStringLiteral("全屏播放-收藏按钮-点击效果"));

    // The service keeps it: a new page finds the title a favourite.
    FavouriteModel again;
    again.setTitle(QStringLiteral("1001"), QStringLiteral("0"));
    again.checkIsCollected();
    ASSERT_TRUE(runUntil([&] { return again.state() != State::Unknown; }));
    EXPECT_EQ(again.state(), State::Favourite);

    model.CollectClick();
    ASSERT_TRUE(runUntil([&] { return model.state() == State::NotFavourite; }));
    EXPECT_EQ(toggleTypes(), QStringList({"1", "0"}));
}

// A tap before the isCollect answer asks to add the title. The isCollect answer, older than the
// tap, arrives last and does not undo what the user did, even when it disagrees (here the
// favourite was removed meanwhile from another device of the same user).
TEST_F(FavouriteTest, TapBeforeTheAnswerAddsAndTheOlderAnswerDoesNotUndoIt)
{
    service.setFault("isCollect", Fault {FaultKind::Held});
    FavouriteModel model;
    model.setTitle(QStringLiteral("1002"), QStringLiteral("0"));
    QList<State> seen;
    QObject::connect(&model, &FavouriteModel::stateChanged, &model, [&](State s) { seen << s; });
    model.checkIsCollected();
    model.CollectClick();
    ASSERT_TRUE(runUntil([&] { return model.state() == State::Favourite; }));
    EXPECT_EQ(toggleTypes(), QStringList({"1"}));

    bool removed = false;
    KVRNetInterface::startInterface()->getScoreCollectWithUid(
        QStringLiteral("fav-user"), QStringLiteral("1002"), QStringLiteral("0"), QStringLiteral("0"),
        QStringLiteral("1"), [&](bool success, const QJsonObject &, const OptionalText &) { removed = success; });
    ASSERT_TRUE(runUntil([&] { return removed; }));
    // The isCollect answer ("not a favourite") comes in now.
    ASSERT_EQ(model.awaitedAnswers(), 1);
    service.releaseHeld();
    ASSERT_TRUE(runUntil([&] { return model.awaitedAnswers() == 0; }));
    EXPECT_EQ(model.state(), State::Favourite);
    EXPECT_EQ(seen, QList<State>({State::Favourite}));
}

TEST_F(FavouriteTest, AnswersForAnEarlierTitleOrAGonePageAreDropped)
{
    service.setFault("isCollect", Fault {FaultKind::Held});
    auto model = std::make_unique<FavouriteModel>();
    int changes = 0;
    QObject::connect(model.get(), &FavouriteModel::stateChanged, model.get(), [&](State) { ++changes; });
    model->setTitle(QStringLiteral("1001"), QStringLiteral("0"));
    model->checkIsCollected();
    // A related title is picked before the answer: the new title's state stays unknown.
    model->setTitle(QStringLiteral("1003"), QStringLiteral("0"));
    ASSERT_TRUE(runUntil([&] { return service.requests().size() == 1; }));
    service.releaseHeld();
    ASSERT_TRUE(runUntil([&] { return model->awaitedAnswers() == 0; }));
    EXPECT_EQ(model->state(), State::Unknown);
    EXPECT_EQ(changes, 0);

    // The page is left while the request is out; its answer reaches no one.
    model->checkIsCollected();
    ASSERT_TRUE(runUntil([&] { return service.requests().size() == 2; }));
    model.reset();
    service.releaseHeld();
    ASSERT_TRUE(runUntil(clientIdle));
}

// Every fault of the local service: isCollect faults mean "not a favourite", getScoreCollect
// faults change nothing.
TEST_F(FavouriteTest, ServiceFaults)
{
    struct Case
    {
        const char *name;
        Fault fault;
    };
    const Case cases[] = {
        {"error page", Fault {FaultKind::ErrorPage500}},
        {"undecodable", Fault {FaultKind::Undecodable}},
        {"IsPost false", Fault {FaultKind::IsPostFalse}},
        {"IsPost \"0\"", Fault {FaultKind::IsPostZeroText}},
        {"other content type", Fault {FaultKind::WrongContentType}},
        {"slow past the timeout", Fault {FaultKind::Slow, std::chrono::milliseconds(11000)}},
    };
    // Each case on its own title, all at once, so that the slow ones wait together.
    struct Running
    {
        std::unique_ptr<FavouriteModel> check;
        std::unique_ptr<FavouriteModel> toggle;
    };
    std::vector<Running> running;
    const QStringList titles = {"1001", "1002", "1003", "1004", "1005", "1006"};
    // The toggles start from a known favourite.
    for (size_t i = 0; i < std::size(cases); ++i) {
        Running r {std::make_unique<FavouriteModel>(), std::make_unique<FavouriteModel>()};
        r.toggle->setTitle(titles[int(i)], QStringLiteral("0"));
        r.toggle->CollectClick();
        running.push_back(std::move(r));
    }
    ASSERT_TRUE(runUntil([&] {
        return std::all_of(running.begin(), running.end(),
                           [](const Running &r) { return r.toggle->state() == State::Favourite; });
    }));

    int answered = 0;
    for (size_t i = 0; i < std::size(cases); ++i) {
        service.clearFaults();
        service.setFault("isCollect", cases[i].fault);
        service.setFault("getScoreCollect", cases[i].fault);
        Running &r = running[i];
        r.check->setTitle(titles[int(i)], QStringLiteral("0")); // a favourite, yet the answer fails
        QObject::connect(r.check.get(), &FavouriteModel::stateChanged, r.check.get(), [&](State) { ++answered; });
        r.check->checkIsCollected();
        r.toggle->CollectClick();
        // The fault applies to requests received while it is set: wait until both have arrived.
        const size_t expected = (i + 1) * 2 + std::size(cases);
        ASSERT_TRUE(runUntil([&] { return service.requests().size() >= expected; }));
    }
    service.clearFaults();
    ASSERT_TRUE(runUntil(
        [&] {
            return std::all_of(running.begin(), running.end(), [](const Running &r) {
                return r.check->awaitedAnswers() == 0 && r.toggle->awaitedAnswers() == 0;
            });
        },
        20000));
    EXPECT_EQ(answered, int(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(running[i].check->state(), State::NotFavourite);
        EXPECT_EQ(running[i].toggle->state(), State::Favourite);
    }
}

// ---- The related titles under the episodes. ----

namespace {

TitleRecords relatedTitles(int count)
{
    TitleRecords list;
    for (int i = 0; i < count; ++i)
        list.push_back(KVRVideoInfoModel::initWithDict(QJsonObject {{"Id", QString::number(2000 + i)},
                                                                    {"Name", QStringLiteral("片名%1").arg(i)},
                                                                    {"Score", "8.5"},
                                                                    {"Picture", "/upload/poster/p.jpg"}}));
    return list;
}

class PickRecorder : public QObject, public GuessLikeViewDelegate
{
public:
    QList<QPair<int, QString>> picks;
    std::shared_ptr<KVRVideoInfoModel> last;
    void guessLikeViewDidPick(GuessLikeView *, int index, std::shared_ptr<KVRVideoInfoModel> title) override
    {
        picks.append({index, title->movieId().value_or(QString())});
        last = title;
    }
};

} // namespace

TEST(RelatedTitles, GridSizeFromTheCount)
{
    const QSizeF item = GuessLikeView::itemSize(375);
    EXPECT_NEAR(item.width(), 116.6667, 1e-3);
    EXPECT_NEAR(item.height(), 185.1667, 1e-3);
    struct Case
    {
        int count;
        int rows;
    };
    for (const Case c : {Case {0, 0}, Case {1, 1}, Case {3, 1}, Case {7, 3}, Case {9, 3}}) {
        SCOPED_TRACE(c.count);
        GuessLikeView footer(relatedTitles(c.count), 375);
        EXPECT_EQ(footer.guessLikeNum(), c.count);
        EXPECT_NEAR(footer.frame().height(), c.rows * (5 + item.height()) + 35, 1);
        EXPECT_NEAR(footer.collectionView1()->frame().height(), c.rows * (5 + item.height()), 1);
        EXPECT_EQ(footer.collectionView1()->numberOfItems(0), c.count);
        EXPECT_EQ(footer.backgroundColor(), QColor(238, 238, 238));
        EXPECT_NE(platform::testing::findViewWithText(&footer, QStringLiteral("猜你喜欢"), false), nullptr);
    }
}

TEST(RelatedTitles, PickReportsTheTitle)
{
    QWidget window;
    auto *footer = new GuessLikeView(relatedTitles(7), 375, &window);
    window.resize(375, int(footer->frame().height()));
    window.show();
    PickRecorder owner;
    footer->setDelegate(&owner);
    auto *cell = qobject_cast<KVRRecommendCollectionCell *>(footer->collectionView1()->cellForItem({0, 4}));
    ASSERT_NE(cell, nullptr);
    EXPECT_NE(platform::testing::findViewWithText(cell, QStringLiteral("片名4"), false), nullptr);
    footer->collectionView1()->tapItem({0, 4});
    ASSERT_EQ(owner.picks.size(), 1);
    EXPECT_EQ(owner.picks[0], qMakePair(4, QStringLiteral("2004")));
    // The pick is a record of its own: the page that fills it leaves the related list as it is.
    EXPECT_NE(owner.last, footer->relatedTitles()[4]);
}
