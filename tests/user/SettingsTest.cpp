#include "tests/user/PagesFixture.h"

#include "user/SettingsViewController.h"
#include "user/WebPageViewController.h"

#include "service/AppSettings.h"

#include "platform/foundation/Container.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

using platform::testing::advance;
using platform::testing::tap;

bool writeFile(const QString &path, const QByteArray &bytes = "data")
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
}

class SettingsTest : public PagesFixture
{
protected:
    SettingsViewController *showSettings()
    {
        auto *settings = new SettingsViewController;
        show(settings);
        return settings;
    }
    // Fills the caches directory with the application's stores, the picture cache's nested
    // folders, an offline episode, a hidden file and links that lead out of the container.
    void fillCaches()
    {
        const QString caches = platform::Container::cachesDirectory();
        ASSERT_TRUE(outside.isValid());
        ASSERT_TRUE(writeFile(outside.filePath("keep.txt")));
        ASSERT_TRUE(writeFile(outside.filePath("inner/keep.txt")));
        for (const char *name :
             {"historyMovie.plist", "Message.plist", "Message.plist.unreadable", "HomeType.plist",
              "historySearch.plist", "locationMovie.plist", "advertise.plist", ".hidden",
              "ImageCache/ab/cd/picture.jpg", "DownLoad/12.mp4", "historyMovie.plist-old-name-alike"})
            ASSERT_TRUE(writeFile(caches + QLatin1Char('/') + QLatin1String(name)));
        ASSERT_TRUE(QFile::link(outside.path(), caches + QStringLiteral("/folder-link")));
        ASSERT_TRUE(QFile::link(outside.filePath("keep.txt"), caches + QStringLiteral("/file-link")));
        ASSERT_TRUE(QFile::link(outside.filePath("inner"), caches + QStringLiteral("/ImageCache/ab/nested-link")));
    }
    void expectOutsideUntouched()
    {
        EXPECT_TRUE(QFile::exists(outside.filePath("keep.txt")));
        EXPECT_TRUE(QFile::exists(outside.filePath("inner/keep.txt")));
    }

    QTemporaryDir outside;
};

// The menu's four rows in order; the three page rows push their page, which loads the service's
// page for this application, under the bar, afresh on every visit.
TEST_F(SettingsTest, RowsOpenTheServicePages)
{
    SettingsViewController *settings = showSettings();
    EXPECT_EQ(settings->title(), QStringLiteral("设置"));
    const QStringList titles = {"常见问题", "清空图片缓存", "关于我们", "免责声明"};
    ASSERT_EQ(settings->tableview()->numberOfSections(), 1);
    ASSERT_EQ(settings->tableview()->numberOfRows(0), 4);
    for (int row = 0; row < 4; ++row) {
        platform::TableViewCell *cell = settings->tableview()->cellForRow({0, row});
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->textLabel()->text(), titles[row]);
        EXPECT_EQ(cell->accessoryType(), platform::TableViewCellAccessoryType::DisclosureIndicator);
    }

    struct Case
    {
        const char *row;
        const char *page;
    };
    const Case cases[] = {
        {"常见问题", "/TundraStage/api_question_ios.jsp?package=com.velto.zorplex"},
        {"关于我们", "/TundraStage/api_about_us_ios.jsp?package=com.velto.zorplex"},
        {"免责声明", "/TundraStage/api_disclaimer_ios.jsp?package=com.velto.zorplex"},
    };
    const QRectF screen = platform::screenBounds();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.row);
        const QUrl expected(QString::fromStdString(server.baseUrl()) + QLatin1String(c.page));
        for (int visit = 0; visit < 2; ++visit) {
            loadedPages.clear();
            tapText(QString::fromUtf8(c.row));
            auto *page = qobject_cast<WebPageViewController *>(stack->topViewController());
            ASSERT_NE(page, nullptr);
            EXPECT_EQ(page->title(), QString::fromUtf8(c.row));
            EXPECT_EQ(loadedPages, QList<QUrl> {expected});
            ASSERT_NE(page->webView(), nullptr);
            EXPECT_EQ(QRectF(page->webView()->geometry()), QRectF(0, 0, screen.width(), screen.height() - 64));
            stack->popViewController(false);
            advance(0);
            ASSERT_EQ(stack->topViewController(), settings);
        }
    }
}

// "确认" empties the caches directory: every store, nested folders, hidden files and links, but
// never what a link leads to; the settings (the unread count) stay. "取消" removes nothing.
TEST_F(SettingsTest, ClearingAsksThenEmptiesTheCachesDirectoryButTheUsersRecords)
{
    struct Case
    {
        const char *button;
        bool emptied;
    };
    fillCaches();
    AppSettings::setNewsPage(3);
    // Cancelling first, so that confirming meets the same entries.
    for (const Case c : {Case {"取消", false}, Case {"确认", true}}) {
        SCOPED_TRACE(c.button);
        const QStringList before = entriesOf(platform::Container::cachesDirectory());
        SettingsViewController *settings = showSettings();
        tapText(QStringLiteral("清空图片缓存"));
        platform::AlertView *alert = settings->alert();
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->title(), QStringLiteral("警告提示"));
        EXPECT_EQ(alert->message(), QStringLiteral("确认清空图片缓存！"));
        ASSERT_EQ(alert->numberOfButtons(), 2);
        EXPECT_EQ(alert->buttonTitleAtIndex(0), QStringLiteral("确认"));
        EXPECT_EQ(alert->buttonTitleAtIndex(1), QStringLiteral("取消"));
        const int index = c.emptied ? 0 : 1;
        tap(alert, alert->buttonRect(index).center());
        advance(1000);

        // The pictures, the cached lists and the links go; the user's own records stay.
        const QStringList after = entriesOf(platform::Container::cachesDirectory());
        const QStringList kept = {"DownLoad",           "Message.plist",       "Message.plist.unreadable",
                                  "historyMovie.plist", "historySearch.plist", "locationMovie.plist"};
        EXPECT_EQ(after, c.emptied ? kept : before);
        if (c.emptied) {
            EXPECT_TRUE(QFile::exists(platform::Container::cachesDirectory() + QStringLiteral("/DownLoad/12.mp4")));
        }
        expectOutsideUntouched();
        EXPECT_EQ(AppSettings::newsPage(), 3);
        EXPECT_EQ(platform::ProgressDisplay::currentMessage(), nullptr);
        EXPECT_EQ(stack->topViewController(), settings);
    }
}

// A caches folder that was replaced by a link (to a folder outside the container) is not
// emptied through the link.
TEST_F(SettingsTest, CachesFolderThatIsALinkIsLeftAlone)
{
    ASSERT_TRUE(outside.isValid());
    ASSERT_TRUE(writeFile(outside.filePath("keep.txt")));
    const QString caches = platform::Container::cachesDirectory();
    ASSERT_TRUE(QDir(caches).removeRecursively());
    ASSERT_TRUE(QFile::link(outside.path(), caches));

    SettingsViewController::clearCachesDirectory();
    EXPECT_TRUE(QFile::exists(outside.filePath("keep.txt")));
}

} // namespace
