/*
 * Checks the shell's pure helpers without an application: the screen-size ratio, segment widths
 * and scroll offsets, the buffering ring's label, the null-or-empty test, JSON-to-dictionary
 * parsing, picture addresses and a video's score text. Each helper is a static function, so the
 * cases feed it values and compare the results. For picture addresses, the service address is set
 * through the environment.
 */
#include "shell/Adapter.h"
#include "shell/KVRBaseViewController.h"
#include "shell/KVRSegmentedControl.h"
#include "shell/KVRViewMovie.h"
#include "shell/PictureLoading.h"
#include "shell/PlayerPopups.h"

#include <QJsonObject>
#include <QJsonValue>

#include <gtest/gtest.h>

TEST(Adapter, RatioFollowsTheLongerSideWithAFloorForSmallScreens)
{
    const struct
    {
        QSizeF bounds;
        double ratio;
    } cases[] = {
        {{375, 667}, 1.0},
        {{320, 568}, 568.0 / 667.0},
        {{568, 320}, 568.0 / 667.0}, // landscape: the longer side counts
        {{320, 480}, 0.8515742421150208},
        {{414, 736}, 736.0 / 667.0},
    };
    // The ratio is the longer side over 667. Both 320 × 568 and 568 × 320 give 568/667, while 320
    // × 480, whose 480/667 is lower, is raised to the floor of 568/667 ≈ 0.85157.
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(Adapter::ratioForScreenSize(c.bounds), c.ratio) << c.bounds.height();
    // The running window is 375 × 667.
    EXPECT_DOUBLE_EQ(Adapter::valueWithValue(100), 100.0);
}

TEST(SegmentedBarGeometry, WidthsAndScrollOffsets)
{
    // A segment is the width divided by the count unless that falls under the minimum: 320/4 = 80,
    // 375/10 = 37.5 gives the minimum 80, and 375/5 = 75.
    EXPECT_DOUBLE_EQ(KVRSegmentedControl::segmentWidth(320, 4, 60), 80);
    EXPECT_DOUBLE_EQ(KVRSegmentedControl::segmentWidth(375, 10, 80), 80);
    EXPECT_DOUBLE_EQ(KVRSegmentedControl::segmentWidth(375, 5, 60), 75);

    // x is the segment's left edge. With ten 80-wide segments, index 5 at 400 gives 280 and index
    // 7 at 560 gives 440, while indexes 8 and 9 both stop at 480 and index 1 stays at 0.
    const struct
    {
        int i, n;
        qreal m, x;
        std::optional<qreal> offset;
    } cases[] = {
        {3, 4, 60, 240, std::nullopt}, // fewer than five segments never scroll
        {0, 10, 80, 0, 0.0},           {1, 10, 80, 80, 0.0},    {5, 10, 80, 400, 280.0}, {7, 10, 80, 560, 440.0},
        {8, 10, 80, 640, 480.0},       {9, 10, 80, 720, 480.0}, {2, 5, 60, 150, 60.0}, // segments wider than the
                                                                                       // minimum: still moved by its
                                                                                       // rule
    };
    for (const auto &c : cases)
        EXPECT_EQ(KVRSegmentedControl::contentOffsetFor(c.i, c.n, c.m, c.x), c.offset) << c.i << " of " << c.n;
}

TEST(RingLabel, WholePercentAtLeastTwoWide)
{
    // The percent is whole and padded to two characters, so 5% gains a leading space while 100%
    // runs wider.
    EXPECT_EQ(BufferingRingPopup::labelTextForProgress(0.05), QStringLiteral(" 5%"));
    EXPECT_EQ(BufferingRingPopup::labelTextForProgress(0.42), QStringLiteral("42%"));
    EXPECT_EQ(BufferingRingPopup::labelTextForProgress(1.0), QStringLiteral("100%"));
    EXPECT_EQ(BufferingRingPopup::labelTextForProgress(0.0), QStringLiteral(" 0%"));
}

TEST(StringIsNullOrEmpty, NothingNullAndEmptyOnly)
{
    using B = KVRBaseViewController;
    // Empty covers an invalid or null variant, a null or empty string, a JSON null or missing
    // value, and an absent or null text; a space, "0" and the number 0 count as present.
    EXPECT_TRUE(B::stringIsNullOrEmpty(QVariant()));
    EXPECT_TRUE(B::stringIsNullOrEmpty(QVariant::fromValue(nullptr)));
    EXPECT_TRUE(B::stringIsNullOrEmpty(QVariant(QString())));
    EXPECT_TRUE(B::stringIsNullOrEmpty(QVariant(QStringLiteral(""))));
    EXPECT_TRUE(B::stringIsNullOrEmpty(QJsonValue(QJsonValue::Null)));
    EXPECT_TRUE(B::stringIsNullOrEmpty(QJsonObject().value(QStringLiteral("absent"))));
    EXPECT_TRUE(B::stringIsNullOrEmpty(OptionalText()));
    EXPECT_TRUE(B::stringIsNullOrEmpty(OptionalText(QString())));

    EXPECT_FALSE(B::stringIsNullOrEmpty(QVariant(QStringLiteral(" "))));
    EXPECT_FALSE(B::stringIsNullOrEmpty(QVariant(QStringLiteral("0"))));
    EXPECT_FALSE(B::stringIsNullOrEmpty(QVariant(0)));
    EXPECT_FALSE(B::stringIsNullOrEmpty(QJsonValue(QStringLiteral(" "))));
    EXPECT_FALSE(B::stringIsNullOrEmpty(OptionalText(QStringLiteral("0"))));
}

TEST(DictionaryWithJsonString, OnlyAJsonObjectGivesADictionary)
{
    using B = KVRBaseViewController;
    // Only text that parses as a JSON object gives a dictionary; absent text, broken JSON, empty
    // text and a JSON array give none.
    const auto parsed = B::dictionaryWithJsonString(QStringLiteral(R"({"id":"7","title":"专题"})"));
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(parsed->value(QStringLiteral("title")).toString(), QStringLiteral("专题"));
    EXPECT_FALSE(B::dictionaryWithJsonString(std::nullopt).has_value());
    EXPECT_FALSE(B::dictionaryWithJsonString(QStringLiteral("{broken")).has_value());
    EXPECT_FALSE(B::dictionaryWithJsonString(QString()).has_value());
    EXPECT_FALSE(B::dictionaryWithJsonString(QStringLiteral("[1,2]")).has_value());
}

TEST(PictureAddress, ServicePathsWebAddressesAndShortTexts)
{
    // The service address comes from the environment and is removed at the end so other tests do
    // not see it.
    qputenv("CORVANTA_SERVICE", "http://127.0.0.1:18080");
    const struct
    {
        OptionalText in;
        std::optional<QString> out;
    } cases[] = {
        {QStringLiteral("/upload/a.jpg"), QStringLiteral("http://127.0.0.1:18080/TundraStage/upload/a.jpg")},
        {QStringLiteral("upload/a.jpg"), QStringLiteral("http://127.0.0.1:18080/TundraStageupload/a.jpg")},
        {QStringLiteral("http://127.0.0.1:9/p.png"), QStringLiteral("http://127.0.0.1:9/p.png")},
        {QStringLiteral("https://127.0.0.1:9/p.png"), QStringLiteral("https://127.0.0.1:9/p.png")},
        {QStringLiteral("/a.p"), std::nullopt}, // four characters
        {QStringLiteral("abc"), std::nullopt},
        {QString(), std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PictureLoading::pictureAddress(c.in), c.out)
            << c.in.value_or(QStringLiteral("<absent>")).toStdString();
    qunsetenv("CORVANTA_SERVICE");
}

TEST(ScoreText, TagOverridesScore)
{
    // A tag, even an empty one, is shown in place of the score; without a tag, the score is shown
    // after a label, or a placeholder is shown when there is no score.
    const struct
    {
        OptionalText tag, score;
        QString text;
    } cases[] = {
        {QStringLiteral("独播"), QStringLiteral("8.1"), QStringLiteral("独播")},
        {QString(), QStringLiteral("8.1"), QString()}, // an empty tag is still shown
        {std::nullopt, QStringLiteral("8.1"), QStringLiteral("评分:8.1")},
        {std::nullopt, std::nullopt, QStringLiteral("评分:无")},
    };
    for (const auto &c : cases) {
        KVRVideoInfoModel info;
        info.setTag(c.tag);
        info.setScore(c.score);
        EXPECT_EQ(KVRViewMovie::scoreText(info), c.text);
    }
}
