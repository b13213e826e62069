/*
 * Declares the three-tab shell, which is also its own strip's delegate, so a tap on a strip button
 * selects the matching tab. It holds guarded pointers to the strip and the three screens, and
 * these read as null once those objects are destroyed.
 */
#pragma once

#include "app/TabBarView.h"

#include "platform/ui/TabBarController.h"

#include <QPixmap>
#include <QPointer>

#include "catalogue/ClassifyViewController.h"
#include "catalogue/RecommendViewController.h"
#include "user/MineViewController.h"

// The three-tab shell: home, categories and the personal tab, each on its own navigation
// stack, with a strip of buttons that mirrors the tab items.
class MainTabBarController : public platform::TabBarController, public TabBarViewDelegate
{
    Q_OBJECT
public:
    explicit MainTabBarController(QObject *parent = nullptr);
    ~MainTabBarController() override;

    TabBarView *tabber() const { return m_tabber; }
    // A strip set here becomes the one that later tabs add buttons to and that selections made in
    // code update.
    void setTabber(TabBarView *tabber) { m_tabber = tabber; }

    RecommendViewController *recommend() const { return m_recommend; }
    ClassifyViewController *classify() const { return m_classify; }
    MineViewController *mine() const { return m_mine; }

    void setNewStrip();
    void addSubView();
    using platform::TabBarController::addChildViewController;
    void addChildViewController(platform::ViewController *screen, const QString &title, const QString &image,
                                const QString &selectedImage);

    void tabBarDidSelectButtonFrom(TabBarView *tabBar, quint64 from, quint64 to) override;

    bool shouldAutorotate() const override;
    platform::InterfaceOrientationMask supportedInterfaceOrientations() const override;

    static const QColor kTopLineBlue;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    QPointer<TabBarView> m_tabber;
    QPointer<RecommendViewController> m_recommend;
    QPointer<ClassifyViewController> m_classify;
    QPointer<MineViewController> m_mine;
};
