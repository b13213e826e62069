#pragma once

#include "platform/ui/NavigationController.h"

// A tab's navigation stack. Every screen pushed above the root hides the tab bar and gets the
// common back item; pushes are always animated and the edge swipe goes back.
class KVRNavigationController : public platform::NavigationController
{
    Q_OBJECT
public:
    explicit KVRNavigationController(platform::ViewController *root = nullptr, QObject *parent = nullptr);

    void pushViewController(platform::ViewController *controller, bool animated) override;
    // Pops the top screen, animated.
    void pop();

    static const QColor kBarTextGrey;
    static const QColor kBarBackground;

    // The look of every navigation bar of the application, set once when the class is first
    // used; every stack made afterwards (a modal one too) has it without asking.
    static void initialize();
};
