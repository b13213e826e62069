#include "shell/KVRBaseViewController.h"

#include "components/analytics/Analytics.h"
#include "platform/foundation/Container.h"
#include "platform/foundation/PropertyList.h"
#include "service/AppSettings.h"

#include "platform/overlays/ProgressDisplay.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/View.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

KVRBaseViewController::KVRBaseViewController(QObject *parent)
    : platform::ViewController(parent)
{}

KVRBaseViewController::~KVRBaseViewController() = default;

void KVRBaseViewController::viewDidLoad()
{
    platform::ViewController::viewDidLoad();
    view()->setBackgroundColor(Qt::white);
}

void KVRBaseViewController::viewDidAppear(bool animated)
{
    platform::ViewController::viewDidAppear(animated);
    if (auto *app = platform::Application::shared()) {
        if (auto *window = app->keyWindow())
            window->setStatusBarStyle(platform::StatusBarStyle::LightContent);
    }
}

void KVRBaseViewController::showLoading()
{
    platform::ProgressDisplay::showSpinner(view(), true);
}

void KVRBaseViewController::hiddenLoading()
{
    platform::ProgressDisplay::hideSpinner(view(), true);
}

void KVRBaseViewController::showSuccess(const QString &text)
{
    platform::ProgressDisplay::showSuccess(text);
}

void KVRBaseViewController::showError(const QString &text)
{
    platform::ProgressDisplay::showError(text);
}

bool KVRBaseViewController::stringIsNullOrEmpty(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return true;
    if (value.typeId() == QMetaType::QString)
        return value.toString().isEmpty();
    if (value.typeId() == QMetaType::QJsonValue)
        return stringIsNullOrEmpty(value.toJsonValue());
    return false;
}

bool KVRBaseViewController::stringIsNullOrEmpty(const QJsonValue &value)
{
    if (value.isNull() || value.isUndefined())
        return true;
    return value.isString() && value.toString().isEmpty();
}

bool KVRBaseViewController::stringIsNullOrEmpty(const OptionalText &value)
{
    return !value || value->isEmpty();
}

bool KVRBaseViewController::stringIsNullOrEmpty(const QString &value)
{
    return value.isEmpty();
}

bool KVRBaseViewController::shouldAutorotateToInterfaceOrientation(platform::InterfaceOrientation orientation) const
{
    return orientation == platform::InterfaceOrientation::Portrait;
}

bool KVRBaseViewController::shouldAutorotate() const
{
    return false;
}

platform::InterfaceOrientationMask KVRBaseViewController::supportedInterfaceOrientations() const
{
    return platform::OrientationMaskPortrait;
}

QList<components::ShareTarget> KVRBaseViewController::shareSheetTargets()
{
    if (AppSettings::isDownloadSwitchOn())
        return {components::ShareTarget::SinaWeibo, components::ShareTarget::QZone,
                components::ShareTarget::WeChatTimeline};
    return {components::ShareTarget::SinaWeibo, components::ShareTarget::WeChatTimeline};
}

void KVRBaseViewController::shareWithQQorWechatWithHorizontal(bool, const QString &text, const QImage &image)
{
    components::ShareKit::shared().presentShareSheet(this, components::applicationKey(), text, image,
                                                     shareSheetTargets(), nullptr);
}

bool KVRBaseViewController::isWiFi()
{
    return AppSettings::flagInitialisedTo(SettingsKey::isWiFi, QStringLiteral("1")) == QLatin1String("1");
}

void KVRBaseViewController::setIsWiFi(bool on)
{
    AppSettings::setText(SettingsKey::isWiFi, on ? QStringLiteral("1") : QStringLiteral("0"));
}

QVariantList KVRBaseViewController::writeAndReadHistoryShareToFile(const QVariant &item)
{
    const QString path = platform::Container::pathInCaches(QStringLiteral("Share.plist"));
    const bool given = item.isValid() && !item.isNull();
    if (QFileInfo::exists(path)) {
        const std::optional<QVariantList> stored = platform::PropertyList::readList(path);
        if (!stored)
            return {}; // unreadable: answer nothing and leave the file alone
        QVariantList list = *stored;
        if (given && !list.contains(item)) {
            list.append(item);
            platform::PropertyList::write(path, list);
        }
        return list;
    }
    QVariantList list;
    if (given)
        list.append(item);
    platform::PropertyList::write(path, list);
    return list;
}

std::optional<QVariantMap> KVRBaseViewController::dictionaryWithJsonString(const OptionalText &text)
{
    if (!text)
        return std::nullopt;
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(text->toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object().toVariantMap();
}

void KVRBaseViewController::forceOrientation(platform::InterfaceOrientation orientation)
{
    platform::Device::current()->setOrientation(orientation);
    auto *app = platform::Application::shared();
    platform::Window *window = app ? app->keyWindow() : nullptr;
    if (!window)
        return;
    window->attemptRotationToDeviceOrientation();
    window->forceRotateTo(orientation);
}

void KVRBaseViewController::turnToPortrait()
{
    forceOrientation(platform::InterfaceOrientation::Portrait);
}

void KVRBaseViewController::turnToLandscape()
{
    forceOrientation(platform::InterfaceOrientation::LandscapeRight);
}
