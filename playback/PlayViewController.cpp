#include "playback/PlayViewController.h"

#include "playback/HistoryWriter.h"
#include "playback/TitlePageAds.h"
#include "shell/ApplicationSlots.h"
#include "shell/PlayerPopups.h"

#include "service/AppSettings.h"
#include "service/FileManager.h"

#include "resources/Images.h"

#include "platform/overlays/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Device.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/View.h"

PlayViewController::PlayViewController(QObject *parent)
    : KVRBaseViewController(parent)
    , m_session(new TitlePlaybackSession(this))
    , m_controls(new TitleControlsBinder(this))
    , m_favourite(new FavouriteModel(this))
    , m_ads(new TitlePageAds(this))
    , m_info(new TitleInfoPanel(m_session, m_ads, this))
    , m_shareFlow(new TitleShareFlow(this))
{
    setHidesBottomBarWhenPushed(true);
    connect(m_favourite, &FavouriteModel::stateChanged, this,
            [this](FavouriteModel::State state) { setCollectedState(state); });
    bindSession();

    connect(m_controls, &TitleControlsBinder::positionChanged, this, [this](qint64 ms) { m_lastTickPosition = ms; });
    connect(m_controls, &TitleControlsBinder::pausedByUser, m_ads, &TitlePageAds::requestInterstitial);
    connect(m_controls, &TitleControlsBinder::fullScreenRequested, this, &PlayViewController::turnToLandscape);

    connect(m_info, &TitleInfoPanel::seriesPicked, this, [this](int row, int button) {
        const qint64 episode = m_session->pickSeries(row, button);
        stopCurrentPlayback();
        m_session->start(episode, 0);
    });
    connect(m_info, &TitleInfoPanel::varietyPicked, this, [this](qint64 index) {
        stopCurrentPlayback();
        m_session->start(m_session->pickIndex(index, false), 0);
    });
    connect(m_info, &TitleInfoPanel::relatedPicked, m_session, &TitlePlaybackSession::pickRelated);
    connect(m_info, &TitleInfoPanel::favouriteClicked, this, &PlayViewController::CollectClick);
    connect(m_info, &TitleInfoPanel::sourceClicked, this, &PlayViewController::sourceClick);
}

PlayViewController::~PlayViewController()
{
    m_leaving = true;
    m_session->close();
    m_controls->stop();
    // The panel sits on the window, not on the page.
    delete m_list;
    if (m_playView) {
        m_playView->disconnect(this);
        m_playView->setRelease();
    }
    if (auto *appSlots = ApplicationSlots::current(); appSlots && appSlots->KBackAppDelegate() == this)
        appSlots->setKBackAppDelegate(nullptr);
}

void PlayViewController::bindSession()
{
    TitlePlaybackSession *s = m_session;
    connect(s, &TitlePlaybackSession::titleChanged, this, [this] {
        // A related title: the old player goes and everything is built anew for the new one.
        if (m_playView) {
            m_playView->setRelease();
            m_playView->stopLoadingVideo();
        }
        m_controls->stop();
        // The new title's bars count towards hiding from its own start.
        m_controls->restartBarCount();
        subViewS();
        checkIsCollected();
    });
    connect(s, &TitlePlaybackSession::relatedChanged, m_info, &TitleInfoPanel::showRelated);
    connect(s, &TitlePlaybackSession::loadingEnded, this, &PlayViewController::hiddenLoading);
    connect(s, &TitlePlaybackSession::detailLoaded, this, [this] {
        if (m_playView)
            m_playView->setIsMultiset(m_session->episodes().size() > 1);
        m_info->showDetail();
    });
    connect(s, &TitlePlaybackSession::pageChanged, m_info, &TitleInfoPanel::showPage);
    connect(s, &TitlePlaybackSession::episodeChanged, m_info, &TitleInfoPanel::reload);
    connect(s, &TitlePlaybackSession::playAddress, this, [this](const QString &address) {
        if (m_playView)
            m_playView->setDataUrl(address);
    });
    connect(s, &TitlePlaybackSession::playLocalCopy, this, &PlayViewController::playLocalCopy);
    connect(s, &TitlePlaybackSession::noSource, this, [this] {
        if (m_playView)
            m_playView->stopLoadingVideo();
        const OptionalText notice = AppSettings::text(SettingsKey::NoticeContent);
        auto *alert = new platform::AlertView(QStringLiteral("视频无法播放"), notice.value_or(QString()), nullptr,
                                              QStringLiteral("确定"));
        alert->setBackButtonIndex(alert->cancelButtonIndex()); // it only acknowledges
        alert->show();
        if (m_playView)
            m_playView->stopLoadingPrompt();
    });
    connect(s, &TitlePlaybackSession::failed, this, &PlayViewController::showError);
}

// ---------------------------------------------------------------------------------------------
// Loading and layout

void PlayViewController::viewDidLoad()
{
    KVRBaseViewController::viewDidLoad();
    if (auto *appSlots = ApplicationSlots::current())
        appSlots->setKBackAppDelegate(this);

    showLoading();

    checkIsCollected();
    m_session->open();
    subViewS();
}

void PlayViewController::subViewS()
{
    const QRectF screen = platform::screenBounds();
    const qreal W = std::min(screen.width(), screen.height());
    const qreal H = std::max(screen.width(), screen.height());

    // A new title builds everything anew in place of the old layout.
    if (m_playView) {
        m_playView->disconnect(this);
        m_playView->setRelease();
        m_playView->hide();
        m_playView->deleteLater();
    }

    m_playView = new KVRPlayVideoView(QRectF(0, 0, W, H * 2 / 5), view());
    m_playView->setBackgroundColor(Qt::black);
    m_playView->name()->setText(Model() ? Model()->Name().value_or(QString()) : QString());
    m_controls->bind(m_playView);
    using V = KVRPlayVideoView;
    connect(m_playView, &V::prepared, this, &PlayViewController::onPrepared);
    connect(m_playView, &V::failed, this, &PlayViewController::onError);
    connect(m_playView, &V::ended, this, &PlayViewController::onComplete);
    connect(m_playView, &V::nextRequested, this, &PlayViewController::onComplete);
    connect(m_playView, &V::backRequested, this, &PlayViewController::onBack);
    connect(m_playView, &V::listRequested, this, &PlayViewController::onListClick);
    connect(m_playView, &V::shareRequested, m_shareFlow, &TitleShareFlow::share);
    connect(m_playView, &V::collectRequested, this, &PlayViewController::CollectClick);
    view()->addSubview(m_playView);
    m_playView->show();

    m_info->build(view(), m_playView->frame().bottom());
}

// ---------------------------------------------------------------------------------------------
// What plays

void PlayViewController::playLocalCopy(const QString &fileName)
{
    if (m_playView)
        m_playView->setDataSegments(FileManager::cachesDirectory() + QStringLiteral("/DownLoad/"), {fileName});
}

void PlayViewController::stopCurrentPlayback()
{
    if (!m_playView)
        return;
    m_playView->stopLoadingVideo();
    if (auto *player = m_playView->myMedia(); player && player->isPlaying())
        player->reset();
}

void PlayViewController::KVRListVideoWithAtIndex(KVRListVideoView *, const platform::IndexPath &indexPath)
{
    stopCurrentPlayback();
    m_session->start(m_session->pickIndex(indexPath.row, true), 0);
}

void PlayViewController::onPrepared()
{
    if (!m_playView)
        return;
    auto *player = m_playView->myMedia();
    m_playView->stopLoadingVideo();
    m_playView->stopLoadingPrompt();
    const TitlePlaybackSession::Prepared prepared = m_session->prepared(player ? player->getDuration() : 0);
    m_controls->startTicking(m_session->durationMs());
    if (player && prepared.seekTo > 0)
        player->seekTo(prepared.seekTo);
    if (prepared.first)
        m_ads->requestInterstitial();
    if (player)
        player->start();
}

void PlayViewController::onError()
{
    if (m_playView && m_playView->myMedia())
        m_playView->myMedia()->reset();
    m_session->playerFailed();
}

void PlayViewController::onComplete()
{
    if (!m_playView)
        return;
    const std::optional<qint64> next = m_session->advance();
    auto *player = m_playView->myMedia();
    if (player)
        player->pause();
    m_playView->stopLoadingVideo();
    if (!next)
        return;
    if (player)
        player->reset();
    m_session->start(*next, 0);
}

// ---------------------------------------------------------------------------------------------
// Panels, favourite and source

void PlayViewController::onListClick()
{
    if (!m_playView)
        return;
    m_playView->operationView()->setHidden(true);
    m_playView->backAndShare()->setHidden(true);
    m_playView->adViewBanner()->setHidden(true);
    platform::Application::setSharedStatusBarHidden(true);
    auto *panel = new KVRListVideoView(m_playView->frame(), m_session->episodes(), m_session->isVariety());
    m_list = panel;
    const PlayTitle::EpisodeCursor &cursor = m_session->cursor();
    panel->setMarkedIndex(cursor.rowInSegment + cursor.playInSegment * PlayTitle::kPageSize);
    panel->setDelegate(this);
    panel->showListHorizontalView(m_playView);
}

void PlayViewController::setCollectedState(FavouriteModel::State state)
{
    m_info->setFavouriteState(state, m_favourite->tag());
    if (m_playView && m_playView->btnCollect())
        m_playView->btnCollect()->setImage(resources::image(FavouriteModel::playerImage(state)));
}

void PlayViewController::checkIsCollected()
{
    if (!Model())
        return;
    m_favourite->setTitle(Model()->movieId(), Model()->ThirdType());
    m_favourite->checkIsCollected();
}

void PlayViewController::CollectClick()
{
    if (Model() && !m_leaving)
        m_favourite->CollectClick();
}

void PlayViewController::sourceClick()
{
    const SourceTableView::Addresses copy = m_session->sourceAddresses();
    auto *picker = new SourceTableView(QRectF(), copy);
    m_sourceTableView = picker;
    picker->setDelegate(this);
    picker->showsourceView(view());
}

void PlayViewController::sendBackPicture(const QString &logoAddress, int row, const QImage &image)
{
    if (!m_playView)
        return;
    if (auto *player = m_playView->myMedia())
        m_session->setResumePosition(player->getCurrentPosition());
    m_info->setSourceLogo(logoAddress, image);
    stopCurrentPlayback();
    m_session->pickSource(row);
}

// ---------------------------------------------------------------------------------------------
// Leaving, the background and being covered

void PlayViewController::onBack()
{
    if (TitleControlsBinder::landscapeNow()) {
        turnToPortrait();
        return;
    }
    goBack();
}

bool PlayViewController::answerBackInput()
{
    // The edge swipe is off on this page: the inputs are the back button's, or nobody's.
    if (m_playView && !m_leaving && m_playView->btnBack()->userInteractionEnabled())
        onBack();
    return true;
}

void PlayViewController::releasePlayer()
{
    m_session->close();
    if (m_playView)
        m_playView->setRelease();
    m_controls->stop();
    BufferingRingPopup::removeView();
}

void PlayViewController::goBack()
{
    if (m_leaving)
        return;
    m_ads->cancelInterstitial();
    if (m_playView && m_playView->myMedia())
        m_session->setResumePosition(m_playView->myMedia()->getCurrentPosition());
    m_session->recordHistory();
    m_leaving = true;
    releasePlayer();
    auto *navigation = navigationController();
    if (!navigation)
        return;
    if (m_isEvaluation && m_classController)
        navigation->popToViewController(m_classController, true);
    else
        navigation->popViewController(true);
}

void PlayViewController::OutApplication()
{
    if (!m_playView || m_leaving)
        return;
    // A player still to come has nothing to pause; the session records what it has.
    if (auto *player = m_playView->myMedia()) {
        if (player->isPlaying())
            player->pause();
        m_session->setResumePosition(player->getCurrentPosition());
    }
    m_session->recordHistory();
}

void PlayViewController::backApplication()
{
    if (!m_playView || m_leaving)
        return;
    // The position sampled for the background has served its record; left in place, the next
    // episode or source would start there.
    m_session->setResumePosition(0);
    if (auto *player = m_playView->myMedia(); player && player->isPrepared() && !player->isPlaying())
        player->start();
}

// ---------------------------------------------------------------------------------------------
// Rotation and appearance

platform::InterfaceOrientationMask PlayViewController::supportedInterfaceOrientations() const
{
    return platform::OrientationMaskAll;
}

bool PlayViewController::shouldAutorotateToInterfaceOrientation(platform::InterfaceOrientation orientation) const
{
    return platform::isLandscape(orientation);
}

bool PlayViewController::prefersStatusBarHidden() const
{
    return TitleControlsBinder::landscapeNow() && m_playView && m_playView->backAndShare()->isHidden();
}

void PlayViewController::willAnimateRotationToInterfaceOrientation(platform::InterfaceOrientation orientation, int)
{
    if (m_list)
        m_list->removeListHorizontalView();
    m_shareFlow->removePanel();
    if (platform::isLandscape(orientation))
        PortraitToLandscape();
    else
        toPortrait();
}

void PlayViewController::PortraitToLandscape()
{
    if (m_sourceTableView)
        m_sourceTableView->dismiss();
    if (!m_playView)
        return;
    const bool muted = platform::SystemVolume::shared()->volume() <= 0;
    m_playView->btnFullScreen()->setImage(
        resources::image(muted ? QStringLiteral("全屏播放-静音") : QStringLiteral("全屏播放-有声")));
    platform::Application::setSharedStatusBarHidden(m_playView->backAndShare()->isHidden());
    const QRectF screen = platform::screenBounds();
    m_playView->setFrame(
        QRectF(0, 0, std::max(screen.width(), screen.height()), std::min(screen.width(), screen.height())));
    m_info->setHidden(true);
    m_playView->raise();
    m_playView->HorizontalView();
    m_ads->placeLandscapeBanner();
}

void PlayViewController::toPortrait()
{
    if (!m_playView)
        return;
    m_playView->btnFullScreen()->setImage(resources::image(QStringLiteral("影片-全屏播放")));
    platform::Application::setSharedStatusBarHidden(false);
    const QRectF screen = platform::screenBounds();
    const qreal W = std::min(screen.width(), screen.height());
    const qreal H = std::max(screen.width(), screen.height());
    m_playView->setFrame(QRectF(0, 0, W, H * 2 / 5));
    m_info->setHidden(false);
    m_playView->PortraitView();
    m_info->reload();
}

void PlayViewController::viewWillAppear(bool animated)
{
    KVRBaseViewController::viewWillAppear(animated);
    if (auto *app = platform::Application::shared())
        app->setIdleTimerDisabled(true);
    if (auto *navigation = navigationController())
        navigation->setNavigationBarHidden(true, animated);
}

void PlayViewController::viewDidAppear(bool animated)
{
    KVRBaseViewController::viewDidAppear(animated);
    if (auto *navigation = navigationController())
        navigation->interactivePopGestureRecognizer()->setEnabled(false);
    if (m_session->isCovered() && !m_leaving && m_playView) {
        // Shown again: the player (which a screen on top may have used) plays what it had.
        m_playView->ensurePlayerSetUp();
        m_session->setCovered(false);
    }
}

void PlayViewController::viewWillDisappear(bool animated)
{
    KVRBaseViewController::viewWillDisappear(animated);
    if (auto *app = platform::Application::shared())
        app->setIdleTimerDisabled(false);
    if (auto *navigation = navigationController()) {
        navigation->setNavigationBarHidden(false, animated);
        navigation->interactivePopGestureRecognizer()->setEnabled(true);
    }
}

void PlayViewController::viewDidDisappear(bool animated)
{
    KVRBaseViewController::viewDidDisappear(animated);
    if (m_leaving || !m_playView)
        return;
    // Another screen covers the page: nothing is fetched for it until it shows again, when it
    // resumes where it was.
    if (auto *player = m_playView->myMedia()) {
        if (player->carrierView() != m_playView->VideoView()) {
            // A page on top has taken the shared player already: the last tick says where
            // this one was.
            if (m_controls->isTicking())
                m_session->setResumePosition(m_lastTickPosition);
        } else {
            if (player->isPrepared())
                m_session->setResumePosition(player->getCurrentPosition());
            player->reset();
        }
    } else {
        // The player has not come yet: what was kept for it is handed over again on showing.
        m_playView->resetPlayer();
    }
    m_playView->stopLoadingVideo();
    m_controls->stop();
    m_session->setCovered(true);
}
