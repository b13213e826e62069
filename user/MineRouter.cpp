/*
 * Holds the personal tab's fixed menu in two constant tables and turns a destination into an
 * action. The share row presents the share sheet from the opener itself; every other destination
 * is created and pushed on the opener's navigation stack. MineMenu's helpers are plain lookups for
 * row counts, row contents, the share text and the banner state.
 */
#include "user/MineRouter.h"

#include "user/DisclaimerViewController.h"
#include "user/MineCollectController.h"
#include "user/RecentViewController.h"
#include "user/SettingsViewController.h"
#include "user/SystemMessagesViewController.h"

#include "resources/Images.h"
#include "shell/KVRBaseViewController.h"

#include "platform/ui/NavigationController.h"

#include <array>

namespace {

// Each row holds a title, an image name looked up through resources::image, a detail text and a
// destination.
const std::array<MineMenuRow, 1> kFirstSection {{
    {"最近观看", "观看记录", "", MineDestination::RecentHistory},
}};

const std::array<MineMenuRow, 4> kSecondSection {{
    {"我的收藏", "我的-我的收藏", "", MineDestination::Favourites},
    {"分享出去", "我的-分享出去", "这么好的软件，分享出去吧！", MineDestination::ShareApp},
    {"系统消息", "我的-系统消息", "", MineDestination::Messages},
    {"设置", "我的-设置", "", MineDestination::Settings},
}};

} // namespace

int MineMenu::numberOfRows(int section)
{
    switch (section) {
    case 0:
        return int(kFirstSection.size());
    case 1:
        return int(kSecondSection.size());
    default:
        return 0;
    }
}

std::optional<MineMenuRow> MineMenu::row(int section, int rowIndex)
{
    // Rows past the section's count are rejected. An unknown section counts 0 rows, so it is
    // rejected too, which keeps the table indexing below in range.
    if (rowIndex < 0 || rowIndex >= numberOfRows(section))
        return std::nullopt;
    return section == 0 ? kFirstSection[rowIndex] : kSecondSection[rowIndex];
}

QString MineMenu::shareText(const OptionalText &content, const OptionalText &url)
{
    // Content "Hi" with no url gives "Hi!(null)".
    const QString absent = QStringLiteral("(null)");
    return content.value_or(absent) + QLatin1Char('!') + url.value_or(absent);
}

std::optional<bool> MineMenu::bannerShown(AppNetworkStatus status)
{
    switch (status) {
    case NetworkNone:
        return true;
    case NetworkCellular:
    case NetworkWiFi:
        return false;
    // Any other status gives nothing, and the caller leaves the banner as it is.
    default:
        return std::nullopt;
    }
}

void MineRouter::open(platform::ViewController *opener, MineDestination destination, const QString &shareText)
{
    if (!opener)
        return;
    if (destination == MineDestination::ShareApp) {
        // Only a KVRBaseViewController opener can show the sheet. Sharing never touches
        // navigation.
        if (auto *screen = qobject_cast<KVRBaseViewController *>(opener))
            screen->shareWithQQorWechatWithHorizontal(false, shareText,
                                                      resources::image(QStringLiteral("分享图标")).toImage());
        return;
    }
    platform::NavigationController *navigation = opener->navigationController();
    // Without a navigation stack there is nowhere to push, so no screen is created.
    if (!navigation)
        return;
    platform::ViewController *next = nullptr;
    switch (destination) {
    case MineDestination::RecentHistory:
        next = new RecentViewController;
        break;
    case MineDestination::Favourites:
        next = new MineCollectController;
        break;
    case MineDestination::Settings:
        next = new SettingsViewController;
        break;
    case MineDestination::Disclaimer:
        next = new DisclaimerViewController;
        break;
    case MineDestination::Messages:
        next = new SystemMessagesViewController;
        break;
    // Handled above; it is listed here so that the switch names every destination.
    case MineDestination::ShareApp:
        break;
    }
    if (next)
        navigation->pushViewController(next, true);
}
