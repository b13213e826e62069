#pragma once

#include "platform/ui/Control.h"
#include "platform/ui/ViewController.h"

#include <QPixmap>

namespace platform {

class TabBarItem;

// One of the tab bar's own buttons, mirroring a screen's tab item.
class TabBarButton : public Control
{
    Q_OBJECT
public:
    TabBarButton(TabBarItem *item, QWidget *parent);
    TabBarItem *item() const { return m_item; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPointer<TabBarItem> m_item;
};

// The 49-point strip at the bottom of a tab-bar controller. It carries one TabBarButton per
// tab; screens may add views of their own onto it (and remove its buttons).
class TabBar : public View
{
    Q_OBJECT
public:
    static constexpr int Height = 49;
    explicit TabBar(QWidget *parent = nullptr);

    QPixmap backgroundImage() const { return m_background; }
    void setBackgroundImage(const QPixmap &image);
    // Drawn along the top edge (a hairline when none is set).
    QPixmap shadowImage() const { return m_shadow; }
    void setShadowImage(const QPixmap &image);
    QColor tintColor() const { return m_tint; }
    void setTintColor(const QColor &color);
    QColor barTintColor() const { return m_barTint; }
    void setBarTintColor(const QColor &color);

    // Rebuilds the tab buttons for `items`.
    void setItems(const QList<TabBarItem *> &items);
    int selectedIndex() const { return m_selected; }
    void setSelectedIndex(int index);

signals:
    void tabTapped(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void layoutSubviews() override;

private:
    QList<QPointer<TabBarButton>> m_buttons;
    QPixmap m_background;
    QPixmap m_shadow;
    QColor m_tint = QColor(0, 122, 255);
    QColor m_barTint = QColor(247, 247, 247);
    int m_selected = 0;
};

class TabBarController : public ViewController
{
    Q_OBJECT
public:
    explicit TabBarController(QObject *parent = nullptr);
    ~TabBarController() override;

    // The controller takes over the screens; the first becomes selected.
    void setViewControllers(const QList<ViewController *> &controllers);
    QList<ViewController *> viewControllers() const;
    // Adding a child screen adds a tab.
    void addTab(ViewController *controller);
    void addChildViewController(ViewController *child) override { addTab(child); }
    int selectedIndex() const { return m_selected; }
    void setSelectedIndex(int index);
    ViewController *selectedViewController() const;
    void setSelectedViewController(ViewController *controller);

    TabBar *tabBar();
    // Replaces the strip; the old one is destroyed.
    void setTabBar(TabBar *bar);
    bool isTabBarHidden() const;
    // Re-evaluates whether the bar shows: hidden while the selected stack holds a screen that
    // hides the bottom bar when pushed.
    void updateTabBarVisibility();

    bool shouldAutorotate() const override;
    InterfaceOrientationMask supportedInterfaceOrientations() const override;
    InterfaceOrientation preferredInterfaceOrientationForPresentation() const override;
    StatusBarStyle preferredStatusBarStyle() const override;
    bool prefersStatusBarHidden() const override;

signals:
    void didSelectViewController(platform::ViewController *controller);

protected:
    void viewDidLoad() override;
    QList<ViewController *> appearanceChildren() const override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void layoutChildren();
    void attach(ViewController *controller);
    QList<QPointer<ViewController>> m_controllers;
    int m_selected = -1;
    QPointer<TabBar> m_tabBar;
};

} // namespace platform
