/*
 * Stores each post in an outbox folder as a JSON file, with an optional PNG beside it, and keeps
 * at most one share sheet on screen. A button on the sheet closes it and then calls postSNS.
 * postSNS calls store and hands the response to the completion through the main scheduler. Every
 * path that ends a sheet goes through closeSheet, which clears the sheet state and tells the
 * delegate only when asked to and when the presenter still exists. setQQ and setWeChat supply the
 * link addresses and the schemes that linkAddress and handleOpenURL use.
 */
#include "components/share/ShareKit.h"

#include "components/share/ShareSheet.h"

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Container.h"
#include "platform/ui/Scheduler.h"
#include "platform/ui/ViewController.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace components {

namespace {

// An empty value falls back the same way as an unset one, because qEnvironmentVariable returns an
// empty string for both.
QString environmentOr(const char *name, const char *fallback)
{
    const QString value = qEnvironmentVariable(name);
    return value.isEmpty() ? QString::fromLatin1(fallback) : value;
}

} // namespace

// These fixed names go into the outbox file names and the JSON "target" field. The final return
// covers a value outside the enum.
QString shareTargetName(ShareTarget target)
{
    switch (target) {
    case ShareTarget::SinaWeibo:
        return QStringLiteral("sina");
    case ShareTarget::QQ:
        return QStringLiteral("qq");
    case ShareTarget::QZone:
        return QStringLiteral("qzone");
    case ShareTarget::WeChatSession:
        return QStringLiteral("wxsession");
    case ShareTarget::WeChatTimeline:
        return QStringLiteral("wxtimeline");
    }
    return {};
}

// Captions for the sheet's buttons; a value outside the enum gets an empty caption.
QString shareTargetTitle(ShareTarget target)
{
    switch (target) {
    case ShareTarget::SinaWeibo:
        return QStringLiteral("新浪微博");
    case ShareTarget::QQ:
        return QStringLiteral("QQ");
    case ShareTarget::QZone:
        return QStringLiteral("QQ空间");
    case ShareTarget::WeChatSession:
        return QStringLiteral("微信好友");
    case ShareTarget::WeChatTimeline:
        return QStringLiteral("微信朋友圈");
    }
    return {};
}

// Each field falls back on its own, in the struct's field order.
ShareSettings ShareSettings::fromEnvironment()
{
    return ShareSettings {
        environmentOr("CORVANTA_QQ_APP_ID", "1104873625"),
        environmentOr("CORVANTA_QQ_APP_KEY", "Kq5My5JnD7lZt1Cu"),
        environmentOr("CORVANTA_WECHAT_APP_ID", "wx7c3e9a1f5b2d8046"),
        environmentOr("CORVANTA_WECHAT_APP_SECRET", "3b8cd22b26eaa33e70ec64af57d810df"),
    };
}

ShareKit &ShareKit::shared()
{
    // Created on first use and never deleted, so the shared kit stays valid until the process
    // ends.
    static ShareKit *kit = new ShareKit;
    return *kit;
}

ShareKit::ShareKit(const QString &containerFolder, QObject *parent)
    : QObject(parent)
    , m_containerFolder(containerFolder)
{}

ShareKit::~ShareKit()
{
    // No delegate is told, since the kit itself is going away.
    closeSheet(false);
}

void ShareKit::setQQ(const QString &appId, const QString &appKey, const QString &url)
{
    m_ids.qqAppId = appId;
    m_ids.qqAppKey = appKey;
    m_qqUrl = url;
    // Only after this does handleOpenURL accept the "tencent" scheme.
    m_qqSetUp = true;
}

void ShareKit::setWeChat(const QString &appId, const QString &appSecret, const QString &url)
{
    m_ids.weChatAppId = appId;
    m_ids.weChatAppSecret = appSecret;
    m_weChatUrl = url;
    m_weChatSetUp = true;
}

QString ShareKit::linkAddress(ShareTarget target) const
{
    // An empty result makes store leave out the "url" field.
    switch (target) {
    case ShareTarget::QQ:
    case ShareTarget::QZone:
        return m_qqUrl;
    case ShareTarget::WeChatSession:
    case ShareTarget::WeChatTimeline:
        return m_weChatUrl;
    case ShareTarget::SinaWeibo:
        break;
    }
    return {};
}

// Matching ignores case. With a WeChat id "wxab", the scheme "WXAB" is accepted; with a QQ id
// "42", the scheme "tencent42" is accepted. A network that was never set up, or has an empty id,
// matches nothing.
bool ShareKit::handleOpenURL(const QUrl &url) const
{
    const QString scheme = url.scheme();
    if (scheme.isEmpty())
        return false;
    if (m_weChatSetUp && !m_ids.weChatAppId.isEmpty() && scheme.compare(m_ids.weChatAppId, Qt::CaseInsensitive) == 0)
        return true;
    if (m_qqSetUp && !m_ids.qqAppId.isEmpty()
        && scheme.compare(QStringLiteral("tencent") + m_ids.qqAppId, Qt::CaseInsensitive) == 0)
        return true;
    return false;
}

QString ShareKit::outboxFolder() const
{
    // An empty container folder means the application's container.
    const QString root = m_containerFolder.isEmpty() ? platform::Container::root() : m_containerFolder;
    return QDir(root).filePath(QStringLiteral("Library/ShareOutbox"));
}

ShareResponse ShareKit::store(const QList<ShareTarget> &targets, const QString &text, const QImage &image)
{
    // The code starts as NotStored, so every early return after the target check reports 500.
    ShareResponse response;
    // Both an empty list and a list of two targets give 400.
    if (targets.size() != 1) {
        response.responseCode = ShareResponse::BadRequest;
        return response;
    }
    const ShareTarget target = targets.first();
    const QDir outbox(outboxFolder());
    if (!QDir().mkpath(outbox.path()))
        return response;

    // Names come from the clock, a counter and the target's fixed name only.
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmsszzz"));
    // m_sequence keeps rising across calls, so the names differ even within one millisecond. If
    // "stamp-0001-qq.json" exists, the next try is "stamp-0002-qq.json".
    QString base;
    do {
        base = QStringLiteral("%1-%2-%3")
                   .arg(stamp)
                   .arg(++m_sequence, 4, 10, QLatin1Char('0'))
                   .arg(shareTargetName(target));
    } while (QFileInfo::exists(outbox.filePath(base + QStringLiteral(".json"))));

    // "image" stays a JSON null unless a PNG is written.
    QJsonObject post {
        {QStringLiteral("target"), shareTargetName(target)},
        {QStringLiteral("text"), text},
        {QStringLiteral("image"), QJsonValue()},
        {QStringLiteral("time"), QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)},
    };
    const QString link = linkAddress(target);
    if (!link.isEmpty())
        post.insert(QStringLiteral("url"), link);
    // The PNG is written before the JSON, so a stored post never names an image file that is
    // missing. If the PNG fails, neither file is written.
    if (!image.isNull()) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (!image.save(&buffer, "PNG")
            || !platform::writeFileAtomically(outbox.filePath(base + QStringLiteral(".png")), png))
            return response;
        post.insert(QStringLiteral("image"), base + QStringLiteral(".png"));
    }
    const QString file = outbox.filePath(base + QStringLiteral(".json"));
    // If the JSON write fails, the PNG is removed so no orphan stays behind.
    if (!platform::writeFileAtomically(file, QJsonDocument(post).toJson(QJsonDocument::Indented))) {
        QFile::remove(outbox.filePath(base + QStringLiteral(".png")));
        return response;
    }
    response.responseCode = ShareResponse::Success;
    response.outboxFile = file;
    return response;
}

void ShareKit::postSNS(const QList<ShareTarget> &targets, const QString &text, const QImage &image,
                       platform::ViewController *presenter, Completion completion)
{
    Q_UNUSED(presenter);
    const ShareResponse response = store(targets, text, image);
    if (!completion)
        return;
    // The response is copied into the task, so the completion runs after postSNS has returned.
    platform::Scheduler::shared().runOnMain([completion = std::move(completion), response] { completion(response); });
}

void ShareKit::presentShareSheet(QWidget *presenter, const QString &appKey, const QString &text, const QImage &image,
                                 const QList<ShareTarget> &targets, ShareDelegate *delegate)
{
    // An earlier sheet is closed without notice, even when the new presenter is null and nothing
    // is shown.
    closeSheet(false);
    if (!presenter)
        return;
    Q_UNUSED(appKey);
    auto *sheet = new ShareSheet(presenter, targets);
    m_sheet = sheet;
    m_sheetPresenter = presenter;
    m_sheetDelegate.set(delegate);
    connect(sheet, &ShareSheet::cancelled, this, [this] { closeSheet(true); });
    // The sheet's post passes no completion, so its outcome goes only to the outbox.
    connect(sheet, &ShareSheet::picked, this, [this, text, image](ShareTarget target) {
        closeSheet(true);
        postSNS({target}, text, image, nullptr, {});
    });
    // A presenter that goes away takes its sheet along; its delegate is not told.
    connect(presenter, &QObject::destroyed, this, [this, sheet = QPointer<QWidget>(sheet)] {
        // The check keeps a destroyed old presenter from closing a newer sheet.
        if (sheet && m_sheet == sheet)
            closeSheet(false);
    });
}

void ShareKit::presentShareSheet(platform::ViewController *presenter, const QString &appKey, const QString &text,
                                 const QImage &image, const QList<ShareTarget> &targets, ShareDelegate *delegate)
{
    // A null ViewController reaches the widget overload as a null presenter.
    presentShareSheet(presenter ? static_cast<QWidget *>(presenter->view()) : nullptr, appKey, text, image, targets,
                      delegate);
}

void ShareKit::dismissShareSheet()
{
    closeSheet(true);
}

void ShareKit::closeSheet(bool notify)
{
    if (!m_sheet)
        return;
    QWidget *sheet = m_sheet;
    // The state is cleared before the delegate is called, so a delegate that opens or dismisses a
    // sheet sees no stale sheet. deleteLater is used because this can run inside the sheet's own
    // signal.
    m_sheet = nullptr;
    sheet->hide();
    sheet->deleteLater();
    ShareDelegate *delegate = m_sheetDelegate.get();
    const bool presenterAlive = !m_sheetPresenter.isNull();
    m_sheetDelegate.clear();
    m_sheetPresenter = nullptr;
    if (notify && delegate && presenterAlive)
        delegate->didCloseShareScreen(ShareSheetScreen);
}

} // namespace components
