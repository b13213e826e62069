/*
 * Runs the live player screen: it builds the play view and the hidden side channel list, routes
 * the session's answers to the view's title and player, and turns the view's signals into reloads,
 * channel switches, sharing and leaving. The session keeps the channel state and the controls
 * binder runs the bars, while this class keeps the order: on every switch or reload the current
 * channel is dropped before the next detail is requested. Interstitials go through an
 * InterstitialFlow whose steps are defined here. m_leaving is set by onBack or the destructor; it
 * stops a late show step and makes onBack run only once.
 */
#include "live/LivePlayViewController.h"

#include "live/LiveChannelCell.h"
#include "live/LiveDecisions.h"

#include "shell/PlayerPopups.h"

#include "components/imageloader/ImageLoader.h"
#include "resources/Images.h"

#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"

#include <QUrl>

namespace {

// 0.8 × 255 = 204.5; adding 0.5 and truncating gives an alpha of 204.
const QColor kListBlack(0, 0, 0, int(0.8 * 255 + 0.5));

components::AdInterstitial *interstitial()
{
    return components::AdInterstitial::sharedInterstitial(components::adApplicationKey());
}

// The screen's long and short side, whichever way the screen is turned while the page loads.
QSizeF landscapeScreen()
{
    // Taking the max and the min gives a landscape size even when the screen reports portrait
    // bounds: 375 × 812 becomes 812 × 375.
    const QRectF screen = platform::screenBounds();
    return {std::max(screen.width(), screen.height()), std::min(screen.width(), screen.height())};
}

} // namespace

LivePlayViewController::LivePlayViewController(QObject *parent)
    : KVRBaseViewController(parent)
    , m_session(new LivePlaySession(this))
    , m_controls(new LiveControlsBinder(this))
{
    // The session's signals are connected before viewDidLoad can request any detail, so no answer
    // is missed.
    bindSession();
    InterstitialFlow::Steps ad;
    ad.ask = [this] { interstitial()->setDelegate(this); };
    ad.show = [this] {
        // The show step can fire after leaving has begun; the flag makes it do nothing then.
        if (!m_leaving)
            interstitial()->showInterstitial();
    };
    ad.setBackTouchable = [this](bool touchable) {
        // The play view is held by a QPointer, so the lock step does nothing once the view is
        // gone.
        if (m_playView)
            m_playView->btnBack()->setUserInteractionEnabled(touchable);
    };
    m_interstitial = new InterstitialFlow(std::move(ad), this);
    // Showing or hiding the top bar drives the title and the banner, a tap on the surface closes
    // the side list, and a user's pause asks for an interstitial.
    connect(m_controls, &LiveControlsBinder::topBarHiddenChanged, this, &LivePlayViewController::onTopBarHiddenChanged);
    connect(m_controls, &LiveControlsBinder::surfaceTapped, this, &LivePlayViewController::hideChannelList);
    connect(m_controls, &LiveControlsBinder::pausedByUser, this, &LivePlayViewController::requestInterstitial);
}

LivePlayViewController::~LivePlayViewController()
{
    // Set first, so that any interstitial step that runs during teardown does not show an ad.
    m_leaving = true;
    m_controls->stop();
    // The binder is stopped and unbound before the view is released, so it no longer works on the
    // view.
    m_controls->bind(nullptr);
    // The share panel sits on the window, not on this screen.
    delete m_sharePanel;
    if (m_playView) {
        // Disconnecting stops the view's late signals from reaching a controller that is being
        // destroyed.
        m_playView->disconnect(this);
        m_playView->setRelease();
    }
    BufferingRingPopup::removeView();
}

void LivePlayViewController::viewDidLoad()
{
    KVRBaseViewController::viewDidLoad();
    view()->setBackgroundColor(Qt::black);
    // The first prepared channel then asks for an interstitial once; onPrepared clears this flag.
    m_interstitialDueAtStart = true;
    addPlayView();
    addChannelList();
    // This runs after addPlayView, so the title and address handlers find a view to update.
    m_session->requestDetail();
}

void LivePlayViewController::viewWillAppear(bool animated)
{
    KVRBaseViewController::viewWillAppear(animated);
    // The idle timer stays off while the player is on screen. onBack turns it back on.
    if (auto *app = platform::Application::shared())
        app->setIdleTimerDisabled(true);
    platform::Application::setSharedStatusBarHidden(false);
}

void LivePlayViewController::addPlayView()
{
    m_playView = new LivePlayView(QRectF(QPointF(0, 0), landscapeScreen()), view());
    m_playView->setBackgroundColor(Qt::black);
    bindPlayView();
    m_controls->bind(m_playView);
    m_playView->show();
}

void LivePlayViewController::addChannelList()
{
    const QSizeF screen = landscapeScreen();
    const qreal width = screen.width() / 3;
    // The list takes the right third at full height. On an 812-wide screen it starts at about 541
    // and is about 271 wide, and each cell gets that same width.
    m_channelList = new platform::TableView(QRectF(screen.width() * 2 / 3, 0, width, screen.height()),
                                            platform::TableViewStyle::Grouped, view());
    m_channelList->setBackgroundColor(kListBlack);
    m_channelList->setSeparatorStyle(platform::TableViewCellSeparatorStyle::None);
    m_channelList->registerCell(LiveChannelCell::kIdentifier, [width] { return new LiveChannelCell(width); });
    m_channelList->setDataSource(this);
    m_channelList->setDelegate(this);
    // The list starts hidden; onListClick shows it.
    m_channelList->setHidden(true);
}

void LivePlayViewController::bindSession()
{
    // All three handlers act only while the QPointer still holds the view.
    connect(m_session, &LivePlaySession::titleChanged, this, [this](const QString &title) {
        if (m_playView)
            m_playView->name()->setText(title);
    });
    connect(m_session, &LivePlaySession::playAddress, this, [this](const QString &address) {
        if (m_playView)
            m_playView->setDataUrl(address);
    });
    connect(m_session, &LivePlaySession::failed, this, [this](const QString &message) { showError(message); });
}

void LivePlayViewController::bindPlayView()
{
    using V = LivePlayView;
    LivePlayView *v = m_playView;
    connect(v, &V::prepared, this, &LivePlayViewController::onPrepared);
    // A live channel has no end of its own: a stream that ends has stopped, and says so as a
    // failure does (the reload button tries again).
    connect(v, &V::failed, this, &LivePlayViewController::onCannotPlay);
    connect(v, &V::ended, this, &LivePlayViewController::onCannotPlay);
    connect(v, &V::backRequested, this, &LivePlayViewController::onBack);
    connect(v, &V::shareRequested, this, &LivePlayViewController::onShareClick);
    connect(v, &V::listRequested, this, &LivePlayViewController::onListClick);
    connect(v, &V::reloadRequested, this, &LivePlayViewController::onReload);
}

void LivePlayViewController::onTopBarHiddenChanged(bool hidden)
{
    // The title is refreshed only when the bar shows, so the programme it names is the one on the
    // air at that moment.
    if (!hidden)
        m_session->refreshTitle();
    if (m_banner)
        m_banner->setHidden(hidden);
}

void LivePlayViewController::onPrepared()
{
    if (!m_playView)
        return;
    // Each prepared channel starts the countdown that hides the bars.
    m_controls->scheduleHidingBars();
    if (m_interstitialDueAtStart) {
        requestInterstitial();
        m_interstitialDueAtStart = false;
    }
    platform::View *area = m_playView->adViewBanner();
    if (!m_banner) {
        // The banner is created on the first prepare and reused on every later channel.
        m_banner = new components::AdBannerView(components::adApplicationKey(), 1, this, 128);
        // The banner fills the banner area.
        m_banner->setFrame(QRectF(QPointF(0, 0), area->frame().size()));
    }
    // The children are copied before deleting, and only widgets other than the banner are removed,
    // so the area ends up holding just the banner.
    const QObjectList children = area->children();
    for (QObject *child : children) {
        if (child != m_banner && child->isWidgetType())
            child->deleteLater();
    }
    area->addSubview(m_banner);
    // The banner matches the top bar, which may already be hidden when the channel becomes ready.
    m_banner->setHidden(m_playView->backShareListView()->isHidden());
    if (auto *player = m_playView->myMedia())
        player->start();
}

void LivePlayViewController::onCannotPlay()
{
    // The buffering ring would wait for an end of buffering that no longer comes.
    if (m_playView)
        m_playView->stopLoadingProVideoView();
    showError(Live::kCannotPlay);
}

void LivePlayViewController::onReload()
{
    // The channel is dropped before the request, so the old picture and ring are gone while the
    // answer is awaited.
    dropChannel();
    m_session->requestDetail();
}

void LivePlayViewController::dropChannel()
{
    if (!m_playView)
        return;
    if (auto *player = m_playView->myMedia())
        player->reset();
    // Its buffering will not end now.
    m_playView->stopLoadingProVideoView();
}

// ---------------------------------------------------------------------------------------------
// Side channel list

int LivePlayViewController::numberOfRows(platform::TableView *, int)
{
    // The row count is the length of the session's channel list; the section is ignored.
    return int(m_session->channels().size());
}

platform::TableViewCell *LivePlayViewController::cellForRow(platform::TableView *tableView,
                                                            const platform::IndexPath &path)
{
    auto *cell = static_cast<LiveChannelCell *>(tableView->dequeueReusableCell(LiveChannelCell::kIdentifier, path));
    const auto &channel = m_session->channels().at(path.row);
    // A null entry in the list is shown as a default channel model instead of being dereferenced.
    cell->show(path.row, channel ? *channel : LiveChannelModel());
    return cell;
}

std::optional<qreal> LivePlayViewController::heightForRow(platform::TableView *, const platform::IndexPath &)
{
    return LiveChannelCell::kHeight;
}

void LivePlayViewController::onListClick()
{
    if (!m_playView || !m_channelList)
        return;
    m_controls->hideBars();
    // The QPointer lets the animation block skip the fade if the list is destroyed before it runs.
    QPointer<platform::TableView> list(m_channelList);
    // The list is made transparent before it is unhidden and raised above the play view, then
    // fades to full over 200 ms.
    list->setAlpha(0);
    list->setHidden(false);
    list->raise();
    platform::Animation::animate(200, [list] {
        if (list)
            list->setAlpha(1);
    });
}

void LivePlayViewController::hideChannelList()
{
    if (m_channelList)
        m_channelList->setHidden(true);
}

void LivePlayViewController::didSelectRow(platform::TableView *tableView, const platform::IndexPath &path)
{
    // pick refuses a row outside the list, and then nothing else changes.
    if (!m_session->pick(path.row))
        return;
    // The old channel is dropped before the flash and before the new detail is requested.
    dropChannel();
    if (auto *cell = qobject_cast<LiveChannelCell *>(tableView->cellForRow(path)))
        cell->flash();
    platform::Scheduler::shared().after(
        Live::kListHideAfterPickMs, [this] { hideChannelList(); }, this);
    m_session->requestDetail();
}

// ---------------------------------------------------------------------------------------------
// Interstitial ad

void LivePlayViewController::requestInterstitial()
{
    // Each ask holds the back button anew, until its ad expires or is dismissed or 3.3 s pass.
    m_interstitial->request();
}

void LivePlayViewController::adInterstitialDidExpire(components::AdInterstitial *)
{
    // Expiry and dismissal both end the flow in the same way.
    m_interstitial->adEnded();
}

void LivePlayViewController::adInterstitialDidDismiss(components::AdInterstitial *)
{
    m_interstitial->adEnded();
}

// ---------------------------------------------------------------------------------------------
// Share

void LivePlayViewController::onShareClick()
{
    if (!m_playView)
        return;
    m_shareRows = VideoShareRows::current();
    // The panel is built with the play view's frame and the rows that were just read.
    auto *panel = new KVRVideoShareView(m_playView->frame(), m_shareRows.dataArray, m_shareRows.imgs);
    panel->setDelegate(this);
    m_sharePanel = panel;
    // Both bars are hidden while the panel covers the player.
    m_playView->operationView()->setHidden(true);
    m_controls->setTopBarHidden(true);
    panel->showShareHorizontalView(m_playView);
}

void LivePlayViewController::KVRVideoShareViewDidSelectItem(KVRVideoShareView *view, platform::CollectionView *,
                                                            const platform::IndexPath &indexPath)
{
    // With no view the current rows are used; otherwise the rows the panel was opened with.
    shareViewWithType(view ? m_shareRows.targets : VideoShareRows::current().targets, indexPath.row);
}

void LivePlayViewController::shareViewWithType(const QList<components::ShareTarget> &targets, int row)
{
    // A row outside the targets posts nothing.
    if (row < 0 || row >= targets.size())
        return;
    const components::ShareTarget target = targets.at(row);
    const QString text = Live::shareText(m_session->channel());
    // The post waits until the picture has loaded, so the share text and target are captured now.
    auto post = [this, target, text](const QImage &loaded) {
        // A picture that cannot be had is replaced by the placeholder, as on the title page.
        const QImage image = loaded.isNull() ? resources::image(QStringLiteral("分享图标")).toImage() : loaded;
        // The share answer can arrive after the controller is gone, so the callback checks a
        // QPointer first.
        QPointer<LivePlayViewController> self(this);
        components::ShareKit::shared().postSNS({target}, text, image, this,
                                               [self](const components::ShareResponse &response) {
                                                   if (!self)
                                                       return;
                                                   if (self->m_sharePanel)
                                                       self->m_sharePanel->removeShareHorizontalView();
                                                   if (response.responseCode == components::ShareResponse::Success)
                                                       self->showSuccess(QStringLiteral("分享成功"));
                                               });
    };
    const QUrl picture(m_session->channel().Picture().value_or(QString()));
    components::ImageLoader::shared()->loadImage(picture, components::ImageLoader::NoOptions, this,
                                                 [post](const QImage &image, const QUrl &) { post(image); });
}

// ---------------------------------------------------------------------------------------------
// Back

bool LivePlayViewController::answerBackInput()
{
    // The side list closes first; otherwise back is taken only while the button is enabled. The
    // result is true in every branch, so the input is always consumed.
    if (m_channelList && !m_channelList->isHidden())
        hideChannelList();
    else if (m_playView && !m_leaving && m_playView->btnBack()->userInteractionEnabled())
        onBack();
    return true;
}

void LivePlayViewController::onBack()
{
    // Only the first call leaves; later back taps and back inputs return here.
    if (m_leaving)
        return;
    m_leaving = true;
    // The steps run in order: the bars stop, the idle timer is restored, the player is released, a
    // showing interstitial is cancelled and the status bar is shown. Only then is the screen
    // dismissed.
    m_controls->stop();
    if (auto *app = platform::Application::shared())
        app->setIdleTimerDisabled(false);
    if (m_playView)
        m_playView->setRelease();
    if (auto *shown = interstitial(); shown->isShowing())
        shown->cancel();
    platform::Application::setSharedStatusBarHidden(false);
    dismissViewController(true);
}
