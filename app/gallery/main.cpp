// The look gallery: the tab shell with a pushed screen that shows the shared widgets (poster
// tiles with two-line names, the search box in the bar, the segmented bar) or the player
// pop-ups, for checking by eye in a real window.
//
//   corvanta-look [--show widgets|popups|modal|settings|feedback|notice|download]
//
// The last four push a screen of the personal tab's pages; feedback, notice and download have no
// entry in the application itself.

#include "app/KVRNavigationController.h"
#include "app/MainTabBarController.h"
#include "resources/Images.h"
#include "shell/KVRBaseViewController.h"
#include "shell/KVRSearchButton.h"
#include "shell/KVRSegmentedControl.h"
#include "shell/KVRViewMovie.h"
#include "shell/PlayerPopups.h"
#include "user/DownloadLinkViewController.h"
#include "user/FeedbackViewController.h"
#include "user/SettingsViewController.h"
#include "user/SystemNoticeViewController.h"

#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"

#include <QApplication>

namespace {

// One pushed screen in two modes fixed at construction: the widget sheet, or the player pop-ups
// laid over two coloured boxes.
class WidgetsScreen : public KVRBaseViewController
{
public:
    explicit WidgetsScreen(bool popups)
        : m_popups(popups)
    {}

protected:
    // The base class's setup runs first. The pop-ups mode returns early, so the grey background,
    // the search box, the segmented bar, the tiles and the buttons appear only in the widget mode.
    void viewDidLoad() override
    {
        KVRBaseViewController::viewDidLoad();
        setTitle(m_popups ? QStringLiteral("播放") : QStringLiteral("影片"));
        if (m_popups) {
            buildPopups();
            return;
        }
        view()->setBackgroundColor(QColor(238, 238, 238));
        navigationItem()->setTitleView(new KVRSearchButton(QRectF(0, 0, 220, 28)));

        auto *bar = new KVRSegmentedControl(
            0, 0, 375, {QStringLiteral("剧集"), QStringLiteral("简介"), QStringLiteral("相关"), QStringLiteral("评论")},
            14, true, 60, nullptr);
        platform::addSubview(view(), bar);

        // Long and short names, Chinese and Latin, one with a year in brackets, so the two-line
        // name layout can be seen at both extremes.
        const QStringList names = {QStringLiteral("风雪山神庙之林冲夜奔上梁山"),
                                   QStringLiteral("短名"),
                                   QStringLiteral("Helvetica Tile Name Long"),
                                   QStringLiteral("大江大河第二季精编版"),
                                   QStringLiteral("漫长的季节"),
                                   QStringLiteral("繁花 (2023) 导演剪辑版本")};
        // Three tiles share a 375-wide row, and 25 points go to margins and gaps. That gives w =
        // 350 / 3 ≈ 116.7 and h = w × 1.33 + 30 ≈ 185.2.
        const qreal w = (375 - 25) / 3.0;
        const qreal h = w * 1.33 + 30;
        for (int i = 0; i < names.size(); ++i) {
            // i % 3 picks the column and i / 3 the row. Tile 4 lands at x = 5 + 1 × (116.7 + 7.5)
            // ≈ 129.2 and y = 50 + 1 × (185.2 + 10) ≈ 245.2. The six names fill two rows.
            auto *tile = new KVRViewMovie(QRectF(5 + (i % 3) * (w + 7.5), 50 + (i / 3) * (h + 10), w, h));
            auto info = std::make_shared<KVRVideoInfoModel>();
            info->setName(names[i]);
            // Each tile gets a distinct score, 8.0 up to 8.5, so every tile's score can be told
            // apart.
            info->setScore(QStringLiteral("8.%1").arg(i));
            tile->setDataVideoInfoWithInfo(info);
            platform::addSubview(view(), tile);
        }

        // y = 50 + 2 × (h + 10) is where a third tile row would start, so both buttons sit just
        // below the tiles.
        auto *pill = new platform::Button(QRectF(20, 50 + 2 * (h + 10), 160, 30));
        pill->setTitle(QStringLiteral("圆角按钮 15"));
        pill->setFont(platform::systemFont(14));
        pill->setBackgroundColor(QColor(46, 148, 220));
        // A radius of half the 30-point height rounds the ends into a full pill, and clipping
        // keeps the background inside that shape.
        pill->setCornerRadius(15);
        pill->setClipsToBounds(true);
        platform::addSubview(view(), pill);
        auto *small = new platform::Button(QRectF(200, 50 + 2 * (h + 10), 150, 30));
        small->setTitle(QStringLiteral("边框按钮 4"));
        small->setFont(platform::systemFont(14));
        small->setTitleColor(QColor(46, 148, 220));
        small->setBorderColor(QColor(46, 148, 220));
        small->setBorderWidth(1);
        small->setCornerRadius(4);
        small->setClipsToBounds(true);
        platform::addSubview(view(), small);
    }

private:
    // Each pop-up gets its own box of the 375 × 211 player size, so the two can be checked side by
    // side without overlapping.
    void buildPopups()
    {
        view()->setBackgroundColor(Qt::white);
        auto *player = new platform::View(QRectF(0, 0, 375, 211));
        player->setBackgroundColor(QColor(20, 60, 90));
        platform::addSubview(view(), player);
        // The seek pop-up starts with an empty title and the fast-forward image. Its label is
        // filled in afterwards with a sample time.
        auto *seek = PanValuePopup::initProgressViewToView(player, QString(),
                                                           resources::image(QStringLiteral("全屏播放-快进")), 0);
        seek->label()->setText(QStringLiteral("00:12:34"));
        auto *other = new platform::View(QRectF(0, 240, 375, 211));
        other->setBackgroundColor(QColor(90, 70, 40));
        platform::addSubview(view(), other);
        // The ring is shown on the second box first, and the progress is set afterwards.
        BufferingRingPopup::showActivityWithProgressFloat(2.0, other);
        BufferingRingPopup::setProgressFloat(0.42);
    }

    bool m_popups = false;
};

// Builds the application's tab shell. Then, depending on the --show word, it either presents a
// modal stack over the shell or pushes one page on the selected tab's stack.
class LookDelegate : public platform::ApplicationDelegate
{
public:
    explicit LookDelegate(QString show)
        : m_show(std::move(show))
    {}

    bool didFinishLaunchingWithOptions(platform::Application *app, const platform::LaunchOptions &) override
    {
        auto *shell = new MainTabBarController;
        app->keyWindow()->setRootViewController(shell);
        // qobject_cast gives null when the selected tab is not a navigation controller. In that
        // case the non-modal choices push nothing and the shell shows alone.
        auto *nav = qobject_cast<platform::NavigationController *>(shell->selectedViewController());
        if (m_show == QLatin1String("modal")) {
            // A stack that the application never styled itself.
            auto *stack = new platform::NavigationController(new WidgetsScreen(false));
            // Presented over the whole shell rather than pushed, so it stands outside every tab's
            // stack.
            shell->presentViewController(stack, false);
        } else if (nav) {
            nav->pushViewController(pageToShow(), false);
        }
        return true;
    }

private:
    // Any word other than the four page names falls through to WidgetsScreen. That includes
    // widgets, popups and unknown words, and only popups selects the pop-ups mode.
    platform::ViewController *pageToShow() const
    {
        if (m_show == QLatin1String("settings"))
            return new SettingsViewController;
        if (m_show == QLatin1String("feedback"))
            return new FeedbackViewController;
        if (m_show == QLatin1String("notice"))
            return new SystemNoticeViewController;
        if (m_show == QLatin1String("download"))
            return new DownloadLinkViewController;
        return new WidgetsScreen(m_show == QLatin1String("popups"));
    }

    QString m_show;
};

} // namespace

int main(int argc, char **argv)
{
    platform::Application app(argc, argv);
    // Defaults to widgets. Only the word right after the first --show counts, and a final --show
    // with nothing after it is ignored.
    QString show = QStringLiteral("widgets");
    const QStringList args = QApplication::arguments();
    if (const qsizetype i = args.indexOf(QStringLiteral("--show")); i >= 0 && i + 1 < args.size())
        show = args.at(i + 1);
    // The delegate lives on main's stack until exec returns, which covers the whole run of the
    // event loop.
    LookDelegate delegate(show);
    app.setDelegate(&delegate);
    return app.exec();
}
