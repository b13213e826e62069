/*
 * Gives every tab's navigation stack the application's bar look and fits each screen pushed above
 * the root with a back item that pops the stack. The look is set once, before the first stack's
 * base class is built.
 */
#include "app/KVRNavigationController.h"

#include "shell/BarButtonItems.h"
#include "shell/ImageDrawing.h"

#include "platform/ui/Gesture.h"
#include "platform/ui/Label.h"

const QColor KVRNavigationController::kBarTextGrey(207, 207, 207);
const QColor KVRNavigationController::kBarBackground(34, 34, 34);

void KVRNavigationController::initialize()
{
    // A function-local static runs its initializer once per process, so building more stacks never
    // applies the appearance again.
    static const bool done = [] {
        platform::NavigationBar::Appearance &look = platform::NavigationBar::appearance();
        look.titleFont = platform::systemFont(19);
        look.titleColor = kBarTextGrey;
        look.backgroundImage = ImageDrawing::imageWithColor(kBarBackground, QSizeF(1, 1));
        return true;
    }();
    (void)done;
}

// The comma expression runs initialize() before the base class is built with root, so the root's
// bar already has the look.
KVRNavigationController::KVRNavigationController(platform::ViewController *root, QObject *parent)
    : platform::NavigationController((initialize(), root), parent)
{}

void KVRNavigationController::pushViewController(platform::ViewController *controller, bool)
{
    if (!controller)
        return;
    // The root screen is pushed while the stack is still empty, so it keeps the tab bar and gets
    // no back item.
    if (!viewControllers().isEmpty()) {
        controller->setHidesBottomBarWhenPushed(true);
        platform::BarButtonItem *back = BarButtonItems::itemOfBackWithTarget(this, [this] { pop(); });
        back->setTintColor(kBarTextGrey);
        controller->navigationItem()->setLeftBarButtonItem(back);
        navigationBar()->setTintColor(kBarTextGrey);
    }
    // The animated argument is ignored, so every push is animated.
    platform::NavigationController::pushViewController(controller, true);
    if (auto *swipe = interactivePopGestureRecognizer())
        swipe->setDelegate(nullptr);
}

void KVRNavigationController::pop()
{
    popViewController(true);
}
