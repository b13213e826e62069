#pragma once

#include "service/KVRSharedManager.h"
#include "service/ReplyValue.h"

#include <QString>

#include <optional>

namespace platform {
class ViewController;
}

// Where the personal tab's rows and its bar button lead.
enum class MineDestination {
    RecentHistory, // "最近观看": the watch history
    Favourites, // "我的收藏"
    ShareApp, // "分享出去": the share sheet with the application's link
    Messages, // "系统消息"
    Settings, // "设置"
    Disclaimer, // the "声明" bar button
};

// One row of the personal tab's menu.
struct MineMenuRow
{
    const char *title;
    const char *image;
    const char *detail;
    MineDestination destination;
};

// The menu of the personal tab: two sections, built once and never changed.
class MineMenu
{
public:
    static int numberOfSections() { return 2; }
    static int numberOfRows(int section);
    // The row, or none outside the menu.
    static std::optional<MineMenuRow> row(int section, int rowIndex);
    // The row that carries the unread-message dot.
    static constexpr int kMessagesSection = 1;
    static constexpr int kMessagesRow = 2;

    // The text the share row hands to the share sheet: "%@!%@" of the stored ShareContent and
    // ShareUrl, "(null)" standing in for an absent one.
    static QString shareText(const OptionalText &content, const OptionalText &url);

    // The no-network banner for a network status: shown for "none", taken away for a
    // reachable network, left as it is while the status is not known.
    static std::optional<bool> bannerShown(AppNetworkStatus status);
    // The top edge of the menu while the banner shows or not.
    static qreal tableTop(bool bannerShown) { return bannerShown ? 40 : 0; }
};

// Opens the destinations. The screen decides what a tap means; the router opens it. Tests put
// a recording router in its place.
class MineRouter
{
public:
    virtual ~MineRouter() = default;
    // Pushes the destination's screen (animated) on the opener's navigation stack, or, for
    // the share row, presents the share sheet with `shareText` over the opener.
    virtual void open(platform::ViewController *opener, MineDestination destination, const QString &shareText);
};
