#pragma once

#include "components/share/ShareKit.h"
#include "service/ReplyValue.h"

#include "platform/ui/ViewController.h"

#include <QImage>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

// The screen every screen of the application derives from: white background, light status
// bar, portrait only, the loading spinner and message pop-ups, the share sheet and forced
// rotation, plus a few small helpers the screens share.
class KVRBaseViewController : public platform::ViewController
{
    Q_OBJECT
public:
    explicit KVRBaseViewController(QObject *parent = nullptr);
    ~KVRBaseViewController() override;

    void showLoading();
    void hiddenLoading();
    void showSuccess(const QString &text);
    void showError(const QString &text);

    // True for nothing, for the null value and for a text of length 0.
    static bool stringIsNullOrEmpty(const QVariant &value);
    static bool stringIsNullOrEmpty(const QJsonValue &value);
    static bool stringIsNullOrEmpty(const OptionalText &value);
    static bool stringIsNullOrEmpty(const QString &value);

    virtual bool shouldAutorotateToInterfaceOrientation(platform::InterfaceOrientation orientation) const;
    bool shouldAutorotate() const override;
    platform::InterfaceOrientationMask supportedInterfaceOrientations() const override;

    // Presents the share kit's sheet with the targets of the feature switch.
    void shareWithQQorWechatWithHorizontal(bool horizontal, const QString &text, const QImage &image);
    // Sina Weibo and WeChat Moments; Qzone between them when the feature switch is on.
    static QList<components::ShareTarget> shareSheetTargets();

    // The stored "isWiFi" flag; a missing flag is stored as "1" first and counts as on.
    bool isWiFi();
    void setIsWiFi(bool on);

    // The shared-items list of "Share.plist": adds the item when it is new and answers the list.
    QVariantList writeAndReadHistoryShareToFile(const QVariant &item);

    // The JSON object in the text, or nothing for nothing and for text that is not a JSON object.
    static std::optional<QVariantMap> dictionaryWithJsonString(const OptionalText &text);

    // Turns the interface to portrait, or to landscape with the home button on the right,
    // as far as the screen on top allows.
    void turnToPortrait();
    void turnToLandscape();

protected:
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

private:
    static void forceOrientation(platform::InterfaceOrientation orientation);
};
