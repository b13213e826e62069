#include "shell/BarButtonItems.h"

#include "resources/Images.h"

#include "platform/ui/Button.h"

namespace {

const QColor kBarTextGrey(207, 207, 207);

} // namespace

platform::BarButtonItem *BarButtonItems::itemOfBackWithTarget(QObject *target, std::function<void()> action)
{
    auto *button = new platform::Button(platform::ButtonType::Custom);
    button->setFrame(QRectF(0, 0, 50, 44));
    button->setImage(resources::image(QString::fromUtf8(kBackImage)));
    button->setTitle(QString::fromUtf8(kBackTitle));
    button->setTitleColor(kBarTextGrey);
    button->setFont(platform::systemFont(18));
    button->setImageEdgeInsets({0, -10, 0, 8});
    button->setTitleEdgeInsets({0, -10, -2, 0});
    button->addTarget(
        [action](platform::Control *) {
            if (action)
                action();
        },
        platform::TouchUpInside, target);
    return new platform::BarButtonItem(button);
}

platform::BarButtonItem *BarButtonItems::itemWithTitle(const QString &title, QObject *target,
                                                       std::function<void()> action)
{
    auto *button = new platform::Button(platform::ButtonType::Custom);
    button->setTitle(title);
    button->setTitleColor(Qt::white);
    button->setFont(platform::systemFont(16));
    button->sizeToFit();
    button->addTarget(
        [action](platform::Control *) {
            if (action)
                action();
        },
        platform::TouchUpInside, target);
    return new platform::BarButtonItem(button);
}

platform::BarButtonItem *BarButtonItems::itemWithIcon(const QPixmap &icon, const QPixmap &selectedIcon, QObject *target,
                                                      std::function<void()> action)
{
    auto *button = new platform::Button(platform::ButtonType::Custom);
    button->setBackgroundImage(icon);
    button->setBackgroundImage(selectedIcon, platform::StateSelected);
    button->setFrame(QRectF(QPointF(0, 0), QSizeF(icon.deviceIndependentSize())));
    button->addTarget(
        [action](platform::Control *) {
            if (action)
                action();
        },
        platform::TouchUpInside, target);
    return new platform::BarButtonItem(button);
}
