#pragma once

#include "platform/ui/NavigationBar.h"
#include "platform/ui/ViewController.h"

#include <QList>
#include <QPointer>

#include <memory>

namespace platform {

class EdgeSwipeGestureRecognizer;
class InteractivePop;

// A stack of screens under a navigation bar (44 points, plus the status bar's 20 when it
// shows). The controller owns the screens on its stack; a popped screen is destroyed once the
// pop has finished. Screens' views fill the space under the bar.
class NavigationController : public ViewController
{
    Q_OBJECT
public:
    explicit NavigationController(ViewController *root = nullptr, QObject *parent = nullptr);
    ~NavigationController() override;

    static constexpr int BarHeight = 44;
    static constexpr int TransitionMs = 350;

    TabBarItem *tabBarItem() override;

    QList<ViewController *> viewControllers() const;
    void setViewControllers(const QList<ViewController *> &controllers);
    ViewController *topViewController() const;

    virtual void pushViewController(ViewController *controller, bool animated);
    // Returns the popped screen (destroyed once the pop is over), or nothing at the root.
    virtual ViewController *popViewController(bool animated);
    // Goes back one screen, animated, when the edge swipe could begin now (it is on, its
    // delegate lets it, a screen lies below the top one and no transition runs): the desktop's
    // back keys. Returns whether it went back.
    bool popAsEdgeSwipe();
    QList<ViewController *> popToViewController(ViewController *controller, bool animated);
    QList<ViewController *> popToRootViewController(bool animated);
    bool isTransitioning() const { return m_transitioning; }

    NavigationBar *navigationBar();
    bool isNavigationBarHidden() const { return m_barHidden; }
    void setNavigationBarHidden(bool hidden, bool animated = false);

    // The left-edge swipe that pops the top screen. Its default delegate lets it begin only
    // when the top screen shows the standard back button; with no delegate it always may.
    EdgeSwipeGestureRecognizer *interactivePopGestureRecognizer();

    // Rotation and the status bar follow the top screen.
    bool shouldAutorotate() const override;
    InterfaceOrientationMask supportedInterfaceOrientations() const override;
    InterfaceOrientation preferredInterfaceOrientationForPresentation() const override;
    StatusBarStyle preferredStatusBarStyle() const override;
    bool prefersStatusBarHidden() const override;

signals:
    void didShowViewController(platform::ViewController *controller);

protected:
    void viewDidLoad() override;
    QList<ViewController *> appearanceChildren() const override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class InteractivePop;
    void layoutStack();
    QRectF contentFrame() const;
    qreal barBottom() const;
    void showBarFor(ViewController *controller);
    void finishPop(ViewController *popped, ViewController *to, QList<QPointer<ViewController>> dropped);
    void discard(ViewController *controller);

    QList<QPointer<ViewController>> m_stack;
    NavigationBar *m_bar = nullptr;
    bool m_barHidden = false;
    bool m_transitioning = false;
    std::unique_ptr<InteractivePop> m_interactivePop;
};

} // namespace platform
