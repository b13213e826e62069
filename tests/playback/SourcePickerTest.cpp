#include "playback/SourceTableView.h"

#include "server/CatalogueServer.h"

#include "platform/ui/Scheduler.h"
#include "platform/ui/TestSupport.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class PickRecorder : public QObject, public SourceTableViewDelegate
{
public:
    struct Pick
    {
        QString address;
        int index;
        QImage image;
    };
    QList<Pick> picks;
    void sendBackPicture(const QString &address, int index, const QImage &image) override
    {
        picks.append({address, index, image});
    }
};

std::shared_ptr<KVRVideoDetailUrlModel> source(const QString &name, const QString &picture)
{
    return KVRVideoDetailUrlModel::initWithUrlDict(QJsonObject {
        {"Url", "/media/x.mp4"}, {"Invalid", "0"}, {"Resource", QJsonObject {{"Name", name}, {"Picture", picture}}}});
}

class SourcePickerTest : public ::testing::Test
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
        base = QStringLiteral("http://127.0.0.1:%1").arg(port);
        qputenv("CORVANTA_SERVICE", base.toUtf8());
        clock = std::make_unique<platform::VirtualClock>();
        page = new platform::View(QRectF(0, 0, 375, 667), &window);
        window.resize(375, 667);
        window.show();
    }
    void TearDown() override
    {
        clock.reset();
        qputenv("CORVANTA_SERVICE", previousService);
        qputenv("CORVANTA_HOME", previousHome);
    }

    SourceTableView *open(const SourceTableView::Addresses &addresses)
    {
        auto *picker = new SourceTableView(QRectF(10, 10, 20, 20), addresses);
        picker->setDelegate(&owner);
        picker->showsourceView(page);
        return picker;
    }
    // Runs the queues until the owner has heard of the pick (the logo comes over real HTTP).
    bool waitForPick()
    {
        for (int i = 0; i < 200 && owner.picks.isEmpty(); ++i)
            platform::testing::advance(0);
        return !owner.picks.isEmpty();
    }

    QTemporaryDir home;
    QByteArray previousHome, previousService;
    corvanta::server::CatalogueServer service;
    QString base;
    std::unique_ptr<platform::VirtualClock> clock;
    QWidget window;
    platform::View *page = nullptr;
    PickRecorder owner;
};

} // namespace

TEST_F(SourcePickerTest, ListIsCentredWithARowPerSourceAndCancel)
{
    struct Case
    {
        int sources;
        QRectF list;
    };
    for (const Case &c : {Case {0, QRectF(87.5, 311.5, 200, 44)}, Case {3, QRectF(87.5, 245.5, 200, 176)}}) {
        SourceTableView::Addresses addresses;
        const QStringList names = {QStringLiteral("极速源"), QStringLiteral("高清源"), QStringLiteral("备用源")};
        for (int i = 0; i < c.sources; ++i)
            addresses << source(names[i], QStringLiteral("/upload/logo/r0%1.png").arg(i + 1));
        QPointer<SourceTableView> picker = open(addresses);
        // Shown only once the tap that opened it has been handled.
        EXPECT_EQ(picker->parentWidget(), nullptr);
        platform::testing::advance(0);
        ASSERT_EQ(picker->parentWidget(), page);
        EXPECT_EQ(picker->frame(), QRectF(0, 0, 375, 667));
        EXPECT_EQ(picker->backgroundColor().alpha(), qRound(255 * 0.1));
        platform::TableView *table = picker->table();
        ASSERT_NE(table, nullptr);
        // Centred to within the rounding of view frames to whole points.
        EXPECT_NEAR(table->frame().x(), c.list.x(), 0.5);
        EXPECT_NEAR(table->frame().y(), c.list.y(), 0.5);
        EXPECT_EQ(table->frame().size(), c.list.size());
        EXPECT_DOUBLE_EQ(table->borderWidth(), 2);
        EXPECT_EQ(table->borderColor(), QColor(192, 192, 192));
        ASSERT_EQ(table->numberOfRows(0), c.sources + 1);
        auto *last = qobject_cast<SourceTableViewCell *>(table->cellForRow({0, c.sources}));
        ASSERT_NE(last, nullptr);
        EXPECT_EQ(last->name()->text(), QStringLiteral("取消"));
        for (int i = 0; i < c.sources; ++i) {
            auto *cell = qobject_cast<SourceTableViewCell *>(table->cellForRow({0, i}));
            ASSERT_NE(cell, nullptr);
            EXPECT_EQ(cell->name()->text(), names[i]);
        }
        // "取消" closes the picker and nothing else happens.
        table->tapRow({0, c.sources});
        platform::testing::advance(0);
        EXPECT_TRUE(picker.isNull());
        EXPECT_TRUE(owner.picks.isEmpty());
    }
}

TEST_F(SourcePickerTest, PickClosesAtOnceThenReportsTheSourceWithItsLogo)
{
    const SourceTableView::Addresses addresses = {
        source(QStringLiteral("极速源"), QStringLiteral("/upload/logo/r01.png")),
        source(QStringLiteral("高清源"), base + QStringLiteral("/TundraStage/upload/logo/r02.png")),
        source(QStringLiteral("无图源"), QStringLiteral("/upload/logo/missing.png")),
    };
    struct Case
    {
        int row;
        QString address;
        bool logo;
    };
    const Case cases[] = {
        {0, base + "/TundraStage/upload/logo/r01.png", true},
        // A full logo address is used as it is.
        {1, base + "/TundraStage/upload/logo/r02.png", true},
        // No logo: the switch still comes, with no image.
        {2, base + "/TundraStage/upload/logo/missing.png", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.row);
        owner.picks.clear();
        QPointer<SourceTableView> picker = open(addresses);
        platform::testing::advance(0);
        picker->table()->tapRow({0, c.row});
        EXPECT_TRUE(!picker || picker->isHidden()) << "the overlay goes before the logo arrives";
        EXPECT_TRUE(owner.picks.isEmpty());
        ASSERT_TRUE(waitForPick());
        ASSERT_EQ(owner.picks.size(), 1);
        EXPECT_EQ(owner.picks[0].index, c.row);
        EXPECT_EQ(owner.picks[0].address, c.address);
        EXPECT_EQ(!owner.picks[0].image.isNull(), c.logo);
    }
}

TEST_F(SourcePickerTest, OwnerThatWentAwayIsNotTold)
{
    std::optional<PickRecorder> gone;
    gone.emplace();
    auto *picker
        = new SourceTableView(QRectF(), {source(QStringLiteral("极速源"), QStringLiteral("/upload/logo/r01.png"))});
    picker->setDelegate(&*gone);
    picker->showsourceView(page);
    platform::testing::advance(0);
    bool fetched = false;
    SourceTableView::setLogoFetcher([&](const QString &) {
        fetched = true;
        gone.reset(); // the page is left while the logo is on its way
        return std::optional<QByteArray>();
    });
    picker->table()->tapRow({0, 0});
    for (int i = 0; i < 10; ++i)
        platform::testing::advance(0);
    SourceTableView::setLogoFetcher({});
    EXPECT_TRUE(fetched);
    EXPECT_TRUE(owner.picks.isEmpty());
}
