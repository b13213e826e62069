/*
 * Builds the share panel's three parallel lists (labels, image names and targets) for either
 * switch state, and maps a picked row back to its target.
 */
#include "shell/VideoShareRows.h"

#include "service/AppSettings.h"

using components::ShareTarget;

VideoShareRows VideoShareRows::forSwitch(bool switchOn)
{
    if (!switchOn) {
        return {{QStringLiteral("微博"), QStringLiteral("微信"), QStringLiteral("朋友圈")},
                {QStringLiteral("新浪"), QStringLiteral("微信"), QStringLiteral("朋友圈")},
                {ShareTarget::SinaWeibo, ShareTarget::WeChatSession, ShareTarget::WeChatTimeline}};
    }
    return {{QStringLiteral("微博"), QStringLiteral("QQ"), QStringLiteral("QQ空间"), QStringLiteral("微信"),
             QStringLiteral("朋友圈")},
            {QStringLiteral("新浪"), QStringLiteral("QQ"), QStringLiteral("空间"), QStringLiteral("微信"),
             QStringLiteral("朋友圈")},
            {ShareTarget::SinaWeibo, ShareTarget::QQ, ShareTarget::QZone, ShareTarget::WeChatSession,
             ShareTarget::WeChatTimeline}};
}

VideoShareRows VideoShareRows::current()
{
    // Reads the stored switch on every call, so calls made before and after a settings change can
    // give different rows.
    return forSwitch(AppSettings::isDownloadSwitchOn());
}

// A row past the end, such as row 3 with the switch off (three targets), gives nullopt instead of
// reaching at()'s bounds check.
std::optional<ShareTarget> VideoShareRows::targetAt(int row) const
{
    if (row < 0 || row >= targets.size())
        return std::nullopt;
    return targets.at(row);
}
