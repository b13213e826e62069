/*
 * Checks that each screen of the personal tab, once shown in the navigation stack and settled,
 * fills exactly the room below the navigation bar and keeps every subview inside its own view.
 * Each case builds its screen through a factory and shows it through the fixture. Events are then
 * pumped and the virtual clock advanced before the screen's frame is compared with a rectangle
 * worked out from the window size and the bar's bottom edge.
 */
#include "tests/user/UserFixture.h"

#include "user/DownloadLinkViewController.h"
#include "user/FeedbackViewController.h"
#include "user/MineCollectController.h"
#include "user/MineViewController.h"
#include "user/RecentViewController.h"
#include "user/SettingsViewController.h"
#include "user/SystemMessageDetailViewController.h"
#include "user/SystemMessagesViewController.h"
#include "user/SystemNoticeViewController.h"

#include "platform/ui/NavigationController.h"
#include "platform/ui/TestSupport.h"

#include <QVariantMap>

#include <functional>

namespace {

// Screens are built when their view is first asked for, at the window's size; the navigation
// stack then gives them the room below its bar. What they show must end up in that room.
class UserGeometry : public UserFixture
{};

} // namespace

TEST_F(UserGeometry, EveryScreenStaysInTheVisibleArea)
{
    const struct
    {
        const char *name;
        // Returns a new, unshown screen, so each case starts from a screen whose view has not yet
        // been built.
        std::function<platform::ViewController *()> make;
    } screens[] = {
        {"personal tab", [] { return new MineViewController; }},
        {"watch history", [] { return new RecentViewController; }},
        {"favourites", [] { return new MineCollectController; }},
        {"settings", [] { return new SettingsViewController; }},
        {"messages", [] { return new SystemMessagesViewController; }},
        {"message",
         [] {
             auto *s = new SystemMessageDetailViewController;
             // The detail screen gets a title and a content text so that its labels are laid out
             // with real text.
             s->setDicData(QVariantMap {{QStringLiteral("title"), QStringLiteral("标题")},
                                        {QStringLiteral("content"), QStringLiteral("内容")}});
             return s;
         }},
        {"notice", [] { return new SystemNoticeViewController; }},
        {"feedback", [] { return new FeedbackViewController; }},
        {"download link", [] { return new DownloadLinkViewController; }},
    };
    for (const auto &s : screens) {
        SCOPED_TRACE(s.name);
        platform::ViewController *screen = s.make();
        show(screen);
        // Runs queued events up to twenty times, for at most 20 ms each, and then moves the
        // virtual clock on by a second so that pushes and their animations finish.
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        platform::testing::advance(1000);
        const QRectF window(QPointF(0, 0), QSizeF(app->keyWindow()->size()));
        // With an integer rectangle at y 0 and height 64, bottom() is 63, so the visible area
        // starts at 64.
        const qreal barBottom = stack->navigationBar()->geometry().bottom() + 1;
        const QRectF visible(0, barBottom, window.width(), window.height() - barBottom);
        EXPECT_EQ(screen->view()->frame(), visible) << "bottom " << screen->view()->frame().bottom();
        // Names every subview reaching past the screen's view; on failure, the list is joined into
        // the test message.
        const QStringList outside = platform::testing::subviewsOutside(screen->view());
        EXPECT_TRUE(outside.isEmpty()) << outside.join(QStringLiteral("; ")).toStdString();
    }
}
