#include "platform/ui/Application.h"

#include "platform/ui/Animation.h"
#include "platform/ui/BackInput.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Scheduler.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

#include "platform/foundation/BundleIdentifier.h"
#include "platform/foundation/DeviceIdentity.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QPainter>
#include <QTime>
#include <QWindowStateChangeEvent>

namespace platform {

// ---- StatusBar ----

// The 20-point strip with the carrier, the time and the battery, drawn over the window.
class StatusBar : public QWidget
{
public:
    explicit StatusBar(QWidget *parent)
        : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        Scheduler::shared().schedule(
            30000, true, [this] { update(); }, this);
    }
    StatusBarStyle style = StatusBarStyle::LightContent;
    StatusBarNetwork network = StatusBarNetwork::Unknown;

protected:
    QString networkName() const;

    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor ink = style == StatusBarStyle::LightContent ? Qt::white : Qt::black;
        QFont f = font();
        f.setPixelSize(12);
        f.setBold(true);
        p.setFont(f);
        p.setPen(ink);
        const QRect r = rect();
        p.drawText(r, Qt::AlignCenter, QTime::currentTime().toString(QStringLiteral("HH:mm")));
        f.setBold(false);
        p.setFont(f);
        // Signal bars and the network name on the left; hollow bars without a network.
        for (int i = 0; i < 5; ++i) {
            const QRectF bar(6 + i * 4, 13 - i * 1.6, 3, 3 + i * 1.6);
            if (network == StatusBarNetwork::None)
                p.fillRect(QRectF(bar.left(), bar.bottom() - 1, bar.width(), 1), ink);
            else
                p.fillRect(bar, ink);
        }
        p.drawText(QRect(30, 0, 80, r.height()), Qt::AlignVCenter | Qt::AlignLeft, networkName());
        // Battery on the right.
        const QRectF battery(r.width() - 32, 6, 22, 9);
        p.setPen(QPen(ink, 1));
        p.drawRoundedRect(battery, 2, 2);
        p.fillRect(battery.adjusted(2, 2, -2, -2), ink);
        p.fillRect(QRectF(battery.right() + 1, 9, 2, 3), ink);
    }
};

QString StatusBar::networkName() const
{
    switch (network) {
    case StatusBarNetwork::WiFi:
        return QStringLiteral("Wi-Fi");
    case StatusBarNetwork::Cellular:
        return QStringLiteral("4G");
    case StatusBarNetwork::None:
        return QStringLiteral("无服务");
    case StatusBarNetwork::Unknown:
        break;
    }
    return {};
}

// The dimming layer for screen brightness; it takes no touches.
class Dimmer : public QWidget
{
public:
    explicit Dimmer(QWidget *parent)
        : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }
    qreal level = 0;

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (level <= 0)
            return;
        QPainter p(this);
        p.fillRect(rect(), QColor(0, 0, 0, int(level * 255)));
    }
};

// ---- Window ----

Window::Window(QWidget *parent)
    : QWidget(parent)
{
    setWindowTitle(QStringLiteral("Corvanta"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);
    setFixedSize(PortraitWidth, PortraitHeight);
    setFocusPolicy(Qt::StrongFocus);
    m_statusBar = new StatusBar(this);
    m_dimmer = new Dimmer(this);
    connect(Device::current(), &Device::orientationChanged, this, [this](InterfaceOrientation o) { turn(o, false); });
    connect(Device::current(), &Device::brightnessChanged, this, [this](qreal value) {
        static_cast<Dimmer *>(m_dimmer)->level = (1 - value) * 0.8;
        m_dimmer->update();
    });
    static_cast<Dimmer *>(m_dimmer)->level = (1 - Device::current()->brightness()) * 0.8;
    layoutContent();
    qApp->installEventFilter(this);
}

Window::~Window()
{
    delete m_root.data();
}

ViewController *Window::rootViewController() const
{
    return m_root;
}

void Window::setRootViewController(ViewController *controller)
{
    if (m_root == controller)
        return;
    ViewController *old = m_root;
    m_root = controller;
    if (old) {
        old->beginAppearanceTransition(false, false);
        if (old->m_view)
            old->m_view->hide();
        old->endAppearanceTransition();
        old->deleteLater();
    }
    if (!controller)
        return;
    controller->setParent(this);
    View *v = controller->view();
    addSubview(this, v);
    v->setFrame(QRectF(rect()));
    v->lower();
    const bool shown = isVisible();
    if (shown)
        controller->beginAppearanceTransition(true, false);
    updateStatusBarAppearance();
    layoutContent();
    if (shown)
        controller->endAppearanceTransition();
}

void Window::makeKeyAndVisible()
{
    const bool wasVisible = isVisible();
    show();
    activateWindow();
    if (!wasVisible && m_root) {
        m_root->beginAppearanceTransition(true, false);
        m_root->endAppearanceTransition();
    }
}

ViewController *Window::topViewController() const
{
    ViewController *top = m_root;
    while (top && top->presentedViewController())
        top = top->presentedViewController();
    return top;
}

ViewController *Window::orientationOwner() const
{
    // Containers answer for their shown child themselves.
    return topViewController();
}

bool Window::rotateTo(InterfaceOrientation orientation)
{
    return turn(orientation, false);
}

bool Window::forceRotateTo(InterfaceOrientation orientation)
{
    return turn(orientation, true);
}

void Window::attemptRotationToDeviceOrientation()
{
    turn(Device::current()->orientation(), false);
}

bool Window::turn(InterfaceOrientation orientation, bool forced)
{
    if (orientation == InterfaceOrientation::Unknown)
        return false;
    if (orientation == m_orientation)
        return true;
    ViewController *owner = orientationOwner();
    if (owner) {
        if (!(owner->supportedInterfaceOrientations() & maskOf(orientation)))
            return false;
        if (!forced && !owner->shouldAutorotate())
            return false;
    }
    const InterfaceOrientation from = m_orientation;
    // Every shown screen is told: the presented ones and those inside containers.
    QList<QPointer<ViewController>> told;
    std::function<void(ViewController *)> collect = [&](ViewController *c) {
        told.append(c);
        for (ViewController *child : c->appearanceChildren())
            collect(child);
    };
    for (ViewController *c = m_root; c; c = c->presentedViewController())
        collect(c);
    for (const auto &c : told) {
        if (c)
            c->willRotateToInterfaceOrientation(orientation, 300);
    }
    m_orientation = orientation;
    const QSize size
        = isLandscape(orientation) ? QSize(PortraitHeight, PortraitWidth) : QSize(PortraitWidth, PortraitHeight);
    for (const auto &c : told) {
        if (c)
            c->viewWillTransitionToSize(QSizeF(size));
    }
    setFixedSize(size);
    layoutContent();
    for (const auto &c : told) {
        if (c)
            c->willAnimateRotationToInterfaceOrientation(orientation, 300);
    }
    for (const auto &c : told) {
        if (c)
            c->didRotateFromInterfaceOrientation(from);
    }
    updateStatusBarAppearance();
    emit orientationChanged(orientation);
    return true;
}

void Window::presentationStarted(ViewController *)
{
    // The screen now on top may not allow the present orientation: turn to one it does.
    ViewController *top = orientationOwner();
    if (top && !(top->supportedInterfaceOrientations() & maskOf(m_orientation))) {
        const InterfaceOrientation device = Device::current()->orientation();
        if (top->supportedInterfaceOrientations() & maskOf(device))
            turn(device, true);
        else
            turn(top->preferredInterfaceOrientationForPresentation(), true);
    }
    updateStatusBarAppearance();
    layoutContent();
}

void Window::setAlpha(qreal alpha)
{
    alpha = std::clamp(alpha, 0.0, 1.0);
    if (Animation::isRecording()) {
        const qreal from = m_alpha;
        Animation::record(this, "alpha", [this, from, alpha](qreal t) { setAlpha(from + (alpha - from) * t); });
        return;
    }
    m_alpha = alpha;
    setWindowOpacity(alpha);
}

bool Window::statusBarHidden() const
{
    return m_statusBar->isHidden();
}

void Window::setStatusBarHidden(bool hidden)
{
    m_statusBar->setHidden(hidden);
}

StatusBarNetwork Window::statusBarNetwork() const
{
    return static_cast<StatusBar *>(m_statusBar)->network;
}

void Window::setStatusBarNetwork(StatusBarNetwork network)
{
    static_cast<StatusBar *>(m_statusBar)->network = network;
    m_statusBar->update();
}

StatusBarStyle Window::statusBarStyle() const
{
    return static_cast<StatusBar *>(m_statusBar)->style;
}

void Window::setStatusBarStyle(StatusBarStyle style)
{
    static_cast<StatusBar *>(m_statusBar)->style = style;
    m_statusBar->update();
}

void Window::updateStatusBarAppearance()
{
    if (ViewController *top = orientationOwner()) {
        setStatusBarStyle(top->preferredStatusBarStyle());
        setStatusBarHidden(top->prefersStatusBarHidden());
    }
}

QWidget *Window::overlayParent()
{
    return this;
}

void Window::layoutContent()
{
    const QRect r = rect();
    for (ViewController *c = m_root; c; c = c->presentedViewController()) {
        if (c->m_view)
            c->m_view->setFrame(QRectF(r));
    }
    m_statusBar->setGeometry(0, 0, r.width(), StatusBarHeight);
    m_statusBar->raise();
    m_dimmer->setGeometry(r);
    m_dimmer->raise();
}

void Window::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutContent();
}

bool Window::event(QEvent *event)
{
    // Keep the status bar and the dimmer above whatever is added to the window.
    if (event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildPolished) {
        if (m_statusBar && m_dimmer) {
            m_statusBar->raise();
            m_dimmer->raise();
        }
    }
    return QWidget::event(event);
}

bool Window::goBack()
{
    if (cancelTopOverlay(this))
        return true;
    // The navigation stack in view: the top screen's, through the selected tab.
    ViewController *top = topViewController();
    while (top) {
        if (auto *navigation = qobject_cast<NavigationController *>(top))
            return navigation->popAsEdgeSwipe();
        auto *tabs = qobject_cast<TabBarController *>(top);
        top = tabs ? tabs->selectedViewController() : nullptr;
    }
    return false;
}

bool Window::eventFilter(QObject *watched, QEvent *event)
{
    // Escape, Alt+Left and the mouse's back button go back as the edge swipe does, or close the
    // alert or sheet that shows.
    if (isBackInput(event) && watched->isWidgetType() && static_cast<QWidget *>(watched)->window() == this
        && goBack()) {
        event->accept();
        return true;
    }
    // Ctrl+R turns the device a quarter turn clockwise, Ctrl+Shift+R back, whichever widget of
    // this window has the keyboard.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()
        && static_cast<QWidget *>(watched)->window() == this) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_R && (key->modifiers() & Qt::ControlModifier) && !key->isAutoRepeat()) {
            static const InterfaceOrientation clockwise[]
                = {InterfaceOrientation::Portrait, InterfaceOrientation::LandscapeLeft,
                   InterfaceOrientation::PortraitUpsideDown, InterfaceOrientation::LandscapeRight};
            const InterfaceOrientation current = Device::current()->orientation();
            int index = 0;
            for (int i = 0; i < 4; ++i) {
                if (clockwise[i] == current)
                    index = i;
            }
            index = (index + ((key->modifiers() & Qt::ShiftModifier) ? 3 : 1)) % 4;
            Device::current()->setOrientation(clockwise[index]);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void Window::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    Application *app = Application::shared();
    if (!app || app->keyWindow() != this)
        return;
    if (event->type() == QEvent::WindowStateChange) {
        if (windowState() & Qt::WindowMinimized) {
            app->enterBackground();
        } else if (app->applicationState() == ApplicationState::Background) {
            app->enterForeground();
            app->becomeActive();
        }
    } else if (event->type() == QEvent::ActivationChange) {
        if (isActiveWindow())
            app->becomeActive();
        else if (app->applicationState() == ApplicationState::Active)
            app->resignActive();
    }
}

QRectF screenBounds()
{
    if (Application::shared() && Application::shared()->keyWindow())
        return QRectF(QPointF(0, 0), QSizeF(Application::shared()->keyWindow()->size()));
    return QRectF(0, 0, Window::PortraitWidth, Window::PortraitHeight);
}

// ---- Application ----

namespace {
Application *g_application = nullptr;
}

struct Application::Task
{
    int id = 0;
    Timer expiry;
};

Application::Application(int &argc, char **argv)
{
    if (!QApplication::instance())
        m_ownedApp = std::make_unique<QApplication>(argc, argv);
    g_application = this;
    installFontTable();
}

Application::~Application()
{
    for (auto &task : m_tasks)
        task->expiry.invalidate();
    delete m_window.data();
    if (g_application == this)
        g_application = nullptr;
}

Application *Application::shared()
{
    return g_application;
}

void Application::launch(const LaunchOptions &options)
{
    if (m_launched)
        return;
    m_launched = true;
    if (!m_window)
        m_window = new Window;
    if (m_delegate)
        m_delegate->didFinishLaunchingWithOptions(this, options);
    m_window->makeKeyAndVisible();
    becomeActive();
}

int Application::exec(const LaunchOptions &options)
{
    launch(options);
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { terminate(); });
    return QApplication::exec();
}

void Application::terminate()
{
    if (m_terminated)
        return;
    m_terminated = true;
    if (m_delegate)
        m_delegate->willTerminate(this);
}

void Application::resignActive()
{
    if (m_state != ApplicationState::Active)
        return;
    m_state = ApplicationState::Inactive;
    if (m_delegate)
        m_delegate->willResignActive(this);
    emit stateChanged(m_state);
}

void Application::becomeActive()
{
    if (m_state == ApplicationState::Active || m_terminated)
        return;
    if (m_state == ApplicationState::Background)
        enterForeground();
    m_state = ApplicationState::Active;
    if (m_delegate)
        m_delegate->didBecomeActive(this);
    emit stateChanged(m_state);
}

void Application::enterBackground()
{
    if (m_state == ApplicationState::Background)
        return;
    resignActive();
    m_state = ApplicationState::Background;
    if (m_delegate)
        m_delegate->didEnterBackground(this);
    emit stateChanged(m_state);
}

void Application::enterForeground()
{
    if (m_state != ApplicationState::Background)
        return;
    m_state = ApplicationState::Inactive;
    if (m_delegate)
        m_delegate->willEnterForeground(this);
    emit stateChanged(m_state);
}

bool Application::canOpenURL(const QUrl &url) const
{
    // Only web addresses leave the application; other schemes would start arbitrary
    // desktop handlers or open local files.
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (scheme == u"http" || scheme == u"https");
}

bool Application::openURL(const QUrl &url)
{
    if (!canOpenURL(url))
        return false;
    if (m_openHandler)
        return m_openHandler(url);
    return QDesktopServices::openUrl(url);
}

bool Application::handleIncomingURL(const QUrl &url, const QString &sourceApplication)
{
    return m_delegate && m_delegate->openURL(this, url, sourceApplication);
}

void Application::registerForRemoteNotifications(unsigned typesMask)
{
    m_notificationTypes = typesMask;
}

void Application::deliverDeviceToken(const QByteArray &token)
{
    if (m_delegate)
        m_delegate->didRegisterForRemoteNotificationsWithDeviceToken(this, token);
}

void Application::deliverRemoteNotification(const QVariantMap &userInfo)
{
    if (m_delegate)
        m_delegate->didReceiveRemoteNotification(this, userInfo);
}

void Application::setApplicationIconBadgeNumber(int number)
{
    number = std::max(0, number);
    if (number == m_badge)
        return;
    m_badge = number;
    emit badgeChanged(number);
}

int Application::beginBackgroundTask(std::function<void()> expirationHandler)
{
    auto task = std::make_shared<Task>();
    task->id = m_nextTask++;
    const int id = task->id;
    task->expiry = Scheduler::shared().schedule(
        BackgroundTimeMs, false,
        [this, id, handler = std::move(expirationHandler)] {
            if (isBackgroundTaskRunning(id) && handler)
                handler();
        },
        this);
    m_tasks.push_back(task);
    return id;
}

void Application::endBackgroundTask(int identifier)
{
    std::erase_if(m_tasks, [identifier](const auto &task) {
        if (task->id != identifier)
            return false;
        task->expiry.invalidate();
        return true;
    });
}

bool Application::isBackgroundTaskRunning(int identifier) const
{
    return std::any_of(m_tasks.begin(), m_tasks.end(), [identifier](const auto &t) { return t->id == identifier; });
}

void Application::setIdleTimerDisabled(bool disabled)
{
    if (m_idleTimerDisabled == disabled)
        return;
    m_idleTimerDisabled = disabled;
    emit idleTimerChanged(disabled);
}

bool Application::isStatusBarHidden() const
{
    return m_window && m_window->statusBarHidden();
}

void Application::setStatusBarHidden(bool hidden)
{
    if (m_window)
        m_window->setStatusBarHidden(hidden);
}

InterfaceOrientation Application::statusBarOrientation() const
{
    return m_window ? m_window->orientation() : InterfaceOrientation::Portrait;
}

QString Application::bundleIdentifier() const
{
    return QString::fromLatin1(kBundleIdentifier);
}

// ---- Device ----

Device::Device() = default;

Device *Device::current()
{
    static Device *device = new Device;
    return device;
}

void Device::setOrientation(InterfaceOrientation orientation)
{
    if (orientation == InterfaceOrientation::Unknown)
        return;
    // Told even when unchanged: the window may now be able to follow.
    m_orientation = orientation;
    emit orientationChanged(orientation);
}

void Device::setBrightness(qreal value)
{
    value = std::clamp(value, 0.0, 1.0);
    if (qFuzzyCompare(value + 1, m_brightness + 1))
        return;
    m_brightness = value;
    emit brightnessChanged(value);
}

QString Device::identifierForVendor() const
{
    return DeviceIdentity::vendorIdentifier();
}

// ---- SystemVolume ----

SystemVolume *SystemVolume::shared()
{
    static SystemVolume *volume = new SystemVolume;
    return volume;
}

void SystemVolume::setVolume(qreal value)
{
    value = std::clamp(value, 0.0, 1.0);
    if (qFuzzyCompare(value + 1, m_volume + 1))
        return;
    m_volume = value;
    emit volumeChanged(value);
}

// ---- Pasteboard ----

QString Pasteboard::string()
{
    return QGuiApplication::clipboard()->text();
}

void Pasteboard::setString(const QString &text)
{
    QGuiApplication::clipboard()->setText(text);
}

} // namespace platform
