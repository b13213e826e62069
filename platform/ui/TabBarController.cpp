#include "platform/ui/TabBarController.h"

#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/View.h"

#include <QEvent>
#include <QPainter>

namespace platform {

// ---- TabBarButton ----

TabBarButton::TabBarButton(TabBarItem *item, QWidget *parent)
    : Control(parent)
    , m_item(item)
{
    if (item)
        connect(item, &TabBarItem::changed, this, qOverload<>(&QWidget::update));
}

void TabBarButton::paintEvent(QPaintEvent *event)
{
    View::paintEvent(event);
    if (!m_item)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    auto *bar = qobject_cast<TabBar *>(parentWidget());
    const QColor tint = isSelected() && bar ? bar->tintColor() : QColor(146, 146, 146);
    const QPixmap image = isSelected() && !m_item->selectedImage().isNull() ? m_item->selectedImage() : m_item->image();
    const QRectF r = rect();
    if (!image.isNull()) {
        QSizeF s = image.deviceIndependentSize();
        if (s.height() > 30)
            s = QSizeF(s.width() * 30 / s.height(), 30);
        p.drawPixmap(QRectF((r.width() - s.width()) / 2, 4, s.width(), s.height()), image, QRectF(image.rect()));
    }
    p.setPen(tint);
    p.setFont(systemFont(10));
    p.drawText(QRectF(0, r.height() - 16, r.width(), 14), Qt::AlignCenter, m_item->title());
    if (!m_item->badgeValue().isEmpty()) {
        const QRectF badge(r.width() / 2 + 6, 2, std::max<qreal>(18, 8 + 7 * m_item->badgeValue().size()), 18);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor(255, 59, 48));
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(badge, 9, 9);
        p.setPen(Qt::white);
        p.setFont(systemFont(12));
        p.drawText(badge, Qt::AlignCenter, m_item->badgeValue());
    }
}

// ---- TabBar ----

TabBar::TabBar(QWidget *parent)
    : View(parent)
{}

void TabBar::setBackgroundImage(const QPixmap &image)
{
    m_background = image;
    update();
}

void TabBar::setShadowImage(const QPixmap &image)
{
    m_shadow = image;
    update();
}

void TabBar::setTintColor(const QColor &color)
{
    m_tint = color;
    for (const auto &b : m_buttons) {
        if (b)
            b->update();
    }
}

void TabBar::setBarTintColor(const QColor &color)
{
    m_barTint = color;
    update();
}

void TabBar::setItems(const QList<TabBarItem *> &items)
{
    for (const auto &b : m_buttons)
        delete b.data();
    m_buttons.clear();
    for (int i = 0; i < items.size(); ++i) {
        auto *button = new TabBarButton(items[i], this);
        button->addTarget([this, i](Control *) { emit tabTapped(i); }, TouchUpInside);
        button->show();
        m_buttons.append(button);
    }
    setSelectedIndex(m_selected);
    layoutSubviews();
}

void TabBar::setSelectedIndex(int index)
{
    m_selected = index;
    for (int i = 0; i < m_buttons.size(); ++i) {
        if (m_buttons[i])
            m_buttons[i]->setSelected(i == index);
    }
}

void TabBar::layoutSubviews()
{
    int count = 0;
    for (const auto &b : m_buttons)
        count += b ? 1 : 0;
    if (count == 0)
        return;
    const qreal w = frame().width() / count;
    int i = 0;
    for (const auto &b : m_buttons) {
        if (b)
            b->setFrame(QRectF(w * i++, 1, w, frame().height() - 1));
    }
}

void TabBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QRect r = rect();
    if (!m_background.isNull())
        p.drawPixmap(r, m_background);
    else
        p.fillRect(r, m_barTint);
    if (!m_shadow.isNull())
        p.drawPixmap(QRect(0, 0, r.width(), 1), m_shadow);
    else
        p.fillRect(QRect(0, 0, r.width(), 1), QColor(0, 0, 0, 50));
}

// ---- TabBarController ----

TabBarController::TabBarController(QObject *parent)
    : ViewController(parent)
{}

TabBarController::~TabBarController() = default;

TabBar *TabBarController::tabBar()
{
    view();
    return m_tabBar;
}

void TabBarController::setTabBar(TabBar *bar)
{
    if (!bar || bar == m_tabBar)
        return;
    view();
    delete m_tabBar.data();
    m_tabBar = bar;
    addSubview(view(), bar);
    connect(bar, &TabBar::tabTapped, this, [this](int i) { setSelectedIndex(i); });
    QList<TabBarItem *> items;
    for (ViewController *c : viewControllers())
        items.append(c->tabBarItem());
    bar->setItems(items);
    bar->setSelectedIndex(m_selected);
    layoutChildren();
}

void TabBarController::viewDidLoad()
{
    view()->installEventFilter(this);
    setTabBar(new TabBar);
    if (m_selected >= 0)
        setSelectedIndex(m_selected);
}

bool TabBarController::eventFilter(QObject *watched, QEvent *event)
{
    if (isViewLoaded() && watched == view() && event->type() == QEvent::Resize)
        layoutChildren();
    return ViewController::eventFilter(watched, event);
}

QList<ViewController *> TabBarController::viewControllers() const
{
    QList<ViewController *> list;
    for (const auto &c : m_controllers) {
        if (c)
            list.append(c);
    }
    return list;
}

void TabBarController::attach(ViewController *controller)
{
    ViewController::addChildViewController(controller);
    m_controllers.append(controller);
}

void TabBarController::setViewControllers(const QList<ViewController *> &controllers)
{
    ViewController *old = selectedViewController();
    const bool shown = isAppeared();
    if (old && shown) {
        old->beginAppearanceTransition(false, false);
        old->endAppearanceTransition();
    }
    for (const auto &c : m_controllers) {
        if (c && !controllers.contains(c))
            c->deleteLater();
    }
    m_controllers.clear();
    for (ViewController *c : controllers)
        attach(c);
    m_selected = -1;
    if (m_tabBar) {
        QList<TabBarItem *> items;
        for (ViewController *c : controllers)
            items.append(c->tabBarItem());
        m_tabBar->setItems(items);
    }
    if (!controllers.isEmpty())
        setSelectedIndex(0);
}

void TabBarController::addTab(ViewController *controller)
{
    if (!controller)
        return;
    if (viewControllers().contains(controller))
        return;
    const int selected = m_selected;
    attach(controller);
    if (m_tabBar) {
        QList<TabBarItem *> items;
        for (ViewController *c : viewControllers())
            items.append(c->tabBarItem());
        m_tabBar->setItems(items);
    }
    if (selected < 0)
        setSelectedIndex(0);
    else if (m_tabBar)
        m_tabBar->setSelectedIndex(selected);
}

ViewController *TabBarController::selectedViewController() const
{
    return m_selected >= 0 && m_selected < m_controllers.size() ? m_controllers[m_selected].data() : nullptr;
}

void TabBarController::setSelectedViewController(ViewController *controller)
{
    const int index = viewControllers().indexOf(controller);
    if (index >= 0)
        setSelectedIndex(index);
}

void TabBarController::setSelectedIndex(int index)
{
    if (index < 0 || index >= m_controllers.size())
        return;
    ViewController *old = selectedViewController();
    ViewController *next = m_controllers[index];
    if (!isViewLoaded()) {
        m_selected = index;
        return;
    }
    const bool changed = old != next || !next->isViewLoaded() || next->view()->parentWidget() != view();
    const bool shown = isAppeared() || m_appearance == Appearance::Appearing;
    if (old && old != next && shown)
        old->beginAppearanceTransition(false, false);
    m_selected = index;
    if (changed) {
        addSubview(view(), next->view());
        if (old && old != next && old->isViewLoaded())
            old->view()->hide();
        next->view()->show();
    }
    if (shown && old != next)
        next->beginAppearanceTransition(true, false);
    if (m_tabBar)
        m_tabBar->setSelectedIndex(index);
    layoutChildren();
    if (shown && old != next) {
        if (old)
            old->endAppearanceTransition();
        next->endAppearanceTransition();
    }
    if (old != next)
        emit didSelectViewController(next);
}

QList<ViewController *> TabBarController::appearanceChildren() const
{
    QList<ViewController *> list;
    if (ViewController *c = selectedViewController())
        list.append(c);
    return list;
}

bool TabBarController::isTabBarHidden() const
{
    ViewController *c = selectedViewController();
    auto *nav = qobject_cast<NavigationController *>(c);
    if (!nav)
        return false;
    for (ViewController *screen : nav->viewControllers()) {
        if (screen->hidesBottomBarWhenPushed())
            return true;
    }
    return false;
}

void TabBarController::updateTabBarVisibility()
{
    layoutChildren();
}

void TabBarController::layoutChildren()
{
    if (!isViewLoaded())
        return;
    const QSizeF size = view()->frame().size();
    const bool hidden = isTabBarHidden();
    if (m_tabBar) {
        m_tabBar->setFrame(QRectF(0, size.height() - TabBar::Height, size.width(), TabBar::Height));
        m_tabBar->setHidden(hidden);
        m_tabBar->raise();
    }
    if (ViewController *c = selectedViewController(); c && c->isViewLoaded())
        c->view()->setFrame(QRectF(0, 0, size.width(), size.height() - (hidden || !m_tabBar ? 0 : TabBar::Height)));
}

bool TabBarController::shouldAutorotate() const
{
    ViewController *c = selectedViewController();
    return c ? c->shouldAutorotate() : ViewController::shouldAutorotate();
}

InterfaceOrientationMask TabBarController::supportedInterfaceOrientations() const
{
    ViewController *c = selectedViewController();
    return c ? c->supportedInterfaceOrientations() : ViewController::supportedInterfaceOrientations();
}

InterfaceOrientation TabBarController::preferredInterfaceOrientationForPresentation() const
{
    ViewController *c = selectedViewController();
    return c ? c->preferredInterfaceOrientationForPresentation()
             : ViewController::preferredInterfaceOrientationForPresentation();
}

StatusBarStyle TabBarController::preferredStatusBarStyle() const
{
    ViewController *c = selectedViewController();
    return c ? c->preferredStatusBarStyle() : ViewController::preferredStatusBarStyle();
}

bool TabBarController::prefersStatusBarHidden() const
{
    ViewController *c = selectedViewController();
    return c ? c->prefersStatusBarHidden() : ViewController::prefersStatusBarHidden();
}

} // namespace platform
