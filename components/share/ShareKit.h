#pragma once

#include "platform/foundation/WeakDelegate.h"
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>

namespace platform {
class ViewController;
}

namespace components {

// The networks a post can go to.
enum class ShareTarget { SinaWeibo, QQ, QZone, WeChatSession, WeChatTimeline };

// Short name of a target as it appears in the outbox ("sina", "qq", "qzone", "wxsession",
// "wxtimeline") and its caption on the share sheet.
QString shareTargetName(ShareTarget target);
QString shareTargetTitle(ShareTarget target);

// The outcome of a post. 200: the post was stored in the outbox; 400: the request named no
// target or more than one; 500: the post could not be stored.
struct ShareResponse
{
    enum Code { Success = 200, BadRequest = 400, NotStored = 500 };
    int responseCode = NotStored;
    QString outboxFile; // the post's JSON file, when stored
};

// The kinds of screen the kit shows.
enum ShareScreenKind { ShareSheetScreen = 7 };

class ShareDelegate
{
public:
    virtual ~ShareDelegate() = default;
    // One of the kit's screens closed.
    virtual void didCloseShareScreen(int screenKind) = 0;
};

// The ids, keys and secrets of the messaging networks, from the environment (built-in defaults
// otherwise): CORVANTA_QQ_APP_ID (10 digits), CORVANTA_QQ_APP_KEY (16 letters and digits),
// CORVANTA_WECHAT_APP_ID ("wx" and 16 hexadecimal digits), CORVANTA_WECHAT_APP_SECRET (32
// hexadecimal digits). Keep them out of logs and messages.
struct ShareSettings
{
    QString qqAppId;
    QString qqAppKey;
    QString weChatAppId;
    QString weChatAppSecret;
    static ShareSettings fromEnvironment();
};

// The social-share kit. No messaging network is reachable from here, so a post is stored in
// the outbox folder of the application's container (Library/ShareOutbox): one JSON file per
// post with the target, the text, the link address of the target's network when one was set
// up, and the name of a PNG file beside it holding the image.
class ShareKit : public QObject
{
    Q_OBJECT
public:
    static ShareKit &shared();
    // A kit for another container (tests); the default is the application's container.
    explicit ShareKit(const QString &containerFolder = {}, QObject *parent = nullptr);
    ~ShareKit() override;

    void setAppKey(const QString &appKey) { m_appKey = appKey; }
    QString appKey() const { return m_appKey; }
    void setQQ(const QString &appId, const QString &appKey, const QString &url);
    void setWeChat(const QString &appId, const QString &appSecret, const QString &url);
    // The link address set up for the target's network (empty for Sina Weibo).
    QString linkAddress(ShareTarget target) const;

    // An address handed to the application on the way back from a messaging application:
    // true when it is addressed to one of the networks set up here (the scheme is "wx" and the
    // WeChat id, or "tencent" and the QQ id), false for anything else.
    bool handleOpenURL(const QUrl &url) const;

    // The share sheet over the presenter's window: one button per target and a cancel button.
    // A target's button posts the text and image to that target. The delegate (may be null; not
    // owned; forgotten when it is a QObject that is destroyed) is told when the sheet closes.
    void presentShareSheet(QWidget *presenter, const QString &appKey, const QString &text, const QImage &image,
                           const QList<ShareTarget> &targets, ShareDelegate *delegate);
    void presentShareSheet(platform::ViewController *presenter, const QString &appKey, const QString &text,
                           const QImage &image, const QList<ShareTarget> &targets, ShareDelegate *delegate);
    // The sheet on screen, if any (tests tap it).
    QWidget *shareSheet() const { return m_sheet; }
    void dismissShareSheet();

    // Posts to the one target in `targets` with text and image (a null image posts text only).
    // There is no location and no link resource. The completion runs on the main queue.
    using Completion = std::function<void(const ShareResponse &)>;
    void postSNS(const QList<ShareTarget> &targets, const QString &text, const QImage &image,
                 platform::ViewController *presenter, Completion completion);

    QString outboxFolder() const;

private:
    ShareResponse store(const QList<ShareTarget> &targets, const QString &text, const QImage &image);
    void closeSheet(bool notify);

    QString m_containerFolder;
    QString m_appKey;
    ShareSettings m_ids;
    QString m_qqUrl;
    QString m_weChatUrl;
    bool m_qqSetUp = false;
    bool m_weChatSetUp = false;
    int m_sequence = 0;

    QPointer<QWidget> m_sheet;
    QPointer<QWidget> m_sheetPresenter;
    platform::WeakDelegate<ShareDelegate> m_sheetDelegate;
};

} // namespace components
