#pragma once

#include "catalogue/HomeRecords.h"

#include <QString>

#include <functional>
#include <optional>

// What the home screen decides, apart from its widgets and its requests: the banner layout for
// a network status and what each tap opens.
class HomeScreenModel
{
public:
    static constexpr const char *kAdsArchive = "advertise.plist";
    static constexpr const char *kSectionsArchive = "HomeType.plist";
    static constexpr const char *kHotWordsArchive = "HOTSEARCH.plist";
    static constexpr const char *kNoNetworkText = "当前网络不可用！";
    static constexpr const char *kEmptyHotWord = "搜索";
    static constexpr qreal kBannerHeight = 40;

    // ---- Banners ----
    enum class BannerChange { Keep, Show, Remove };
    struct BannerPlan
    {
        std::optional<int> top; // the list's top edge, when it changes
        BannerChange noNetwork = BannerChange::Keep;
        BannerChange notice = BannerChange::Keep;
        qreal noticeY = 0;
        bool operator==(const BannerPlan &) const = default;
    };
    // The banners for a network status (1 none, 2 and 3 reachable, anything else not yet
    // known) and the notice text: nothing changes while the status is unknown.
    static BannerPlan bannersForStatus(qint64 status, const QString &notice);
    // After a successful notice reply: a non-empty text shows under the no-network banner
    // (status 1) or at the top (2, 3), and waits for a known status otherwise; an empty text
    // takes the notice away and lets the list close the gap at once.
    static BannerPlan bannersForNoticeReply(qint64 status, const QString &notice);

    // ---- Taps ----
    struct Action
    {
        enum Kind { Nothing, OpenTitle, OpenTopic, OpenURL, OpenMoreAndMore, OpenClassDetails } kind = Nothing;
        std::shared_ptr<KVRVideoInfoModel> video; // OpenTitle: the record of the title
        OptionalText title; // OpenTopic, OpenMoreAndMore, OpenClassDetails
        OptionalText id;
        OptionalText url; // OpenURL
    };
    // An ad: nothing before the first successful ad reply of this start or after an empty one
    // (`answered` is false then); else by its LinkType (1 title, 2 outside address, 3 topic list).
    static Action adTap(bool answered, const HomeAd &ad);
    // A section's "more" button by its IosControl.
    static Action moreTap(const HomeSection &section);
    // The tile with tag (1 for the first title) of the section in row.
    static Action tileTap(const QList<HomeSection> &sections, int row, int tag);
    // A promotion item; an index past the list opens nothing.
    static Action promotionTap(const QList<HomePromotion> &spread, int index);

    // ---- Hot word ----
    // A word at a uniformly random index, or "搜索" for an empty list.
    static QString randomHotWord(const QStringList &words, const std::function<quint32()> &random = {});
};
