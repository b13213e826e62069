#pragma once

#include "service/ReplyValue.h"

#include <QJsonObject>
#include <QString>

// The application's keys in the standard user defaults. Every value is a text.
namespace SettingsKey {
inline constexpr const char *uid = "uid";
inline constexpr const char *ShareUrl = "ShareUrl";
inline constexpr const char *ShareContent = "ShareContent";
inline constexpr const char *CommentUrl = "CommentUrl";
inline constexpr const char *NoticeContent = "NoticeContent";
inline constexpr const char *TuiGuang = "TuiGuang";
inline constexpr const char *IOSDownLoad = "IOSDownLoad";
inline constexpr const char *isWiFi = "isWiFi";
inline constexpr const char *isDisclaimer = "isDisclaimer";
inline constexpr const char *isEvaluation = "isEvaluation";
inline constexpr const char *NewsPage = "NewsPage";
} // namespace SettingsKey

// Reading and writing the application's settings in the standard user defaults.
class AppSettings
{
public:
    // The stored text of a key; absent when the key has no text value.
    static OptionalText text(const char *key);
    // Stores a text; an absent value removes the key.
    static void setText(const char *key, const OptionalText &value);

    // The getUid writer: from the reply's Data object, "uid" (from Uid), "ShareUrl",
    // "ShareContent", "CommentUrl", "NoticeContent", "TuiGuang" and "IOSDownLoad" in
    // this order, unchanged; a value that is absent (or not a text or number) removes
    // its key. The store's file is replaced once for all seven.
    static void storeStartupSettings(const QJsonObject &data);

    // The feature switch: on exactly when "IOSDownLoad" is stored and is not "0".
    static bool isDownloadSwitchOn();

    // A flag ("isDisclaimer", "isEvaluation", "isWiFi"), or a count's first value: stores the
    // initial value when the key is absent, then answers the stored text. An absent key's
    // initial value is written soon after rather than at once (UserDefaults::setInitialObject).
    static QString flagInitialisedTo(const char *key, const QString &initial);

    // The unread-message count: the integer value of "NewsPage" (absent counts as 0).
    static qint64 newsPage();
    static void setNewsPage(qint64 count);
};
