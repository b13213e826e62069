/*
 * Runs the rate-the-app screen. viewDidLoad adds the store button. A tap sets this screen as the
 * return delegate in ApplicationSlots and opens the stored comment address. backApplication
 * releases the slot, stores the flag and pushes the title page with the model and list screen it
 * holds. The destructor releases the slot only while it still points to this screen, so it never
 * clears another screen's claim.
 */
#include "catalogue/RateApplicationController.h"

#include "playback/PlayViewController.h"
#include "shell/ApplicationSlots.h"

#include "service/AppSettings.h"

#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/View.h"

#include <QUrl>

namespace {
const QColor kAccent(46, 148, 220);
}

RateApplicationController::RateApplicationController(QObject *parent)
    : KVRBaseViewController(parent)
{}

RateApplicationController::~RateApplicationController()
{
    // A screen that goes away while it waits for the return gives the slot back.
    if (ApplicationSlots *appSlots = ApplicationSlots::current();
        appSlots && appSlots->KBackAppDelegate() == static_cast<KVRBackToApplicationsDelegate *>(this))
        appSlots->setKBackAppDelegate(nullptr);
}

void RateApplicationController::viewDidLoad()
{
    KVRBaseViewController::viewDidLoad();
    view()->setBackgroundColor(QColor(231, 231, 231));
    setTitle(QStringLiteral("评价"));

    // Before layout the view may be 0 wide, so the portrait width is used; the button keeps 40
    // from each side.
    const qreal width = view()->width() > 0 ? view()->width() : platform::Window::PortraitWidth;
    auto *button = new platform::Button(QRectF(40, 160, width - 80, 44), view());
    button->setBackgroundColor(kAccent);
    button->setTitle(QStringLiteral("去评价"));
    button->setTitleColor(Qt::white);
    button->setCornerRadius(4);
    button->addTarget([this](platform::Control *) { GoAppStoreClick(); }, platform::TouchUpInside, this);
    m_storeButton = button;
}

void RateApplicationController::GoAppStoreClick()
{
    // Set before the address opens, so the return to the application reaches this screen.
    if (ApplicationSlots *appSlots = ApplicationSlots::current())
        appSlots->setKBackAppDelegate(this);
    const OptionalText address = AppSettings::text(SettingsKey::CommentUrl);
    // With no application object or no stored address nothing opens, but the slot stays set.
    if (platform::Application *app = platform::Application::shared(); app && address)
        app->openURL(QUrl(*address));
}

// Leaving the application needs no action here.
void RateApplicationController::OutApplication()
{}

void RateApplicationController::backApplication()
{
    if (ApplicationSlots *appSlots = ApplicationSlots::current())
        appSlots->setKBackAppDelegate(nullptr);
    AppSettings::setText(SettingsKey::isEvaluation, QStringLiteral("1"));
    auto *page = new PlayViewController;
    page->setModel(m_model);
    page->setIsEvaluation(true);
    page->setClassController(m_classController);
    // Without a navigation stack the page is never shown, so it is deleted instead of being left
    // without an owner.
    if (platform::NavigationController *stack = navigationController())
        stack->pushViewController(page, true);
    else
        delete page;
}
