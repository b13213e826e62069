// The landscape share panel's rows and their targets, by the feature switch as given and as
// stored.

#include "shell/VideoShareRows.h"

#include "service/AppSettings.h"

#include <gtest/gtest.h>

// dataArray, imgs and targets are parallel lists matched by row index: three rows when the switch
// is off, five when it is on.
TEST(VideoShareRowsTest, RowsAndTargetsFollowTheSwitch)
{
    using components::ShareTarget;
    const VideoShareRows off = VideoShareRows::forSwitch(false);
    EXPECT_EQ(off.dataArray, (QStringList {"微博", "微信", "朋友圈"}));
    EXPECT_EQ(off.imgs, (QStringList {"新浪", "微信", "朋友圈"}));
    EXPECT_EQ(off.targets,
              (QList<ShareTarget> {ShareTarget::SinaWeibo, ShareTarget::WeChatSession, ShareTarget::WeChatTimeline}));
    const VideoShareRows on = VideoShareRows::forSwitch(true);
    EXPECT_EQ(on.dataArray, (QStringList {"微博", "QQ", "QQ空间", "微信", "朋友圈"}));
    EXPECT_EQ(on.imgs, (QStringList {"新浪", "QQ", "空间", "微信", "朋友圈"}));
    EXPECT_EQ(on.targets,
              (QList<ShareTarget> {ShareTarget::SinaWeibo, ShareTarget::QQ, ShareTarget::QZone,
                                   ShareTarget::WeChatSession, ShareTarget::WeChatTimeline}));
    EXPECT_EQ(on.targetAt(1), ShareTarget::QQ);
    // On the five rows, index 5 is one past the end and -1 is below the start, so both give no
    // target rather than a row.
    EXPECT_EQ(on.targetAt(5), std::nullopt);
    EXPECT_EQ(on.targetAt(-1), std::nullopt);
}

// The rows read the stored switch: absent or "0" three targets, anything else five, each with
// its label.
TEST(VideoShareRowsTest, CurrentRowsComeFromTheStoredSwitch)
{
    // what labels the case in SCOPED_TRACE, stored is the text written to the setting (nullopt for
    // absent), and labels are the rows expected back.
    struct Case
    {
        const char *what;
        OptionalText stored;
        QStringList labels;
    };
    const Case cases[] = {
        {"absent", std::nullopt, {"微博", "微信", "朋友圈"}},
        {"\"0\"", QStringLiteral("0"), {"微博", "微信", "朋友圈"}},
        {"\"1\"", QStringLiteral("1"), {"微博", "QQ", "QQ空间", "微信", "朋友圈"}},
        {"\"yes\"", QStringLiteral("yes"), {"微博", "QQ", "QQ空间", "微信", "朋友圈"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case writes the setting before current() reads it, so each case sees only its own
        // stored value.
        AppSettings::setText(SettingsKey::IOSDownLoad, c.stored);
        const VideoShareRows rows = VideoShareRows::current();
        EXPECT_EQ(rows.dataArray, c.labels);
        EXPECT_EQ(rows.targets.size(), c.labels.size());
    }
    // Clears the stored switch so later tests start with it absent.
    AppSettings::setText(SettingsKey::IOSDownLoad, std::nullopt);
}
