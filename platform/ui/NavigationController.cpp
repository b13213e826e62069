#include "platform/ui/NavigationController.h"

#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Gesture.h"
#include "platform/ui/Label.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/View.h"

#include <QEvent>
#include <QPainter>

#include <algorithm>

namespace platform {

// The edge swipe may begin only over a screen below the root that shows the standard back
// button (a custom left item switches it off, as on the phone).
class NavigationController::PopDelegate : public GestureRecognizerDelegate
{
public:
    explicit PopDelegate(NavigationController *nav)
        : m_nav(nav)
    {}
    bool gestureRecognizerShouldBegin(GestureRecognizer *) override
    {
        ViewController *top = m_nav->topViewController();
        return top && top->navigationItem()->leftBarButtonItems().isEmpty()
            && !top->navigationItem()->hidesBackButton();
    }

private:
    NavigationController *m_nav;
};

NavigationController::NavigationController(ViewController *root, QObject *parent)
    : ViewController(parent)
{
    m_popDelegate = new PopDelegate(this);
    if (root) {
        addChildViewController(root);
        m_stack.append(root);
    }
}

NavigationController::~NavigationController()
{
    delete m_popDelegate;
}

TabBarItem *NavigationController::tabBarItem()
{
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
    view();
    return m_bar;
}

EdgeSwipeGestureRecognizer *NavigationController::interactivePopGestureRecognizer()
{
    view();
    return m_edgeSwipe;
}

void NavigationController::viewDidLoad()
{
    View *v = view();
    v->setBackgroundColor(Qt::white);
    v->installEventFilter(this);
    m_bar = new NavigationBar(v);
    connect(m_bar, &NavigationBar::backRequested, this, [this] { popViewController(true); });
    m_edgeSwipe = new EdgeSwipeGestureRecognizer(v, [this](GestureRecognizer *) { handleEdgeSwipe(); });
    m_edgeSwipe->setDelegate(m_popDelegate);
    if (ViewController *top = topViewController()) {
        addSubview(v, top->view());
        showBarFor(top);
    }
    layoutStack();
}

bool NavigationController::eventFilter(QObject *watched, QEvent *event)
{
    if (isViewLoaded() && watched == view() && event->type() == QEvent::Resize && !m_transitioning)
        layoutStack();
    return ViewController::eventFilter(watched, event);
}

qreal NavigationController::barBottom() const
{
    if (m_barHidden || !m_bar)
        return 0;
    return m_bar->topInset() + BarHeight;
}

QRectF NavigationController::contentFrame() const
{
    const QSizeF size = m_view ? m_view->frame().size() : QSizeF();
    const qreal top = barBottom();
    return QRectF(0, top, size.width(), std::max<qreal>(0, size.height() - top));
}

void NavigationController::layoutStack()
{
    if (!m_bar)
        return;
    const QSizeF size = m_view->frame().size();
    Window *window = Application::shared() ? Application::shared()->keyWindow() : nullptr;
    m_bar->setTopInset(window && window->statusBarHidden() ? 0 : Window::StatusBarHeight);
    m_bar->setGeometry(0, 0, int(size.width()), m_bar->topInset() + BarHeight);
    m_bar->setVisible(!m_barHidden);
    m_bar->raise();
    ViewController *top = topViewController();
    for (const auto &c : m_stack) {
        if (!c || !c->isViewLoaded())
            continue;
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
    const bool showsBack = index > 0;
    QString backTitle;
    if (showsBack && m_stack[index - 1])
        backTitle = m_stack[index - 1]->navigationItem()->title();
    m_bar->setItem(controller->navigationItem(), showsBack, backTitle);
}

void NavigationController::setNavigationBarHidden(bool hidden, bool)
{
    m_barHidden = hidden;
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
    controller->removeFromParentViewController();
    if (controller->isViewLoaded())
        controller->view()->hide();
    controller->deleteLater();
}

void NavigationController::pushViewController(ViewController *controller, bool animated)
{
    if (!controller || m_stack.contains(controller))
        return;
    ViewController *from = topViewController();
    addChildViewController(controller);
    m_stack.append(controller);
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
    const bool shown = isAppeared() || m_appearance == Appearance::Appearing;
    if (shown) {
        from->beginAppearanceTransition(false, animated);
        controller->beginAppearanceTransition(true, animated);
    }
    QPointer<ViewController> fromGuard(from), toGuard(controller);
    // The animation's end may come after this stack is gone; then it has nothing left to do.
    QPointer<NavigationController> self(this);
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
    if (index < 0 || index == stack.size() - 1)
        return {};
    ViewController *popped = stack.last();
    QList<ViewController *> removed = stack.mid(index + 1);
    QList<QPointer<ViewController>> dropped; // screens in between: no callbacks, just gone
    for (ViewController *c : removed) {
        if (c != popped)
            dropped.append(c);
    }
    m_stack = QList<QPointer<ViewController>>(stack.begin(), stack.begin() + index + 1);

    if (!isViewLoaded()) {
        for (ViewController *c : removed)
            discard(c);
        return removed;
    }
    View *toView = target->view();
    addSubview(view(), toView);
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
    if (!isViewLoaded() || m_transitioning || !m_edgeSwipe || !m_edgeSwipe->isEnabled() || viewControllers().size() < 2)
        return false;
    if (GestureRecognizerDelegate *delegate = m_edgeSwipe->delegate();
        delegate && !delegate->gestureRecognizerShouldBegin(m_edgeSwipe))
        return false;
    popViewController(true);
    return true;
}

void NavigationController::handleEdgeSwipe()
{
    const GestureState state = m_edgeSwipe->state();
    const QRectF frame = contentFrame();
    if (state == GestureState::Began) {
        const QList<ViewController *> stack = viewControllers();
        if (stack.size() < 2 || m_transitioning) {
            m_swipeFrom = m_swipeTo = nullptr;
            return;
        }
        m_transitioning = true;
        m_swipeFrom = stack.last();
        m_swipeTo = stack[stack.size() - 2];
        View *toView = m_swipeTo->view();
        addSubview(view(), toView);
        toView->stackUnder(m_swipeFrom->view());
        toView->setFrame(frame.translated(-frame.width() / 3, 0));
        toView->show();
        m_bar->raise();
        m_swipeFrom->beginAppearanceTransition(false, true);
        m_swipeTo->beginAppearanceTransition(true, true);
        return;
    }
    if (!m_swipeFrom || !m_swipeTo)
        return;
    const qreal dx = std::clamp<qreal>(m_edgeSwipe->translationInView(view()).x(), 0, frame.width());
    if (state == GestureState::Changed) {
        m_swipeFrom->view()->setFrame(frame.translated(dx, 0));
        m_swipeTo->view()->setFrame(frame.translated(-frame.width() / 3 + dx / 3, 0));
        return;
    }
    QPointer<ViewController> from = m_swipeFrom, to = m_swipeTo;
    m_swipeFrom = m_swipeTo = nullptr;
    const bool complete
        = state == GestureState::Ended && (dx > frame.width() / 2 || m_edgeSwipe->velocityInView(view()).x() > 500);
    View *fromView = from->view();
    View *toView = to->view();
    QPointer<NavigationController> self(this);
    if (complete) {
        m_stack.removeAll(from);
        showBarFor(to);
        if (TabBarController *tab = tabBarController())
            tab->updateTabBarVisibility();
        Animation::animate(
            TransitionMs / 2,
            [=] {
                fromView->setFrame(frame.translated(frame.width(), 0));
                toView->setFrame(frame);
            },
            [self, from, to](bool) {
                if (self)
                    self->finishPop(from, to, {});
            });
    } else {
        // The swipe went back: the screens reverse their transitions.
        to->beginAppearanceTransition(false, true);
        from->beginAppearanceTransition(true, true);
        Animation::animate(
            TransitionMs / 2,
            [=] {
                fromView->setFrame(frame);
                toView->setFrame(frame.translated(-frame.width() / 3, 0));
            },
            [this, self, from, to](bool) {
                if (!self)
                    return;
                m_transitioning = false;
                layoutStack();
                if (to)
                    to->endAppearanceTransition();
                if (from)
                    from->endAppearanceTransition();
            });
    }
}

bool NavigationController::shouldAutorotate() const
{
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

// ---- NavigationBar ----

NavigationBar::Appearance &NavigationBar::appearance()
{
    static Appearance look = [] {
        Appearance a;
        a.titleFont = systemFont(17, true);
        return a;
    }();
    return look;
}

NavigationBar::NavigationBar(QWidget *parent)
    : QWidget(parent)
    , m_look(appearance())
{
    setAttribute(Qt::WA_NoSystemBackground);
}

void NavigationBar::setBarTintColor(const QColor &color)
{
    m_look.barTintColor = color;
    update();
}

void NavigationBar::setBackgroundImage(const QPixmap &image)
{
    m_look.backgroundImage = image;
    update();
}

void NavigationBar::setShadowImage(const QPixmap &image)
{
    m_look.shadowImage = image;
    update();
}

void NavigationBar::setTintColor(const QColor &color)
{
    m_look.tintColor = color;
    rebuild();
}

void NavigationBar::setTitleTextAttributes(const QFont &font, const QColor &color)
{
    m_look.titleFont = font;
    m_look.titleColor = color;
    rebuild();
}

void NavigationBar::setTopInset(int inset)
{
    if (inset == m_topInset)
        return;
    m_topInset = inset;
    layoutItems();
}

void NavigationBar::setItem(NavigationItem *item, bool showsBack, const QString &backTitle)
{
    if (m_itemConnection)
        disconnect(m_itemConnection);
    m_item = item;
    m_showsBack = showsBack;
    m_backTitle = backTitle;
    if (item)
        m_itemConnection = connect(item, &NavigationItem::changed, this, &NavigationBar::rebuild);
    rebuild();
}

QList<QWidget *> NavigationBar::leftWidgets() const
{
    QList<QWidget *> list;
    for (const Slot &s : m_left) {
        if (s.widget)
            list.append(s.widget);
    }
    return list;
}

QList<QWidget *> NavigationBar::rightWidgets() const
{
    QList<QWidget *> list;
    for (const Slot &s : m_right) {
        if (s.widget)
            list.append(s.widget);
    }
    return list;
}

QWidget *NavigationBar::widgetFor(BarButtonItem *item)
{
    if (QWidget *custom = item->customView())
        return custom;
    auto *button = new Button(ButtonType::System, this);
    button->setFont(systemFont(16));
    if (!item->image().isNull())
        button->setImage(item->image().pixmap(QSize(28, 28)));
    button->setTitle(item->title());
    button->setTitleColor(item->tintColor().isValid() ? item->tintColor() : m_look.tintColor);
    button->setEnabled(item->isEnabled());
    QPointer<BarButtonItem> guard(item);
    button->addTarget(
        [guard](Control *) {
            if (guard)
                guard->trigger();
        },
        TouchUpInside);
    button->sizeToFit();
    m_made.append(button);
    return button;
}

void NavigationBar::rebuild()
{
    // Hide what the previous item showed; custom views stay with their items.
    for (const Slot &s : m_left + m_right) {
        if (s.widget)
            s.widget->hide();
    }
    if (m_titleWidget)
        m_titleWidget->hide();
    // Later: the button being tapped may be the reason for this rebuild.
    for (QWidget *w : m_made) {
        w->hide();
        w->deleteLater();
    }
    m_made.clear();
    for (const auto &c : m_itemConnections)
        disconnect(c);
    m_itemConnections.clear();
    m_left.clear();
    m_right.clear();
    m_titleWidget = nullptr;
    if (!m_item) {
        update();
        return;
    }
    auto place = [this](BarButtonItem *item, QList<Slot> &list) {
        if (!item)
            return;
        m_itemConnections.append(connect(item, &BarButtonItem::changed, this, &NavigationBar::rebuild));
        if (item->isFixedSpace()) {
            list.append({nullptr, item->width()});
            return;
        }
        QWidget *w = widgetFor(item);
        if (w->parentWidget() != this)
            w->setParent(this);
        w->show();
        list.append({w, 0});
    };
    const QList<BarButtonItem *> left = m_item->leftBarButtonItems();
    if (left.isEmpty() && m_showsBack && !m_item->hidesBackButton()) {
        auto *back = new Button(ButtonType::System, this);
        back->setFont(systemFont(17));
        back->setTitle(QStringLiteral("\u2039 ") + (m_backTitle.isEmpty() ? QStringLiteral("返回") : m_backTitle));
        back->setTitleColor(m_look.tintColor);
        back->addTarget([this](Control *) { emit backRequested(); }, TouchUpInside);
        back->sizeToFit();
        back->show();
        m_made.append(back);
        m_left.append({back, 0});
    }
    for (BarButtonItem *item : left)
        place(item, m_left);
    for (BarButtonItem *item : m_item->rightBarButtonItems())
        place(item, m_right);
    if (QWidget *tv = m_item->titleView()) {
        if (tv->parentWidget() != this)
            tv->setParent(this);
        tv->show();
        m_titleWidget = tv;
    } else {
        auto *label = new Label(this);
        label->setFont(m_look.titleFont);
        label->setTextColor(m_look.titleColor);
        label->setTextAlignment(TextAlignment::Center);
        label->setText(m_item->title());
        label->show();
        m_made.append(label);
        m_titleWidget = label;
    }
    layoutItems();
    update();
}

void NavigationBar::layoutItems()
{
    const int h = NavigationController::BarHeight;
    const int top = m_topInset;
    const int w = width();
    auto sizeOf = [](QWidget *widget) {
        const QRectF f = frameOf(widget);
        return f.size().isEmpty() ? QSizeF(widget->sizeHint()) : f.size();
    };
    // Items keep 16 points from the bar's edges (20 on the widest phones), 8 between them.
    const qreal margin = w >= 414 ? 20 : 16;
    qreal x = margin;
    for (const Slot &s : m_left) {
        if (!s.widget) {
            x += s.space;
            continue;
        }
        const QSizeF size = sizeOf(s.widget);
        setFrame(s.widget, QRectF(x, top + (h - size.height()) / 2, size.width(), size.height()));
        x += size.width() + 8;
    }
    const qreal leftEnd = x;
    qreal r = w - margin;
    for (const Slot &s : m_right) {
        if (!s.widget) {
            r -= s.space;
            continue;
        }
        const QSizeF size = sizeOf(s.widget);
        r -= size.width();
        setFrame(s.widget, QRectF(r, top + (h - size.height()) / 2, size.width(), size.height()));
        r -= 8;
    }
    if (m_titleWidget) {
        if (qobject_cast<Label *>(m_titleWidget) && m_made.contains(m_titleWidget)) {
            // The title is centred in the bar, kept clear of the items.
            const qreal side = std::max(leftEnd, w - r);
            setFrame(m_titleWidget, QRectF(side, top, std::max<qreal>(0, w - 2 * side), h));
        } else {
            setFrame(m_titleWidget, titleViewFrame(leftEnd, r));
        }
    }
}

QRectF NavigationBar::titleViewFrame(qreal leftEnd, qreal rightStart)
{
    // The size the owner gave the title view; a width this bar narrowed earlier does not count.
    QSizeF natural = frameOf(m_titleWidget).size();
    if (natural.isEmpty())
        natural = QSizeF(m_titleWidget->sizeHint());
    if (m_titleFit.view == m_titleWidget && natural == m_titleFit.given)
        natural = m_titleFit.natural;
    // Centred in the bar when it fits between the items, else moved towards the free side and,
    // if still too wide, narrowed to the space between them.
    const int h = NavigationController::BarHeight;
    const qreal free = std::max<qreal>(0, rightStart - leftEnd);
    const qreal fitted = std::min(natural.width(), free);
    const qreal height = std::min<qreal>(natural.height(), h);
    const qreal x = std::clamp((width() - fitted) / 2, leftEnd, std::max(leftEnd, rightStart - fitted));
    const QRectF frame(x, m_topInset + (h - height) / 2, fitted, height);
    m_titleFit = {m_titleWidget, natural, frame.size()};
    return frame;
}

void NavigationBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutItems();
}

void NavigationBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QRect r = rect();
    if (!m_look.backgroundImage.isNull())
        p.drawPixmap(r, m_look.backgroundImage);
    else
        p.fillRect(r, m_look.barTintColor);
    if (!m_look.shadowImage.isNull())
        p.drawPixmap(QRect(0, r.height() - 1, r.width(), 1), m_look.shadowImage);
    else
        p.fillRect(QRect(0, r.height() - 1, r.width(), 1), QColor(0, 0, 0, 50));
}

} // namespace platform
