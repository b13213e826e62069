/*
 * Builds the tab shell. On load it lays a button strip over the platform tab bar, then adds each
 * screen wrapped in a KVRNavigationController and gives the strip one button per item. A tap on
 * the strip comes back through tabBarDidSelectButtonFrom and selects the tab. A selection made in
 * code goes back to the strip through the didSelectViewController connection. Rotation questions
 * are passed on to the selected tab.
 */
#include "app/MainTabBarController.h"

#include "app/KVRNavigationController.h"
#include "catalogue/ClassifyViewController.h"
#include "catalogue/RecommendViewController.h"
#include "resources/Images.h"
#include "shell/ImageDrawing.h"
#include "user/MineViewController.h"

#include "platform/ui/Control.h"

const QColor MainTabBarController::kTopLineBlue(46, 148, 220);

MainTabBarController::MainTabBarController(QObject *parent)
    : platform::TabBarController(parent)
{}

MainTabBarController::~MainTabBarController() = default;

void MainTabBarController::viewDidLoad()
{
    platform::TabBarController::viewDidLoad();
    // The strip must exist first, because addChildViewController creates a strip button only when
    // m_tabber is set. In the reverse order the strip would stay empty.
    setNewStrip();
    addSubView();
    // A tab chosen in code (the home screen's way to all categories) moves the strip along.
    connect(this, &platform::TabBarController::didSelectViewController, this, [this] {
        if (m_tabber)
            m_tabber->showSelectedTag(selectedIndex());
    });
}

void MainTabBarController::viewWillAppear(bool animated)
{
    platform::TabBarController::viewWillAppear(animated);
    // Only our strip stays on the bar: any control the platform put there goes.
    if (QWidget *bar = tabBar()) {
        // children() lists only direct children, so the strip's own buttons, which are children of
        // the strip, are never reached here.
        const QObjectList children = bar->children();
        for (QObject *child : children) {
            if (auto *control = qobject_cast<platform::Control *>(child))
                control->deleteLater();
        }
    }
}

void MainTabBarController::setNewStrip()
{
    platform::TabBar *bar = tabBar();
    QRectF frame = bar->bounds();
    // The bar may have no width before layout, so the view's width stands in. The autoresizing
    // mask below keeps the strip sized after that.
    if (frame.width() <= 0)
        frame.setWidth(view()->bounds().width());
    frame.setHeight(platform::TabBar::Height);
    auto *strip = new TabBarView(frame);
    strip->setAutoresizingMask(platform::FlexibleWidth | platform::FlexibleHeight);
    strip->setDelegate(this);
    bar->addSubview(strip);
    m_tabber = strip;
    // The bar stretches these 1×1 images into a white background and a blue shadow line.
    bar->setBackgroundImage(ImageDrawing::imageWithColor(Qt::white, QSizeF(1, 1)));
    bar->setShadowImage(ImageDrawing::imageWithColor(kTopLineBlue, QSizeF(1, 1)));
}

void MainTabBarController::addSubView()
{
    // An existing home screen is reused, but the other two are always made anew. A second call
    // would therefore add duplicate tabs.
    if (!m_recommend)
        m_recommend = new RecommendViewController;
    addChildViewController(m_recommend, QStringLiteral("推荐"), QStringLiteral("推荐"),
                           QStringLiteral("推荐-选中效果"));
    m_classify = new ClassifyViewController;
    addChildViewController(m_classify, QStringLiteral("分类"), QStringLiteral("分类"), QStringLiteral("分类-选中效果"));
    m_mine = new MineViewController;
    addChildViewController(m_mine, QStringLiteral("我的"), QStringLiteral("我的"), QStringLiteral("我的-选中效果"));
}

void MainTabBarController::addChildViewController(platform::ViewController *screen, const QString &title,
                                                  const QString &image, const QString &selectedImage)
{
    platform::TabBarItem *item = screen->tabBarItem();
    item->setTitle(title);
    item->setImage(resources::image(image));
    item->setSelectedImage(resources::image(selectedImage));
    screen->setTitle(title);
    // The tab holds the stack rather than the screen itself. For this reason, code that reads the
    // selected view controller casts it to a navigation controller.
    addTab(new KVRNavigationController(screen));
    if (m_tabber)
        m_tabber->createBarButtonWithItem(item);
}

void MainTabBarController::tabBarDidSelectButtonFrom(TabBarView *, quint64, quint64 to)
{
    // The from index is ignored. An index past the last tab selects nothing.
    if (to < quint64(viewControllers().size()))
        setSelectedIndex(int(to));
}

bool MainTabBarController::shouldAutorotate() const
{
    // With no selected tab, the base class answers instead.
    if (platform::ViewController *selected = selectedViewController())
        return selected->shouldAutorotate();
    return platform::TabBarController::shouldAutorotate();
}

platform::InterfaceOrientationMask MainTabBarController::supportedInterfaceOrientations() const
{
    if (platform::ViewController *selected = selectedViewController())
        return selected->supportedInterfaceOrientations();
    return platform::TabBarController::supportedInterfaceOrientations();
}
