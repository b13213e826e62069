#include "live/LivePlayViewController.h"

#include "live/LiveDecisions.h"

#include "shell/PlayerPopups.h"

#include "components/imageloader/ImageLoader.h"
#include "resources/Images.h"

#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/Gesture.h"

#include <QUrl>

#include <utility>

namespace {

const QColor kListBlack(0, 0, 0, int(0.8 * 255 + 0.5));

void setStatusBarHidden(bool hidden)
{
    if (auto *app = platform::Application::shared())
        app->setStatusBarHidden(hidden);
}

QFont arial(qreal size)
{
    QFont font = platform::systemFont(size);
    font.setFamilies({QStringLiteral("Arial"), platform::systemFont(size).family()});
    return font;
}

platform::Label *whiteLabel(const QRectF &frame, QWidget *parent)
{
    auto *label = new platform::Label(frame, parent);
    label->setTextColor(Qt::white);
    label->setFont(arial(14));
    return label;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// LiveListSecondTableViewCell

LiveListSecondTableViewCell::LiveListSecondTableViewCell(qreal w)
    : platform::TableViewCell(platform::TableViewCellStyle::Default, kIdentifier)
{
    setSelectionStyle(platform::TableViewCellSelectionStyle::None);
    setBackgroundColor(Qt::transparent);
    m_blackView = new platform::View(QRectF(0, 0, w, LivePlayViewController::kListRowHeight), this);
    m_blackView->setBackgroundColor(Qt::black);
    m_numberLabel = whiteLabel(QRectF(0, 0, w / 10, 44), m_blackView);
    m_numberLabel->setTextAlignment(platform::TextAlignment::Center);
    const qreal lineX = m_numberLabel->frame().right() + 2;
    m_lineView = new platform::View(QRectF(lineX, 2, 2, 40), m_blackView);
    m_lineView->setBackgroundColor(Qt::white);
    const qreal textX = m_lineView->frame().right() + 5;
    const qreal textWidth = w - m_lineView->frame().right() - 15;
    m_channelName = whiteLabel(QRectF(textX, 2, textWidth, 18), m_blackView);
    m_progName = whiteLabel(QRectF(textX, 24, textWidth, 18), m_blackView);
}

// ---------------------------------------------------------------------------------------------
// LivePlayViewController

LivePlayViewController::LivePlayViewController(QObject *parent)
    : KVRBaseViewController(parent)
    , m_model(new LivePlayModel(this))
{
    connect(m_model, &LivePlayModel::titleChanged, this, [this](const QString &title) {
        if (m_playView)
            m_playView->name()->setText(title);
    });
    connect(m_model, &LivePlayModel::playRequested, this, [this](const QString &address) {
        if (m_playView)
            m_playView->setDataUrl(address);
    });
    connect(m_model, &LivePlayModel::failed, this, [this](const QString &message) { showError(message); });

    PlayerPans::Setup pans;
    // The right half begins at the middle of the surface the pan is on.
    pans.rightHalfFrom = [](platform::PanGestureRecognizer *pan) {
        const QWidget *surface = pan->view();
        return surface ? surface->width() / 2.0 : 0;
    };
    pans.brightnessFromScreen = true;
    pans.muteButton = [this]() -> platform::Button * { return m_playView ? m_playView->btnSound() : nullptr; };
    m_pans = new PlayerPans(std::move(pans), this);

    InterstitialFlow::Steps ad;
    ad.ask
        = [this] { components::AdInterstitial::sharedInterstitial(components::adApplicationKey())->setDelegate(this); };
    ad.show = [this] {
        if (!m_leaving)
            components::AdInterstitial::sharedInterstitial(components::adApplicationKey())->showInterstitial();
    };
    ad.setBackTouchable = [this](bool touchable) {
        if (m_playView)
            m_playView->btnBack()->setUserInteractionEnabled(touchable);
    };
    m_interstitial = new InterstitialFlow(std::move(ad), this);
}

LivePlayViewController::~LivePlayViewController()
{
    m_leaving = true;
    m_myTimer.invalidate();
    // The share panel sits on the window, not on this screen.
    delete m_share;
    if (m_playView) {
        m_playView->disconnect(this);
        m_playView->setRelease();
    }
    BufferingRingPopup::removeView();
}

void LivePlayViewController::viewDidLoad()
{
    KVRBaseViewController::viewDidLoad();
    view()->setBackgroundColor(Qt::black);
    m_isAdViewShown = true;
    addPlayView();
    addListTable();
    requestDatasAndPlay();
}

void LivePlayViewController::viewWillAppear(bool animated)
{
    KVRBaseViewController::viewWillAppear(animated);
    if (auto *app = platform::Application::shared())
        app->setIdleTimerDisabled(true);
    setStatusBarHidden(false);
}

void LivePlayViewController::addPlayView()
{
    // The screen's long side across, whichever way the screen is turned while it loads.
    const QRectF screen = platform::screenBounds();
    const qreal L = std::max(screen.width(), screen.height());
    const qreal S = std::min(screen.width(), screen.height());
    m_playView = new LivePlayView(QRectF(0, 0, L, S), view());
    m_playView->setBackgroundColor(Qt::black);
    bindPlayView();
    m_observing = true;
    m_playView->show();
}

void LivePlayViewController::addListTable()
{
    const QRectF screen = platform::screenBounds();
    const qreal L = std::max(screen.width(), screen.height());
    const qreal S = std::min(screen.width(), screen.height());
    m_tableView = new platform::TableView(QRectF(L * 2 / 3, 0, L / 3, S), platform::TableViewStyle::Grouped, view());
    m_tableView->setBackgroundColor(kListBlack);
    m_tableView->setSeparatorStyle(platform::TableViewCellSeparatorStyle::None);
    const qreal width = L / 3;
    m_tableView->registerCell(LiveListSecondTableViewCell::kIdentifier,
                              [width] { return new LiveListSecondTableViewCell(width); });
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
    m_tableView->setHidden(true);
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
    connect(v, &V::bufferingStarted, this, &LivePlayViewController::onBufferingStart);
    connect(v, &V::bufferingProgress, this, &LivePlayViewController::onBufferingUpdate);
    connect(v, &V::bufferingEnded, this, &LivePlayViewController::onBufferingEnd);
    connect(v, &V::backRequested, this, &LivePlayViewController::onBack);
    connect(v, &V::shareRequested, this, &LivePlayViewController::onShareClick);
    connect(v, &V::listRequested, this, &LivePlayViewController::onListClick);
    connect(v, &V::reloadRequested, this, &LivePlayViewController::onReload);
    connect(v, &V::playRequested, this, &LivePlayViewController::onPlayClick);
    connect(v, &V::soundRequested, this, &LivePlayViewController::onSoundClick);
    connect(v, &V::surfaceTapped, this, &LivePlayViewController::onSingleTap);
    connect(v, &V::surfaceDoubleTapped, this, &LivePlayViewController::onDoubleTap);
    connect(v, &V::panned, this, [this](platform::PanGestureRecognizer *pan) { m_pans->handle(pan, m_playView); });
}

// ---------------------------------------------------------------------------------------------
// Channel detail and the title

void LivePlayViewController::requestDatasAndPlay()
{
    m_model->requestDatasAndPlay();
}

void LivePlayViewController::checkAndUpdateTheName()
{
    if (!m_playView)
        return;
    if (const std::optional<QString> title = m_model->programmeTitleNow())
        m_playView->name()->setText(*title);
}

// ---------------------------------------------------------------------------------------------
// Bars

void LivePlayViewController::setTopBarHidden(bool hidden)
{
    if (!m_playView)
        return;
    m_playView->backShareListView()->setHidden(hidden);
    if (!m_observing)
        return;
    if (hidden) {
        if (m_adView)
            m_adView->setHidden(true);
        setStatusBarHidden(true);
    } else {
        setStatusBarHidden(false);
        checkAndUpdateTheName();
        if (m_adView)
            m_adView->setHidden(false);
    }
}

void LivePlayViewController::hidTwoView()
{
    if (!m_playView)
        return;
    setTopBarHidden(true);
    m_playView->operationView()->setHidden(true);
}

void LivePlayViewController::HidTable()
{
    if (m_tableView)
        m_tableView->setHidden(true);
}

void LivePlayViewController::scheduleHiding()
{
    // A timer that is replaced is not stopped: an earlier one that fires only hides the bars.
    QPointer<LivePlayViewController> self(this);
    m_myTimer = platform::Scheduler::shared().schedule(
        Live::kBarsHideMs, false,
        [self] {
            if (self)
                self->hidTwoView();
        },
        this);
}

void LivePlayViewController::onSingleTap()
{
    if (!m_playView)
        return;
    HidTable();
    platform::View *bottom = m_playView->operationView();
    if (bottom->isHidden()) {
        bottom->setHidden(false);
        scheduleHiding();
    } else {
        // The timer fires at the next turn of the event loop, after the top bar below.
        m_myTimer.setFireDate(0);
        bottom->setHidden(true);
    }
    setTopBarHidden(!m_playView->backShareListView()->isHidden());
}

void LivePlayViewController::onDoubleTap()
{
    if (!m_playView)
        return;
    setTopBarHidden(false);
    m_playView->operationView()->setHidden(false);
    auto *player = m_playView->myMedia();
    if (!player)
        return;
    if (player->isPlaying()) {
        player->pause();
        AdViewInsertView();
    } else {
        scheduleHiding();
        player->start();
    }
}

void LivePlayViewController::onPlayClick()
{
    auto *player = m_playView ? m_playView->myMedia() : nullptr;
    if (!player)
        return;
    if (player->isPlaying()) {
        player->pause();
        AdViewInsertView();
    } else {
        player->start();
    }
}

void LivePlayViewController::onPrepared()
{
    if (!m_playView)
        return;
    scheduleHiding();
    if (m_isAdViewShown) {
        AdViewInsertView();
        m_isAdViewShown = false;
    }
    platform::View *area = m_playView->adViewBanner();
    if (!m_adView) {
        m_adView = new components::AdBannerView(components::adApplicationKey(), 1, this, 128);
        // The banner fills the banner area.
        m_adView->setFrame(QRectF(QPointF(0, 0), area->frame().size()));
    }
    const QObjectList children = area->children();
    for (QObject *child : children) {
        if (child != m_adView && child->isWidgetType())
            delete child;
    }
    area->addSubview(m_adView);
    m_adView->setHidden(m_playView->backShareListView()->isHidden());
    if (auto *player = m_playView->myMedia())
        player->start();
}

// ---------------------------------------------------------------------------------------------
// Side channel list

int LivePlayViewController::numberOfRows(platform::TableView *, int)
{
    return int(m_model->listArray().size());
}

platform::TableViewCell *LivePlayViewController::cellForRow(platform::TableView *tableView,
                                                            const platform::IndexPath &path)
{
    auto *cell = static_cast<LiveListSecondTableViewCell *>(
        tableView->dequeueReusableCell(LiveListSecondTableViewCell::kIdentifier, path));
    const QJsonObject channel = m_model->listArray().at(path.row).toObject();
    cell->numberLabel()->setText(QString::number(path.row + 1));
    cell->channelName()->setText(ReplyValue::textAt(channel, "Name").value_or(QString()));
    cell->progName()->setText(ReplyValue::textAt(channel, "NowProgram").value_or(QString()));
    return cell;
}

void LivePlayViewController::onListClick()
{
    if (!m_playView || !m_tableView)
        return;
    hidTwoView();
    QPointer<platform::TableView> list(m_tableView);
    list->setAlpha(0);
    list->setHidden(false);
    list->raise();
    platform::Animation::animate(200, [list] {
        if (list)
            list->setAlpha(1);
    });
}

void LivePlayViewController::didSelectRow(platform::TableView *tableView, const platform::IndexPath &path)
{
    if (!m_model->pick(path.row))
        return;
    dropChannel();
    if (auto *cell = qobject_cast<LiveListSecondTableViewCell *>(tableView->cellForRow(path))) {
        QPointer<platform::View> black(cell->blackView());
        platform::Animation::animate(
            300,
            [black] {
                if (black)
                    black->setBackgroundColor(Qt::gray);
            },
            [black](bool) {
                if (black)
                    black->setBackgroundColor(Qt::black);
            });
    }
    QPointer<LivePlayViewController> self(this);
    platform::Scheduler::shared().after(
        Live::kListHideAfterPickMs,
        [self] {
            if (self)
                self->HidTable();
        },
        this);
    requestDatasAndPlay();
}

// ---------------------------------------------------------------------------------------------
// Sound, brightness, reload

void LivePlayViewController::onSoundClick()
{
    if (!m_playView)
        return;
    m_pans->toggleMute();
}

void LivePlayViewController::onReload()
{
    dropChannel();
    requestDatasAndPlay();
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
// Player events

void LivePlayViewController::onCannotPlay()
{
    // The buffering ring would wait for an end of buffering that no longer comes.
    if (m_playView)
        m_playView->stopLoadingProVideoView();
    showError(Live::kCannotPlay);
}

void LivePlayViewController::onBufferingStart()
{
    if (!m_playView)
        return;
    if (auto *player = m_playView->myMedia())
        player->pause();
    m_playView->showLoadingProVideoView();
}

void LivePlayViewController::onBufferingUpdate()
{
    if (!m_playView)
        return;
    if (auto *player = m_playView->myMedia())
        m_playView->setprogressf(player->getBufferProgress() / 100.0);
}

void LivePlayViewController::onBufferingEnd()
{
    if (!m_playView)
        return;
    if (auto *player = m_playView->myMedia())
        player->start();
    m_playView->stopLoadingVideo();
    m_playView->stopLoadingProVideoView();
}

// ---------------------------------------------------------------------------------------------
// Interstitial ad

void LivePlayViewController::AdViewInsertView()
{
    // Each ask holds the back button anew, until its ad expires or is dismissed or 3.3 s pass.
    m_interstitial->request();
}

void LivePlayViewController::adInterstitialDidExpire(components::AdInterstitial *)
{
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
    auto *panel = new KVRVideoShareView(m_playView->frame(), m_shareRows.dataArray, m_shareRows.imgs);
    panel->setDelegate(this);
    m_share = panel;
    m_playView->operationView()->setHidden(true);
    setTopBarHidden(true);
    panel->showShareHorizontalView(m_playView);
}

void LivePlayViewController::KVRVideoShareViewDidSelectItem(KVRVideoShareView *view, platform::CollectionView *,
                                                            const platform::IndexPath &indexPath)
{
    shareViewWithType(view ? m_shareRows.targets : VideoShareRows::current().targets, indexPath.row);
}

void LivePlayViewController::shareViewWithType(const QList<components::ShareTarget> &targets, int row)
{
    if (row < 0 || row >= targets.size())
        return;
    const components::ShareTarget target = targets.at(row);
    const QJsonObject channel = m_model->modelDic();
    QPointer<LivePlayViewController> self(this);
    auto post = [self, target, channel](const QImage &loaded) {
        if (!self)
            return;
        // A picture that cannot be had is replaced by the placeholder, as on the title page.
        const QImage image = loaded.isNull() ? resources::image(QStringLiteral("分享图标")).toImage() : loaded;
        components::ShareKit::shared().postSNS({target}, Live::shareText(channel), image, self.data(),
                                               [self](const components::ShareResponse &response) {
                                                   if (!self)
                                                       return;
                                                   if (self->m_share)
                                                       self->m_share->removeShareHorizontalView();
                                                   if (response.responseCode == components::ShareResponse::Success)
                                                       self->showSuccess(QStringLiteral("分享成功"));
                                               });
    };
    const QUrl picture(ReplyValue::textAt(channel, "Picture").value_or(QString()));
    components::ImageLoader::shared()->loadImage(picture, components::ImageLoader::NoOptions, this,
                                                 [post](const QImage &image, const QUrl &) { post(image); });
}

// ---------------------------------------------------------------------------------------------
// Back

bool LivePlayViewController::answerBackInput()
{
    if (m_tableView && !m_tableView->isHidden())
        HidTable();
    else if (m_playView && !m_leaving && m_playView->btnBack()->userInteractionEnabled())
        onBack();
    return true;
}

void LivePlayViewController::onBack()
{
    if (m_leaving)
        return;
    m_leaving = true;
    m_myTimer.invalidate();
    m_myTimer = platform::Timer();
    if (auto *app = platform::Application::shared())
        app->setIdleTimerDisabled(false);
    m_observing = false;
    if (m_playView)
        m_playView->setRelease();
    if (auto *interstitial = components::AdInterstitial::sharedInterstitial(components::adApplicationKey());
        interstitial->isShowing())
        interstitial->cancel();
    setStatusBarHidden(false);
    dismissViewController(true);
}
