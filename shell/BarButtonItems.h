#pragma once

#include "platform/ui/ViewController.h"

#include <QObject>
#include <QPixmap>
#include <QString>

#include <functional>

// The bar items the screens share.
class BarButtonItems
{
public:
    // The common back item: the back arrow and "返回" in bar-text grey; the action runs on a
    // tap while the target lives.
    static platform::BarButtonItem *itemOfBackWithTarget(QObject *target, std::function<void()> action);
    static platform::BarButtonItem *itemWithTitle(const QString &title, QObject *target, std::function<void()> action);
    static platform::BarButtonItem *itemWithIcon(const QPixmap &icon, const QPixmap &selectedIcon, QObject *target,
                                                 std::function<void()> action);

    static constexpr const char *kBackTitle = "返回";
    static constexpr const char *kBackImage = "搜索-结果-返回按钮";
};
