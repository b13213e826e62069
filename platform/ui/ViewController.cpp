#include "platform/ui/ViewController.h"

#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/View.h"

namespace platform {

// ---- BarButtonItem ----

BarButtonItem::BarButtonItem(QObject *parent)
    : QObject(parent)
{}

BarButtonItem::BarButtonItem(const QString &title, std::function<void()> action, QObject *parent)
    : QObject(parent)
    , m_title(title)
    , m_action(std::move(action))
{}

BarButtonItem::BarButtonItem(const QIcon &image, std::function<void()> action, QObject *parent)
    : QObject(parent)
    , m_image(image)
    , m_action(std::move(action))
{}

BarButtonItem::BarButtonItem(QWidget *customView, QObject *parent)
    : QObject(parent)
    , m_customView(customView)
{}

BarButtonItem::~BarButtonItem()
{
    // The custom view belongs to the item; a bar showing it holds it only while shown.
    delete m_customView.data();
}

BarButtonItem *BarButtonItem::fixedSpace(qreal width, QObject *parent)
{
    auto *item = new BarButtonItem(parent);
    item->m_fixedSpace = true;
    item->m_width = width;
    return item;
}

void BarButtonItem::setTitle(const QString &title)
{
    m_title = title;
    emit changed();
}

void BarButtonItem::setImage(const QIcon &image)
{
    m_image = image;
    emit changed();
}

void BarButtonItem::setCustomView(QWidget *view)
{
    if (m_customView == view)
        return;
    delete m_customView.data();
    m_customView = view;
    emit changed();
}

void BarButtonItem::setWidth(qreal width)
{
    m_width = width;
    emit changed();
}

void BarButtonItem::setEnabled(bool enabled)
{
    m_enabled = enabled;
    if (m_customView)
        m_customView->setEnabled(enabled);
    emit changed();
}

void BarButtonItem::setTintColor(const QColor &color)
{
    m_tint = color;
    emit changed();
}

void BarButtonItem::trigger()
{
    if (m_enabled && m_action)
        m_action();
}

// ---- NavigationItem ----

NavigationItem::NavigationItem(QObject *parent)
    : QObject(parent)
{}

NavigationItem::~NavigationItem()
{
    // The title view belongs to the item, wherever a bar shows it.
    delete m_titleView.data();
}

void NavigationItem::setTitle(const QString &title)
{
    m_title = title;
    emit changed();
}

void NavigationItem::setTitleView(QWidget *view)
{
    if (m_titleView == view)
        return;
    if (m_titleView)
        m_titleView->deleteLater();
    m_titleView = view;
    emit changed();
}

void NavigationItem::adopt(const QList<BarButtonItem *> &items)
{
    for (BarButtonItem *item : items) {
        if (item && !item->parent())
            item->setParent(this);
    }
}

void NavigationItem::setLeftBarButtonItems(const QList<BarButtonItem *> &items)
{
    adopt(items);
    m_left = items;
    emit changed();
}

void NavigationItem::setLeftBarButtonItem(BarButtonItem *item)
{
    setLeftBarButtonItems(item ? QList<BarButtonItem *> {item} : QList<BarButtonItem *> {});
}

void NavigationItem::setRightBarButtonItems(const QList<BarButtonItem *> &items)
{
    adopt(items);
    m_right = items;
    emit changed();
}

void NavigationItem::setRightBarButtonItem(BarButtonItem *item)
{
    setRightBarButtonItems(item ? QList<BarButtonItem *> {item} : QList<BarButtonItem *> {});
}

void NavigationItem::setHidesBackButton(bool hides)
{
    m_hidesBackButton = hides;
    emit changed();
}

// ---- ViewController ----

namespace {
Window *windowOf(ViewController *controller)
{
    if (controller && controller->isViewLoaded()) {
        if (auto *w = qobject_cast<Window *>(controller->view()->window()))
            return w;
    }
    return Application::shared() ? Application::shared()->keyWindow() : nullptr;
}

QSizeF screenSize()
{
    return screenBounds().size();
}

ViewController *rootOf(ViewController *controller)
{
    while (controller->parentViewController())
        controller = controller->parentViewController();
    return controller;
}
} // namespace

ViewController::ViewController(QObject *parent)
    : QObject(parent)
{}

ViewController::~ViewController()
{
    if (m_presenting && m_presenting->m_presented == this)
        m_presenting->m_presented = nullptr;
    delete m_presented.data();
    for (const auto &child : m_children) {
        if (child)
            child->m_parent = nullptr;
    }
    if (m_parent)
        m_parent->m_children.removeAll(this);
    delete m_view.data();
}

View *ViewController::view()
{
    if (!m_view && !m_loading) {
        m_loading = true;
        loadView();
        if (!m_view)
            setView(new View(QRectF(QPointF(0, 0), screenSize())));
        m_loading = false;
        viewDidLoad();
    }
    return m_view;
}

bool ViewController::isViewLoaded() const
{
    return m_view != nullptr;
}

void ViewController::loadView()
{
    setView(new View(QRectF(QPointF(0, 0), screenSize())));
}

void ViewController::setView(View *view)
{
    if (m_view == view)
        return;
    delete m_view.data();
    m_view = view;
}

void ViewController::setTitle(const QString &title)
{
    m_title = title;
    navigationItem()->setTitle(title);
}

NavigationItem *ViewController::navigationItem()
{
    if (!m_navigationItem)
        m_navigationItem = new NavigationItem(this);
    return m_navigationItem;
}

TabBarItem *ViewController::tabBarItem()
{
    if (!m_tabBarItem)
        m_tabBarItem = new TabBarItem(this);
    return m_tabBarItem;
}

ViewController *ViewController::parentViewController() const
{
    return m_parent;
}

NavigationController *ViewController::navigationController() const
{
    for (ViewController *p = m_parent; p; p = p->m_parent) {
        if (auto *nav = qobject_cast<NavigationController *>(p))
            return nav;
    }
    return nullptr;
}

TabBarController *ViewController::tabBarController() const
{
    for (ViewController *p = m_parent; p; p = p->m_parent) {
        if (auto *tab = qobject_cast<TabBarController *>(p))
            return tab;
    }
    return nullptr;
}

QList<ViewController *> ViewController::childViewControllers() const
{
    QList<ViewController *> list;
    for (const auto &c : m_children) {
        if (c)
            list.append(c);
    }
    return list;
}

void ViewController::addChildViewController(ViewController *child)
{
    if (!child || child == this || child->m_parent == this)
        return;
    child->removeFromParentViewController();
    child->m_parent = this;
    child->setParent(this);
    m_children.append(child);
}

void ViewController::removeFromParentViewController()
{
    if (!m_parent)
        return;
    m_parent->m_children.removeAll(this);
    m_parent = nullptr;
    setParent(nullptr);
}

QList<ViewController *> ViewController::appearanceChildren() const
{
    QList<ViewController *> list;
    for (const auto &c : m_children) {
        if (c && c->isViewLoaded() && m_view && m_view->isAncestorOf(c->m_view))
            list.append(c);
    }
    return list;
}

void ViewController::beginAppearanceTransition(bool appearing, bool animated)
{
    if (appearing) {
        if (m_appearance == Appearance::Appeared || m_appearance == Appearance::Appearing)
            return;
        view();
        m_appearance = Appearance::Appearing;
        m_transitionAnimated = animated;
        viewWillAppear(animated);
    } else {
        if (m_appearance == Appearance::Disappeared || m_appearance == Appearance::Disappearing)
            return;
        m_appearance = Appearance::Disappearing;
        m_transitionAnimated = animated;
        viewWillDisappear(animated);
    }
    for (ViewController *child : appearanceChildren())
        child->beginAppearanceTransition(appearing, animated);
}

void ViewController::endAppearanceTransition()
{
    if (m_appearance == Appearance::Appearing) {
        m_appearance = Appearance::Appeared;
        viewDidAppear(m_transitionAnimated);
    } else if (m_appearance == Appearance::Disappearing) {
        m_appearance = Appearance::Disappeared;
        viewDidDisappear(m_transitionAnimated);
    } else {
        return;
    }
    for (ViewController *child : appearanceChildren())
        child->endAppearanceTransition();
}

void ViewController::setNeedsStatusBarAppearanceUpdate()
{
    if (Window *w = windowOf(this))
        w->updateStatusBarAppearance();
}

void ViewController::presentViewController(ViewController *controller, bool animated, std::function<void()> completion)
{
    if (!controller || controller == this)
        return;
    // The whole screen is presented over: the presenter is the root of this screen's
    // containers, or the top of what is already presented.
    ViewController *presenter = rootOf(this);
    while (presenter->m_presented)
        presenter = presenter->m_presented;
    Window *window = windowOf(presenter);

    controller->removeFromParentViewController();
    controller->setParent(presenter);
    controller->m_presenting = presenter;
    presenter->m_presented = controller;

    View *v = controller->view();
    QWidget *layer = window ? window->overlayParent() : presenter->view()->window();
    addSubview(layer, v);
    if (window)
        window->presentationStarted(controller);
    const QRectF target(QPointF(0, 0), QSizeF(layer->size()));

    presenter->beginAppearanceTransition(false, animated);
    controller->beginAppearanceTransition(true, animated);
    QPointer<ViewController> from(presenter), to(controller);
    auto done = [from, to, completion] {
        if (from)
            from->endAppearanceTransition();
        if (to)
            to->endAppearanceTransition();
        if (completion)
            completion();
    };
    if (animated) {
        v->setFrame(target.translated(0, target.height()));
        Animation::animate(
            300, [v, target] { v->setFrame(target); }, [done](bool) { done(); });
    } else {
        v->setFrame(target);
        done();
    }
}

void ViewController::dismissViewController(bool animated, std::function<void()> completion)
{
    // Dismissing a presenter takes away what it presents; a presented screen dismisses itself.
    ViewController *target = m_presented ? m_presented.data() : nullptr;
    if (!target) {
        ViewController *root = rootOf(this);
        target = root->m_presenting ? root : nullptr;
    }
    if (!target) {
        if (completion)
            completion();
        return;
    }
    ViewController *presenter = target->m_presenting;
    Window *window = windowOf(target);

    // Anything the target presents goes with it, without callbacks of its own transition.
    QList<QPointer<ViewController>> chain;
    for (ViewController *c = target; c; c = c->m_presented)
        chain.prepend(c);
    for (const auto &c : chain)
        c->beginAppearanceTransition(false, animated);
    if (presenter)
        presenter->beginAppearanceTransition(true, animated);

    QPointer<ViewController> from(target), to(presenter);
    QPointer<Window> win(window);
    auto done = [from, to, win, chain, completion] {
        for (const auto &c : chain) {
            if (c)
                c->endAppearanceTransition();
        }
        if (from) {
            if (to && to->m_presented == from)
                to->m_presented = nullptr;
            from->m_presenting = nullptr;
            if (from->m_view)
                from->m_view->hide();
            from->deleteLater();
        }
        if (to)
            to->endAppearanceTransition();
        if (win)
            win->presentationStarted(nullptr);
        if (completion)
            completion();
    };
    if (animated && target->m_view) {
        View *v = target->m_view;
        const QRectF f = v->frame();
        Animation::animate(
            300, [v, f] { v->setFrame(f.translated(0, f.height())); }, [done](bool) { done(); });
    } else {
        done();
    }
}

} // namespace platform
