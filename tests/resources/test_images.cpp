#include "resources/Drawings.h"
#include "resources/Images.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QPixmapCache>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Every image name the screens load from the bundle.
const QStringList kScreenNames = {
    // tab strip and the home footer button
    "推荐",
    "推荐-选中效果",
    "分类",
    "分类-选中效果",
    "我的",
    "我的-选中效果",
    // navigation bars, search box and field, edit buttons
    "tou",
    "搜索-结果-返回按钮",
    "搜索-图标",
    "搜索-清除按钮",
    "最近-删除",
    // home promotion strip
    "hot_point",
    "adinput",
    // placeholders and the share picture
    "默认加载图",
    "默认加载",
    "央视内容页",
    "分享图标",
    // title page bottom bar and source button
    "影片-底部收藏",
    "影片-底部收藏-选中效果",
    "更多.jpg",
    "其他.png",
    // on-demand and live player overlays, pop-ups and the share panel
    "全屏播放-返回按钮",
    "全屏播放-收藏按钮",
    "全屏播放-收藏按钮-点击效果",
    "全屏播放-更多",
    "全屏播放-选集列表",
    "全屏播放-播放",
    "全屏播放-暂停",
    "全屏播放-下一曲",
    "全屏播放-播放进度按钮",
    "影片-全屏播放",
    "全屏播放-静音",
    "全屏播放-有声",
    "全屏播放-快进",
    "全屏播放-快退",
    "更多-屏幕亮度-大",
    "更多-屏幕亮度-小",
    // share targets
    "新浪",
    "QQ",
    "空间",
    "微信",
    "朋友圈",
    // personal tab rows
    "观看记录",
    "我的-我的收藏",
    "我的-分享出去",
    "我的-系统消息",
    "我的-设置",
    // empty states and the application icon
    "最近-空状态",
    "收藏-空状态",
    "AppIcon",
};

int opaquePixels(const QImage &img)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += qAlpha(img.pixel(x, y)) > 128;
    return n;
}

// Average colour of the clearly visible pixels.
QColor inkColour(const QImage &img)
{
    double r = 0, g = 0, b = 0;
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb px = img.pixel(x, y);
            if (qAlpha(px) < 250)
                continue;
            r += qRed(px), g += qGreen(px), b += qBlue(px), ++n;
        }
    return n ? QColor(int(r / n), int(g / n), int(b / n)) : QColor();
}

bool near(const QColor &a, const QColor &b, int tolerance)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

struct WarningTrap
{
    static inline QStringList seen;
    QtMessageHandler previous;
    WarningTrap()
    {
        seen.clear();
        previous = qInstallMessageHandler(&WarningTrap::handle);
    }
    ~WarningTrap() { qInstallMessageHandler(previous); }
    static void handle(QtMsgType type, const QMessageLogContext &, const QString &msg)
    {
        if (type != QtDebugMsg)
            seen << msg;
    }
};

} // namespace

TEST(Images, EveryScreenNameRendersAtItsNaturalSize)
{
    WarningTrap trap;
    const QStringList all = resources::allNames();
    for (const QString &name : kScreenNames) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_TRUE(resources::exists(name));
        EXPECT_TRUE(all.contains(name));
        const QSize natural = resources::naturalSize(name);
        ASSERT_TRUE(natural.isValid() && !natural.isEmpty());

        for (qreal dpr : {1.0, 2.0, 3.0}) {
            const QPixmap pm = resources::image(name, dpr);
            ASSERT_FALSE(pm.isNull());
            EXPECT_EQ(pm.devicePixelRatio(), dpr);
            EXPECT_EQ(pm.size(), natural * dpr);
            EXPECT_EQ(pm.deviceIndependentSize().toSize(), natural);
            // Not a blank canvas: the drawing put ink on a fair part of it.
            const QImage img = pm.toImage();
            EXPECT_GT(opaquePixels(img), img.width() * img.height() / 50);
        }
    }
    // A drawing that the renderer only half understands shows up as warnings.
    EXPECT_TRUE(WarningTrap::seen.isEmpty()) << WarningTrap::seen.join('\n').toStdString();
}

TEST(Images, BundleHoldsNothingButWorkingDrawings)
{
    WarningTrap trap;
    for (const QString &name : resources::allNames()) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_FALSE(resources::image(name).isNull());
        EXPECT_FALSE(resources::icon(name).isNull());
    }
    EXPECT_TRUE(WarningTrap::seen.isEmpty()) << WarningTrap::seen.join('\n').toStdString();
}

// The build draws every image at a ratio of 1 ahead; the screens get those pixels, and they are
// exactly what drawing the vector gives (a drawing changed without the rasters following fails).
TEST(Images, TheBuildsRastersAreTheDrawingsPixels)
{
    const QStringList all = resources::allNames();
    ASSERT_FALSE(all.isEmpty());
    for (const QString &name : all) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_TRUE(resources::isDrawnAhead(name));
        const QImage drawn = resources::drawings::renderNatural(resources::drawings::source(name), 1.0);
        ASSERT_FALSE(drawn.isNull());
        QPixmapCache::clear();
        const QImage shown = resources::image(name).toImage().convertToFormat(drawn.format());
        EXPECT_EQ(shown, drawn);
    }
}

TEST(Images, UnknownNamesGiveNothing)
{
    const QStringList unknown = {
        "",
        "不存在的图片",
        "推荐 ",
        "其他", // near misses of real names
        "../images/推荐",
        "/推荐",
        "images/推荐",
        ".",
        "..", // attempts to walk the resource tree
        "tab-home.svg", // the drawing's file, not its screen name
    };
    for (const QString &name : unknown) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_FALSE(resources::exists(name));
        EXPECT_TRUE(resources::image(name).isNull());
        EXPECT_TRUE(resources::image(name, 2.0).isNull());
        EXPECT_TRUE(resources::icon(name).isNull());
        EXPECT_FALSE(resources::naturalSize(name).isValid());
    }
}

// Images that replace each other in one place must keep the same size, or the
// control jumps when its state changes.
TEST(Images, StateVariantsShareTheirSize)
{
    const std::vector<std::pair<QString, QString>> pairs = {
        {"推荐", "推荐-选中效果"},
        {"分类", "分类-选中效果"},
        {"我的", "我的-选中效果"},
        {"推荐", "分类"},
        {"推荐", "我的"},
        {"影片-底部收藏", "影片-底部收藏-选中效果"},
        {"全屏播放-收藏按钮", "全屏播放-收藏按钮-点击效果"},
        {"全屏播放-播放", "全屏播放-暂停"},
        {"全屏播放-静音", "全屏播放-有声"},
        {"影片-全屏播放", "全屏播放-静音"}, // the full-screen button turns into the mute button
        {"全屏播放-快进", "全屏播放-快退"},
        {"全屏播放-快进", "更多-屏幕亮度-大"}, // the seek and brightness pop-ups share one icon view
        {"全屏播放-更多", "全屏播放-选集列表"}, // these two swap places on rotation
        {"新浪", "QQ"},
        {"新浪", "空间"},
        {"新浪", "微信"},
        {"新浪", "朋友圈"},
        {"观看记录", "我的-我的收藏"},
        {"观看记录", "我的-分享出去"},
        {"观看记录", "我的-系统消息"},
        {"观看记录", "我的-设置"},
    };
    for (const auto &[a, b] : pairs) {
        SCOPED_TRACE((a + " / " + b).toStdString());
        EXPECT_EQ(resources::naturalSize(a), resources::naturalSize(b));
    }
}

// Sizes the screens lay out around: the image must fit the control it sits in.
TEST(Images, ImagesFitTheirControls)
{
    const std::vector<std::pair<QString, QSize>> limits = {
        {"推荐", {30, 34}}, // tab button image area above a 12-point title
        {"搜索-结果-返回按钮", {30, 44}}, // back item beside its title
        {"搜索-图标", {15, 15}}, // search box and field icon
        {"搜索-清除按钮", {25, 25}}, // clear button
        {"最近-删除", {40, 25}}, // navigation bar edit button
        {"tou", {160, 44}}, // navigation bar logo
        {"全屏播放-返回按钮", {30, 40}}, // top bar buttons
        {"全屏播放-更多", {30, 40}},
        {"全屏播放-收藏按钮", {30, 40}},
        {"全屏播放-播放", {40, 40}}, // control bar buttons
        {"全屏播放-下一曲", {40, 40}},
        {"影片-全屏播放", {40, 40}},
        {"全屏播放-有声", {30, 30}}, // live player's sound button
        {"全屏播放-播放进度按钮", {30, 30}}, // slider thumb
        {"全屏播放-快进", {30, 30}}, // pop-up icon
        {"更多-屏幕亮度-小", {15, 15}},
        {"其他.png", {20, 20}}, // source button logo
    };
    for (const auto &[name, limit] : limits) {
        SCOPED_TRACE(name.toStdString());
        const QSize s = resources::naturalSize(name);
        EXPECT_LE(s.width(), limit.width());
        EXPECT_LE(s.height(), limit.height());
    }
}

// The look: grey tab images turn accent when selected; everything drawn over the
// dark player is white.
TEST(Images, ColoursFollowTheirPlace)
{
    const QColor accent(46, 148, 220), tabGrey(135, 135, 135), white(255, 255, 255);
    const std::vector<std::pair<QString, QColor>> cases = {
        {"推荐", tabGrey},
        {"分类", tabGrey},
        {"我的", tabGrey},
        {"分类-选中效果", accent},
        {"我的-选中效果", accent},
        {"影片-底部收藏", accent},
        {"影片-底部收藏-选中效果", accent},
        {"观看记录", accent},
        {"我的-设置", accent},
        {"全屏播放-返回按钮", white},
        {"全屏播放-播放", white},
        {"全屏播放-暂停", white},
        {"全屏播放-下一曲", white},
        {"全屏播放-更多", white},
        {"全屏播放-选集列表", white},
        {"影片-全屏播放", white},
        {"全屏播放-静音", white},
        {"全屏播放-有声", white},
        {"全屏播放-快进", white},
        {"全屏播放-快退", white},
        {"更多-屏幕亮度-大", white},
    };
    for (const auto &[name, colour] : cases) {
        SCOPED_TRACE(name.toStdString());
        const QColor ink = inkColour(resources::image(name, 3.0).toImage());
        ASSERT_TRUE(ink.isValid());
        EXPECT_TRUE(near(ink, colour, 24)) << ink.name().toStdString();
    }
}

TEST(Images, IconsRenderSharplyAtAnySize)
{
    const QIcon icon = resources::icon("全屏播放-播放");
    for (int side : {16, 24, 64, 200}) {
        const QPixmap pm = icon.pixmap(QSize(side, side));
        EXPECT_EQ(pm.size(), QSize(side, side));
        EXPECT_GT(opaquePixels(pm.toImage()), side * side / 10);
    }
    // On a high-density screen the pixmap carries the screen's ratio and its
    // pixels, so it is neither blurred nor drawn at a multiple of its size.
    for (qreal dpr : {2.0, 3.0}) {
        const QPixmap pm = icon.pixmap(QSize(24, 24), dpr);
        EXPECT_EQ(pm.devicePixelRatio(), dpr);
        EXPECT_EQ(pm.size(), QSize(24, 24) * dpr);
    }
    // A wide drawing keeps its shape inside a square request.
    EXPECT_EQ(resources::icon("更多.jpg").pixmap(QSize(120, 120)).size(), QSize(120, 12));
    const QPixmap strip = resources::icon("更多.jpg").pixmap(QSize(60, 60), 2.0);
    EXPECT_EQ(strip.devicePixelRatio(), 2.0);
    EXPECT_EQ(strip.size(), QSize(120, 12));

    const QIcon app = resources::applicationIcon();
    ASSERT_FALSE(app.isNull());
    EXPECT_EQ(app.pixmap(QSize(256, 256)).size(), QSize(256, 256));
}

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
