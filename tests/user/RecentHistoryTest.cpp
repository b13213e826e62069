#include "tests/user/UserFixture.h"

#include "user/MineViewController.h"
#include "user/RecentHistoryModel.h"
#include "user/RecentViewController.h"

#include "catalogue/MoreAndMoreViewController.h"
#include "playback/HistoryWriter.h"
#include "playback/PlayViewController.h"

#include "platform/foundation/PropertyList.h"
#include "platform/lists/TableView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TestSupport.h"
#include "service/KVRNetInterface.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QJsonObject>
#include <QNetworkReply>

#include <gtest/gtest.h>

namespace t = platform::testing;

namespace {

QVariantMap record(const QString &id, const QString &name, qint64 totalNum, qint64 currentTime,
                   const QString &whichNum = QStringLiteral("1"))
{
    return {
        {"Id", id},
        {"movieId", QStringLiteral("m") + id},
        {"thirdType", QStringLiteral("1")},
        {"Name", name},
        {"Tag", QStringLiteral("第%1集").arg(whichNum)},
        {"TotalNum", totalNum},
        {"CurrentTime", currentTime},
        {"whichNum", whichNum},
        {"CanSave", true},
        {"VideoType", QVariantMap {{"Id", "2"}, {"Name", "电视剧"}}},
    };
}

QVariant rewritten(const QVariant &stored, qint64 currentTime)
{
    QVariantMap map = stored.toMap();
    map["CurrentTime"] = currentTime;
    return map;
}

QVariant noId(const QVariant &stored)
{
    QVariantMap map = stored.toMap();
    map.remove("Id");
    return map;
}

QByteArray pngBytes(QColor colour)
{
    QImage image(34, 45, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

TEST(RecentHistoryModel, TimesLabelsAndReopenValues)
{
    struct TimeCase
    {
        qint64 seconds;
        const char *text;
    };
    for (const TimeCase &c : {TimeCase {3725999 / 1000, "01:02:05"}, TimeCase {999 / 1000, "00:00:00"},
                              TimeCase {59, "00:00:59"}, TimeCase {3600 * 100 + 61, "100:01:01"}})
        EXPECT_EQ(RecentHistoryModel::timeFormatted(c.seconds), QString::fromUtf8(c.text)) << c.seconds;

    // A single-episode title shows no episode label; a missing count is not 1.
    QVariantMap film = record("1", "长河", 1, 3725999);
    EXPECT_EQ(RecentHistoryModel::rowTexts(film).number, QString());
    EXPECT_EQ(RecentHistoryModel::rowTexts(film).time, QStringLiteral("01:02:05"));
    EXPECT_EQ(RecentHistoryModel::rowTexts(record("2", "山海", 30, 0, "3")).number, QStringLiteral("第3集"));
    film.remove("TotalNum");
    EXPECT_EQ(RecentHistoryModel::rowTexts(film).number, QStringLiteral("第1集"));

    struct ReopenCase
    {
        QVariant whichNum, currentTime;
        qint64 index, timeMs;
    };
    const ReopenCase cases[] = {
        {"1", qint64(0), 0, 0},
        {"3", qint64(125000), 2, 125000},
        {"12", 1500.9, 11, 1500},
        {"2", QString("88"), 1, 88},
    };
    for (const ReopenCase &c : cases) {
        QVariantMap r = record("7", "山海", 30, 0);
        r["whichNum"] = c.whichNum;
        r["CurrentTime"] = c.currentTime;
        r["Picture"] = QByteArray("png");
        const RecentHistoryModel::Reopen values = RecentHistoryModel::reopen(r);
        EXPECT_EQ(values.episodeIndex, c.index);
        EXPECT_EQ(values.timeMs, c.timeMs);
        EXPECT_EQ(values.picture, QByteArray("png"));
        ASSERT_TRUE(values.model);
        EXPECT_EQ(values.model->movieId(), QStringLiteral("m7"));
        EXPECT_EQ(values.model->ThirdType(), QStringLiteral("1"));
        EXPECT_EQ(values.model->Name(), QStringLiteral("山海"));
        EXPECT_TRUE(values.model->CanSave());
        ASSERT_TRUE(values.model->VideoType());
        EXPECT_EQ(values.model->VideoType()->Name(), QStringLiteral("电视剧"));
        EXPECT_FALSE(values.model->Picture());
    }
}

TEST(RecentHistoryModel, EditingSelectionAndTitles)
{
    RecentHistoryModel model;
    // With no records the bottom bar stays hidden and select all keeps its title.
    model.toggleEditing();
    EXPECT_TRUE(model.isEditing());
    EXPECT_FALSE(model.bottomBarShown());
    EXPECT_EQ(model.editButtonTitle(), QStringLiteral("取消"));
    model.toggleSelectAll();
    EXPECT_EQ(model.selectAllTitle(), QStringLiteral("全选"));
    EXPECT_EQ(model.deleteTitle(), QStringLiteral("删除(0)"));
    model.toggleEditing();

    QVariantList five;
    for (int i = 0; i < 5; ++i)
        five.append(record(QString::number(i), QStringLiteral("片%1").arg(i), 1, 0));
    model.setRecords(five);
    model.toggleEditing();
    EXPECT_TRUE(model.bottomBarShown());
    EXPECT_EQ(model.deleteTitle(), QStringLiteral("删除"));
    model.select(1);
    model.select(3);
    EXPECT_EQ(model.deleteTitle(), QStringLiteral("删除(2)"));
    EXPECT_EQ(model.selectedRecords(), (QVariantList {five[1], five[3]}));
    model.deselect(1);
    EXPECT_EQ(model.deleteTitle(), QStringLiteral("删除(1)"));

    model.toggleSelectAll();
    EXPECT_EQ(model.deleteTitle(), QStringLiteral("删除(5)"));
    EXPECT_EQ(model.selectAllTitle(), QStringLiteral("取消全选"));
    model.toggleSelectAll();
    EXPECT_EQ(model.deleteTitle(), QStringLiteral("删除(0)"));
    EXPECT_EQ(model.selectAllTitle(), QStringLiteral("全选"));

    // Leaving edit mode starts the next one afresh.
    model.select(0);
    model.toggleEditing();
    EXPECT_FALSE(model.isEditing());
    EXPECT_EQ(model.editButtonTitle(), QString());
    model.toggleEditing();
    EXPECT_TRUE(model.selection().empty());
    EXPECT_EQ(model.deleteTitle(), QStringLiteral("删除"));
}

TEST(RecentHistoryModel, DeleteKeepsEverythingElseInOrder)
{
    const QVariant a = record("1", "甲", 1, 0), b = record("2", "乙", 1, 0), c = record("3", "丙", 1, 0),
                   d = record("4", "丁", 1, 0);
    struct Case
    {
        const char *name;
        QVariantList inFile, selected, remaining;
    };
    const Case cases[] = {
        {"middle", {a, b, c}, {b}, {a, c}},
        {"first and last", {a, b, c}, {a, c}, {b}},
        {"all", {a, b, c}, {c, a, b}, {}},
        {"nothing selected", {a, b}, {}, {a, b}},
        {"one of two equal records", {a, b, a}, {a}, {b, a}},
        {"record written since the list was read", {d, a, b}, {b}, {d, a}},
        {"selected record already gone", {a, c}, {b}, {a, c}},
        {"selected record rewritten since at a later position", {d, rewritten(b, 90000), c}, {b}, {d, c}},
        {"records without an episode id go only when equal", {noId(a), noId(b)}, {noId(b)}, {noId(a)}},
    };
    for (const Case &k : cases)
        EXPECT_EQ(RecentHistoryModel::remainingAfterDelete(k.inFile, k.selected), k.remaining) << k.name;
}

namespace {

class RecentScreenTest : public UserFixture
{
protected:
    void writeHistory(const QVariantList &records)
    {
        ASSERT_TRUE(platform::PropertyList::write(HistoryWriter::historyPath(), records));
    }
    QVariantList storedHistory() const
    {
        return platform::PropertyList::readList(HistoryWriter::historyPath()).value_or(QVariantList());
    }
    RecentViewController *openHistory()
    {
        auto *root = new platform::ViewController;
        show(root);
        auto *screen = new RecentViewController;
        stack->pushViewController(screen, false);
        t::advance(0);
        return screen;
    }
    static RecentlyTableViewCell *cellAt(RecentViewController *screen, int row)
    {
        return qobject_cast<RecentlyTableViewCell *>(screen->tableview()->cellForRow({0, row}));
    }
};

} // namespace

// Rows show the stored records in file order; the empty state shows only without records.
TEST_F(RecentScreenTest, ListsTheStoredHistory)
{
    QVariantMap first = record("1", "长河", 1, 3725999);
    first["Picture"] = pngBytes(Qt::red);
    writeHistory({first, record("2", "山海", 30, 999, "3")});
    RecentViewController *screen = openHistory();

    EXPECT_EQ(screen->navigationItem()->title(), QStringLiteral("最近观看"));
    ASSERT_EQ(screen->tableview()->numberOfRows(0), 2);
    EXPECT_TRUE(screen->BackGroundView()->isHidden());
    RecentlyTableViewCell *top = cellAt(screen, 0);
    ASSERT_TRUE(top);
    EXPECT_EQ(t::textOf(top->nameLabel()), QStringLiteral("长河"));
    EXPECT_EQ(t::textOf(top->numberLabel()), QString());
    EXPECT_EQ(t::textOf(top->timeLabel()), QStringLiteral("01:02:05"));
    EXPECT_EQ(top->pictureImageView()->image().size(), QSize(34, 45));
    EXPECT_EQ(t::textOf(cellAt(screen, 1)->numberLabel()), QStringLiteral("第3集"));
    EXPECT_EQ(t::textOf(cellAt(screen, 1)->timeLabel()), QStringLiteral("00:00:00"));

    // A record written while the screen was covered shows when it comes back.
    stack->pushViewController(new platform::ViewController, false);
    writeHistory({record("3", "新片", 1, 0), first, record("2", "山海", 30, 999, "3")});
    stack->popViewController(false);
    t::advance(0);
    ASSERT_EQ(screen->tableview()->numberOfRows(0), 3);
    EXPECT_EQ(t::textOf(cellAt(screen, 0)->nameLabel()), QStringLiteral("新片"));
}

// Select two rows and delete them: the file keeps exactly the rest in order; deleting the
// rest removes the file and the empty state shows, also when the screen is shown again.
TEST_F(RecentScreenTest, DeleteWritesTheRemainingRecordsOrRemovesTheFile)
{
    const QVariantList records {record("1", "甲", 1, 0), record("2", "乙", 1, 0), record("3", "丙", 1, 0),
                                record("4", "丁", 1, 0)};
    writeHistory(records);
    RecentViewController *screen = openHistory();

    t::tap(screen->navDeleteButton());
    ASSERT_TRUE(screen->tableview()->isEditing());
    ASSERT_TRUE(screen->allSelAndDelView());
    EXPECT_FALSE(screen->allSelAndDelView()->isHidden());
    EXPECT_EQ(screen->navDeleteButton()->currentTitle(), QStringLiteral("取消"));
    screen->tableview()->tapRow({0, 0});
    screen->tableview()->tapRow({0, 2});
    EXPECT_EQ(screen->deleteBut()->currentTitle(), QStringLiteral("删除(2)"));
    EXPECT_EQ(stack->viewControllers().size(), 2); // no title page in edit mode
    t::tap(screen->deleteBut());
    t::advance(0); // the file is rewritten on the background queue

    EXPECT_EQ(storedHistory(), (QVariantList {records[1], records[3]}));
    EXPECT_FALSE(screen->tableview()->isEditing());
    EXPECT_TRUE(screen->allSelAndDelView()->isHidden());
    EXPECT_EQ(screen->navDeleteButton()->currentTitle(), QString());
    ASSERT_EQ(screen->tableview()->numberOfRows(0), 2);
    EXPECT_EQ(t::textOf(cellAt(screen, 0)->nameLabel()), QStringLiteral("乙"));

    t::tap(screen->navDeleteButton());
    t::tap(screen->allSelectBut());
    EXPECT_EQ(screen->allSelectBut()->currentTitle(), QStringLiteral("取消全选"));
    EXPECT_EQ(screen->tableview()->indexPathsForSelectedRows().size(), 2u);
    t::tap(screen->deleteBut());
    t::advance(0); // the file is rewritten on the background queue
    EXPECT_FALSE(QFile::exists(HistoryWriter::historyPath()));
    EXPECT_EQ(screen->tableview()->numberOfRows(0), 0);
    EXPECT_FALSE(screen->BackGroundView()->isHidden());

    stack->pushViewController(new platform::ViewController, false);
    stack->popViewController(false);
    t::advance(0);
    EXPECT_FALSE(screen->BackGroundView()->isHidden());

    // Edit mode on the empty list keeps the bottom bar hidden.
    t::tap(screen->navDeleteButton());
    EXPECT_TRUE(screen->allSelAndDelView()->isHidden());
}

// The title page writes its record as it is left, on a background queue, usually after this
// screen has read the file on its way back: the list follows when the write ends. A delete
// takes out the title's record even when it was rewritten after the list was read.
TEST_F(RecentScreenTest, FollowsTheHistoryWriteAndDeletesARewrittenRecord)
{
    const QVariantMap watched = record("5", "山海", 30, 61000, "4");
    writeHistory({watched, record("6", "江湖", 1, 5000)});
    RecentViewController *screen = openHistory();
    ASSERT_EQ(t::textOf(cellAt(screen, 0)->timeLabel()), QStringLiteral("00:01:01"));

    // Back from the title page, as it writes: episode 4 of the title, now at 1:30.
    HistorySnapshot page;
    page.Model = KVRVideoInfoModel::initWithDict(QJsonObject {{"Id", "m5"}, {"Name", "山海"}, {"ThirdType", "1"}});
    page.currentEpisode
        = KVRVideoDetailListSingleModel::initWithSingleDict(QJsonObject {{"Id", "5"}, {"Tag", "第4集"}});
    page.episodeCount = 30;
    page.isFromRecent = true;
    page.imageData = pngBytes(Qt::blue);
    page.currentAddress = QStringLiteral("/media/a.mp4");
    page.resumePositionMs = 90000;
    page.historyRecord = QStringLiteral("4");
    HistoryWriter::shared().recordHistoryToFile(page);
    HistoryWriter::shared().waitUntilIdle();
    t::advance(0);
    ASSERT_EQ(screen->tableview()->numberOfRows(0), 2);
    EXPECT_EQ(t::textOf(cellAt(screen, 0)->timeLabel()), QStringLiteral("00:01:30"));

    // Rewritten once more behind the screen's back (no notice): the row still names it.
    QVariantList stored = storedHistory();
    QVariantMap later = stored.first().toMap();
    later["CurrentTime"] = qint64(120000);
    stored.first() = later;
    writeHistory(stored);
    t::tap(screen->navDeleteButton());
    screen->tableview()->tapRow({0, 0});
    t::tap(screen->deleteBut());
    t::advance(0); // the file is rewritten on the background queue
    ASSERT_EQ(storedHistory().size(), 1);
    EXPECT_EQ(storedHistory().first().toMap().value("Id"), QStringLiteral("6"));
    ASSERT_EQ(screen->tableview()->numberOfRows(0), 1);
    EXPECT_EQ(t::textOf(cellAt(screen, 0)->nameLabel()), QStringLiteral("江湖"));
}

// A history of 100,000 records (the title page keeps ten) is read off the main thread: the
// screen is up, with neither rows nor the empty state, before the file is read; then it shows
// the ten newest records.
TEST_F(RecentScreenTest, AnOverlongHistoryIsReadInTheBackgroundAndShowsTenRecords)
{
    QVariantList records;
    for (int i = 0; i < 100000; ++i)
        records << record(QString::number(i), QStringLiteral("片%1").arg(i), 1, 0);
    writeHistory(records);
    show(new platform::ViewController);
    auto *screen = new RecentViewController;
    stack->pushViewController(screen, false);
    ASSERT_EQ(stack->topViewController(), screen);
    EXPECT_TRUE(screen->view()->isVisible());
    EXPECT_EQ(screen->tableview()->numberOfRows(0), 0);
    EXPECT_TRUE(screen->BackGroundView()->isHidden());

    RecentHistoryModel::waitUntilIdle();
    t::advance(0);
    ASSERT_EQ(screen->tableview()->numberOfRows(0), HistoryWriter::kMaximumRecords);
    EXPECT_EQ(t::textOf(cellAt(screen, 0)->nameLabel()), QStringLiteral("片0"));

    // A delete rewrites what the screen shows, less the record deleted.
    t::tap(screen->navDeleteButton());
    screen->tableview()->tapRow({0, 0});
    t::tap(screen->deleteBut());
    RecentHistoryModel::waitUntilIdle();
    t::advance(0);
    EXPECT_EQ(storedHistory().size(), HistoryWriter::kMaximumRecords - 1);
    EXPECT_EQ(screen->tableview()->numberOfRows(0), HistoryWriter::kMaximumRecords - 1);
}

// A row outside edit mode reopens its title at the stored episode and position.
TEST_F(RecentScreenTest, RowReopensTheTitleAtItsEpisode)
{
    QVariantMap stored = record("5", "山海", 30, 61000, "4");
    stored["movieId"] = "1001";
    stored["Picture"] = pngBytes(Qt::blue);
    writeHistory({stored});
    RecentViewController *screen = openHistory();
    screen->tableview()->tapRow({0, 0});
    t::advance(platform::NavigationController::TransitionMs + 50);
    auto *page = qobject_cast<PlayViewController *>(stack->topViewController());
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->isFromRecent());
    EXPECT_EQ(page->currentRecentNumber(), 3);
    EXPECT_EQ(page->recentTimeNumber(), 61000);
    EXPECT_EQ(page->imageData(), stored["Picture"].toByteArray());
    EXPECT_EQ(page->Model()->movieId(), QStringLiteral("1001"));
}

// The empty state's picture opens the home sections named "内部福利"; a failure shows its message.
TEST_F(RecentScreenTest, EmptyStateOpensTheWelfareSections)
{
    RecentViewController *screen = openHistory();
    ASSERT_FALSE(screen->BackGroundView()->isHidden());
    t::tap(screen->BackGroundImage());
    ASSERT_TRUE(waitUntil([&] { return stack->viewControllers().size() == 3; }));
    t::advance(platform::NavigationController::TransitionMs + 50);
    auto *list = qobject_cast<MoreAndMoreViewController *>(stack->topViewController());
    ASSERT_TRUE(list);
    EXPECT_EQ(list->titleStr(), QStringLiteral("内部福利"));
    EXPECT_EQ(list->TypeV(), QStringLiteral("4"));
    stack->popViewController(false);
    t::advance(0);

    server.setFault("getHomeType", {corvanta::server::FaultKind::IsPostFalse});
    screen->jumpToWellBeing();
    ASSERT_TRUE(waitUntil([&] { return errorPopup().has_value(); }));
    EXPECT_FALSE(errorPopup()->isEmpty());
    EXPECT_EQ(stack->viewControllers().size(), 2);
}

namespace {

// The history's session alone, heard through its signals.
class RecentHistoryModelTest : public UserFixture
{
protected:
    void listen(RecentHistoryModel &model)
    {
        QObject::connect(&model, &RecentHistoryModel::recordsChanged, &model, [this] { heard << "records"; });
        QObject::connect(&model, &RecentHistoryModel::welfareSection, &model,
                         [this](const QString &name, const QString &id) { heard << name + " " + id; });
        QObject::connect(&model, &RecentHistoryModel::failed, &model,
                         [this](const QString &message) { heard << "failed " + message; });
    }
    bool homeTypeAnswered(size_t count)
    {
        return waitUntil([&] {
            return received("getHomeType").size() == count
                && KVRNetInterface::startInterface()->findChildren<QNetworkReply *>().isEmpty();
        });
    }

    QStringList heard;
};

} // namespace

// The empty state's search: the sections named "内部福利", the service's failure, and an
// answer that comes after the screen and its model have gone.
TEST_F(RecentHistoryModelTest, WelfareSectionsAnsweredFailedAndLate)
{
    struct Case
    {
        const char *name;
        std::optional<corvanta::server::FaultKind> fault;
        bool goneFirst;
        QStringList heard;
    };
    const Case cases[] = {
        {"answered", std::nullopt, false, {"内部福利 4"}},
        {"failed", corvanta::server::FaultKind::IsPostFalse, false, {"failed 服务繁忙，请稍后再试"}},
        {"late, after the model", corvanta::server::FaultKind::Held, true, {}},
    };
    size_t sent = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        heard.clear();
        server.clearFaults();
        if (c.fault)
            server.setFault("getHomeType", {*c.fault});
        auto model = std::make_unique<RecentHistoryModel>();
        listen(*model);
        model->findWelfareSections();
        if (c.goneFirst) {
            ASSERT_TRUE(waitUntil([&] { return received("getHomeType").size() == sent + 1; }));
            model.reset();
            server.releaseHeld();
        }
        ASSERT_TRUE(homeTypeAnswered(++sent));
        EXPECT_EQ(heard, c.heard);
    }
}

// The records follow the file: read on demand, read again after every write of the title
// page's writer, and deleted from the file as it is now.
TEST_F(RecentHistoryModelTest, RecordsFollowTheFile)
{
    RecentHistoryModel model;
    listen(model);
    model.reload();
    t::advance(0); // read on the background queue
    EXPECT_EQ(heard, QStringList {"records"});
    EXPECT_TRUE(model.isEmpty());

    heard.clear();
    ASSERT_TRUE(HistoryWriter::writeRecord(record("1", "甲", 1, 0), HistoryWriter::historyPath()));
    emit HistoryWriter::shared().notices()->historyWritten();
    t::advance(0);
    EXPECT_EQ(heard, QStringList {"records"});
    ASSERT_EQ(model.count(), 1);

    ASSERT_TRUE(HistoryWriter::writeRecord(record("2", "乙", 1, 0), HistoryWriter::historyPath()));
    model.toggleEditing();
    model.select(0); // 甲, row 0 as the model read it; 乙 came since and stays
    heard.clear();
    model.deleteSelection();
    t::advance(0); // read and written on the background queue
    EXPECT_EQ(heard, QStringList {"records"});
    EXPECT_FALSE(model.isEditing());
    ASSERT_EQ(model.count(), 1);
    EXPECT_EQ(model.record(0).value("Name"), QStringLiteral("乙"));
    EXPECT_EQ(platform::PropertyList::readList(HistoryWriter::historyPath())->size(), 1);
}
