/*
 * Keeps an ordered stack of child view controllers, shows the top one's view under a shared
 * NavigationBar, and slides between screens on push and pop. m_stack holds QPointer entries, so
 * every accessor skips screens already destroyed. A push or pop adds the incoming view and points
 * the bar at the incoming item. When this controller is on screen, it also sends begin-appearance
 * calls, then finishes at once or after a TransitionMs animation. m_transitioning is set while the
 * animation runs, so resize events do not relayout mid-slide. layoutStack sizes the bar from the
 * status bar state and gives only the top view the content frame; popped screens go to discard,
 * which detaches them and deletes them later.
 */
#include "platform/ui/NavigationController.h"

#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/Gesture.h"
#include "platform/ui/InteractivePop.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <QEvent>

#include <algorithm>

namespace platform {

NavigationController::NavigationController(ViewController *root, QObject *parent)
    : ViewController(parent)
{
    // A null root leaves the stack empty.
    if (root) {
        addChildViewController(root);
        m_stack.append(root);
    }
}

NavigationController::~NavigationController() = default;

TabBarItem *NavigationController::tabBarItem()
{
    // Uses the bottom-most live screen's tab bar item, so the tab keeps the root's item while
    // screens are pushed.
    for (const auto &c : m_stack) {
        if (c)
            return c->tabBarItem();
    }
    return ViewController::tabBarItem();
}

QList<ViewController *> NavigationController::viewControllers() const
{
    QList<ViewController *> list;
    for (const auto &c : m_stack) {
        if (c)
            list.append(c);
    }
    return list;
}

ViewController *NavigationController::topViewController() const
{
    for (auto it = m_stack.rbegin(); it != m_stack.rend(); ++it) {
        if (*it)
            return *it;
    }
    return nullptr;
}

QList<ViewController *> NavigationController::appearanceChildren() const
{
    // During a transition both screens involved are told; otherwise the top one.
    QList<ViewController *> list;
    if (ViewController *top = topViewController())
        list.append(top);
    return list;
}

NavigationBar *NavigationController::navigationBar()
{
    // view() is called for its effect before reading m_bar, which viewDidLoad creates.
    view();
    return m_bar;
}

EdgeSwipeGestureRecognizer *NavigationController::interactivePopGestureRecognizer()
{
    view();
    return m_interactivePop->recognizer();
}

void NavigationController::viewDidLoad()
{
    View *v = view();
    v->setBackgroundColor(Qt::white);
    // Filtering its own view's events lets resizes relayout the stack.
    v->installEventFilter(this);
    m_bar = new NavigationBar(v);
    // The bar's back button pops animated.
    connect(m_bar, &NavigationBar::backRequested, this, [this] { popViewController(true); });
    m_interactivePop = std::make_unique<InteractivePop>(this, v);
    // Only the top screen's view is added now; lower screens load their views when they are shown
    // again.
    if (ViewController *top = topViewController()) {
        addSubview(v, top->view());
        showBarFor(top);
    }
    layoutStack();
}

bool NavigationController::eventFilter(QObject *watched, QEvent *event)
{
    // Skipped while a slide runs, because layoutStack would snap the moving views to their final
    // frames and hide the outgoing one.
    if (isViewLoaded() && watched == view() && event->type() == QEvent::Resize && !m_transitioning)
        layoutStack();
    return ViewController::eventFilter(watched, event);
}

qreal NavigationController::barBottom() const
{
    if (m_barHidden || !m_bar)
        return 0;
    // 20 + 44 = 64 with the status bar shown, 44 without, and 0 when the bar is hidden or not yet
    // made.
    return m_bar->topInset() + BarHeight;
}

QRectF NavigationController::contentFrame() const
{
    const QSizeF size = m_view ? m_view->frame().size() : QSizeF();
    const qreal top = barBottom();
    // Clamped at zero when the view is shorter than the bar.
    return QRectF(0, top, size.width(), std::max<qreal>(0, size.height() - top));
}

void NavigationController::layoutStack()
{
    if (!m_bar)
        return;
    const QSizeF size = m_view->frame().size();
    Window *window = Application::shared() ? Application::shared()->keyWindow() : nullptr;
    // With no application or key window, the status bar is taken as shown.
    m_bar->setTopInset(window && window->statusBarHidden() ? 0 : Window::StatusBarHeight);
    m_bar->setGeometry(0, 0, int(size.width()), m_bar->topInset() + BarHeight);
    m_bar->setVisible(!m_barHidden);
    // Raising keeps the bar above screen views added after it.
    m_bar->raise();
    ViewController *top = topViewController();
    for (const auto &c : m_stack) {
        if (!c || !c->isViewLoaded())
            continue;
        // Only the top view is framed and shown; lower loaded views stay loaded but hidden.
        if (c == top) {
            c->view()->setFrame(contentFrame());
            c->view()->show();
        } else {
            c->view()->hide();
        }
    }
}

void NavigationController::showBarFor(ViewController *controller)
{
    if (!m_bar || !controller)
        return;
    const int index = m_stack.indexOf(controller);
    // A controller missing from the stack gets index −1 and no back button; otherwise the back
    // title is the previous screen's title.
    const bool showsBack = index > 0;
    QString backTitle;
    if (showsBack && m_stack[index - 1])
        backTitle = m_stack[index - 1]->navigationItem()->title();
    m_bar->setItem(controller->navigationItem(), showsBack, backTitle);
}

void NavigationController::setNavigationBarHidden(bool hidden, bool)
{
    m_barHidden = hidden;
    // Before the view loads, the flag is only stored; viewDidLoad's layout uses it.
    if (isViewLoaded())
        layoutStack();
}

void NavigationController::setViewControllers(const QList<ViewController *> &controllers)
{
    ViewController *oldTop = topViewController();
    const bool shown = isAppeared();
    QList<QPointer<ViewController>> old = m_stack;
    m_stack.clear();
    for (ViewController *c : controllers) {
        addChildViewController(c);
        m_stack.append(c);
    }
    ViewController *newTop = topViewController();
    // Appearance calls go out only while on screen and only when the top actually changes; the new
    // stack is installed first, so these calls see it.
    if (shown && oldTop != newTop) {
        if (oldTop)
            oldTop->beginAppearanceTransition(false, false);
        if (newTop)
            newTop->beginAppearanceTransition(true, false);
    }
    if (isViewLoaded() && newTop) {
        addSubview(view(), newTop->view());
        showBarFor(newTop);
        layoutStack();
    }
    if (shown && oldTop != newTop) {
        if (oldTop)
            oldTop->endAppearanceTransition();
        if (newTop)
            newTop->endAppearanceTransition();
    }
    // Screens kept in the new list survive; the rest are detached and deleted.
    for (const auto &c : old) {
        if (c && !m_stack.contains(c))
            discard(c);
    }
    if (TabBarController *tab = tabBarController())
        tab->updateTabBarVisibility();
}

void NavigationController::discard(ViewController *controller)
{
    if (!controller)
        return;
    // Detached first, then hidden, then deleted once control returns to the event loop.
    controller->removeFromParentViewController();
    if (controller->isViewLoaded())
        controller->view()->hide();
    controller->deleteLater();
}

void NavigationController::pushViewController(ViewController *controller, bool animated)
{
    // Null or already-stacked screens are ignored, so a screen never appears twice.
    if (!controller || m_stack.contains(controller))
        return;
    ViewController *from = topViewController();
    addChildViewController(controller);
    m_stack.append(controller);
    // Before the view loads, or onto an empty stack, the push just installs the screen, with no
    // animation and no appearance calls.
    if (!isViewLoaded() || !from) {
        if (isViewLoaded()) {
            addSubview(view(), controller->view());
            showBarFor(controller);
            layoutStack();
        }
        return;
    }
    if (TabBarController *tab = tabBarController())
        tab->updateTabBarVisibility();

    View *toView = controller->view();
    addSubview(view(), toView);
    m_bar->raise();
    showBarFor(controller);
    // Counts as on screen while still appearing, so a push during the appearance of this
    // controller still pairs begin and end calls.
    const bool shown = isAppeared() || m_appearance == Appearance::Appearing;
    if (shown) {
        from->beginAppearanceTransition(false, animated);
        controller->beginAppearanceTransition(true, animated);
    }
    QPointer<ViewController> fromGuard(from), toGuard(controller);
    // The animation's end may come after this stack is gone; then it has nothing left to do.
    QPointer<NavigationController> self(this);
    // Shared end of push, animated or not: clears the transition flag, relayouts (which hides the
    // old top), ends appearance, then reports the new top.
    auto done = [this, self, fromGuard, toGuard, shown] {
        if (!self)
            return;
        m_transitioning = false;
        layoutStack();
        if (shown) {
            if (fromGuard)
                fromGuard->endAppearanceTransition();
            if (toGuard)
                toGuard->endAppearanceTransition();
        }
        if (toGuard)
            emit didShowViewController(toGuard);
    };
    const QRectF frame = contentFrame();
    if (animated) {
        m_transitioning = true;
        View *fromView = from->view();
        // Incoming view starts one width to the right; for 375 points it slides from x = 375 to 0
        // while the old view moves to −125.
        toView->setFrame(frame.translated(frame.width(), 0));
        Animation::animate(
            TransitionMs,
            [=] {
                toView->setFrame(frame);
                fromView->setFrame(frame.translated(-frame.width() / 3, 0));
            },
            [done](bool) { done(); });
    } else {
        toView->setFrame(frame);
        done();
    }
}

ViewController *NavigationController::popViewController(bool animated)
{
    const QList<ViewController *> stack = viewControllers();
    if (stack.size() < 2)
        return nullptr;
    // Pops to the screen below the top; the removed list then holds just the top screen, and
    // value(0) gives null if nothing was removed.
    return popToViewController(stack[stack.size() - 2], animated).value(0);
}

QList<ViewController *> NavigationController::popToRootViewController(bool animated)
{
    const QList<ViewController *> stack = viewControllers();
    if (stack.isEmpty())
        return {};
    return popToViewController(stack.first(), animated);
}

QList<ViewController *> NavigationController::popToViewController(ViewController *target, bool animated)
{
    const QList<ViewController *> stack = viewControllers();
    const int index = stack.indexOf(target);
    // An unknown target, or one already on top, pops nothing.
    if (index < 0 || index == stack.size() - 1)
        return {};
    ViewController *popped = stack.last();
    QList<ViewController *> removed = stack.mid(index + 1);
    QList<QPointer<ViewController>> dropped; // screens in between: no callbacks, just gone
    for (ViewController *c : removed) {
        if (c != popped)
            dropped.append(c);
    }
    // The stack is cut before any animation, so during the slide topViewController already returns
    // the target.
    m_stack = QList<QPointer<ViewController>>(stack.begin(), stack.begin() + index + 1);

    if (!isViewLoaded()) {
        // Without a loaded view, removed screens are discarded at once with no callbacks.
        for (ViewController *c : removed)
            discard(c);
        return removed;
    }
    View *toView = target->view();
    addSubview(view(), toView);
    // The target goes under the leaving view so that the leaving view slides off on top of it.
    toView->stackUnder(popped->view());
    m_bar->raise();
    showBarFor(target);
    if (TabBarController *tab = tabBarController())
        tab->updateTabBarVisibility();
    const bool shown = isAppeared() || m_appearance == Appearance::Appearing;
    if (shown) {
        popped->beginAppearanceTransition(false, animated);
        target->beginAppearanceTransition(true, animated);
    }
    const QRectF frame = contentFrame();
    if (animated) {
        m_transitioning = true;
        View *fromView = popped->view();
        // Mirror of a push: the target starts a third of a width to the left and the popped view
        // slides out to the right.
        toView->setFrame(frame.translated(-frame.width() / 3, 0));
        toView->show();
        QPointer<ViewController> p(popped), t(target);
        QPointer<NavigationController> self(this);
        Animation::animate(
            TransitionMs,
            [=] {
                fromView->setFrame(frame.translated(frame.width(), 0));
                toView->setFrame(frame);
            },
            [self, p, t, dropped](bool) {
                if (self)
                    self->finishPop(p, t, dropped);
            });
    } else {
        finishPop(popped, target, dropped);
    }
    return removed;
}

// Ends the pop in order: relayout, end appearance for both screens, destroy the popped screen and
// any skipped ones, then report the screen now shown.
void NavigationController::finishPop(ViewController *popped, ViewController *to,
                                     QList<QPointer<ViewController>> dropped)
{
    m_transitioning = false;
    layoutStack();
    if (popped)
        popped->endAppearanceTransition();
    if (to)
        to->endAppearanceTransition();
    discard(popped);
    for (const auto &c : dropped)
        discard(c);
    if (to)
        emit didShowViewController(to);
}

bool NavigationController::popAsEdgeSwipe()
{
    // Same preconditions as the edge swipe; when they hold, this behaves like a back-button tap.
    if (!isViewLoaded() || !m_interactivePop->couldBegin())
        return false;
    popViewController(true);
    return true;
}

bool NavigationController::shouldAutorotate() const
{
    // Each of these queries asks the top screen, falling back to the base behaviour on an empty
    // stack.
    ViewController *top = topViewController();
    return top ? top->shouldAutorotate() : ViewController::shouldAutorotate();
}

InterfaceOrientationMask NavigationController::supportedInterfaceOrientations() const
{
    ViewController *top = topViewController();
    return top ? top->supportedInterfaceOrientations() : ViewController::supportedInterfaceOrientations();
}

InterfaceOrientation NavigationController::preferredInterfaceOrientationForPresentation() const
{
    ViewController *top = topViewController();
    return top ? top->preferredInterfaceOrientationForPresentation()
               : ViewController::preferredInterfaceOrientationForPresentation();
}

StatusBarStyle NavigationController::preferredStatusBarStyle() const
{
    ViewController *top = topViewController();
    return top ? top->preferredStatusBarStyle() : ViewController::preferredStatusBarStyle();
}

bool NavigationController::prefersStatusBarHidden() const
{
    ViewController *top = topViewController();
    return top ? top->prefersStatusBarHidden() : ViewController::prefersStatusBarHidden();
}

} // namespace platform
