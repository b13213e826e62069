#include "playerkit/PlayerSurfaceView.h"

#include "platform/overlays/ProgressDisplay.h"
#include "platform/ui/ViewController.h" // completes the types Application.h refers to
#include "resources/Images.h"
#include "shell/PlayerPopups.h"

namespace {

const QString kPlayImage = QStringLiteral("全屏播放-播放");
const QString kPauseImage = QStringLiteral("全屏播放-暂停");

QFont namedFont(const QString &family, qreal size, bool bold)
{
    QFont font = platform::systemFont(size, bold);
    font.setFamilies({family, platform::systemFont(size).family()});
    return font;
}

} // namespace

PlayerSurfaceView::PlayerSurfaceView(const QRectF &frame, QWidget *parent)
    : platform::View(frame, parent)
{
    m_VideoView = new platform::View(QRectF(QPointF(0, 0), frame.size()), this);
    m_VideoView->setBackgroundColor(Qt::black);
    addGuessLike();
}

PlayerSurfaceView::~PlayerSurfaceView() = default; // the player hold lets the player go

platform::Button *PlayerSurfaceView::imageButton(const QString &image, QWidget *parent)
{
    auto *button = new platform::Button(platform::ButtonType::Custom, parent);
    button->setImage(resources::image(image));
    return button;
}

platform::View *PlayerSurfaceView::makeOperationView()
{
    m_operationView = new platform::View(this);
    m_operationView->setBackgroundColor(QColor(0, 0, 0, int(0.7 * 255 + 0.5)));
    return m_operationView;
}

platform::View *PlayerSurfaceView::makeAdViewBanner()
{
    m_adViewBanner = new platform::View(this);
    m_adViewBanner->setBackgroundColor(Qt::transparent);
    m_adViewBanner->setAlpha(0.3);
    return m_adViewBanner;
}

platform::Button *PlayerSurfaceView::makeBackButton(QWidget *bar)
{
    m_btnBack = imageButton(QStringLiteral("全屏播放-返回按钮"), bar);
    m_btnBack->addTarget([this](platform::Control *s) { backClick(s); }, platform::TouchUpInside, this);
    return m_btnBack;
}

platform::Label *PlayerSurfaceView::makeName(QWidget *bar, const QString &text)
{
    m_name = new platform::Label(bar);
    m_name->setText(text);
    m_name->setFont(namedFont(QStringLiteral("Helvetica"), 16, true));
    m_name->setTextColor(Qt::white);
    m_name->setTextAlignment(platform::TextAlignment::Justified);
    m_name->setUserInteractionEnabled(true);
    return m_name;
}

platform::Button *PlayerSurfaceView::makeShareButton(QWidget *bar)
{
    m_btnShare = imageButton(QStringLiteral("全屏播放-更多"), bar);
    m_btnShare->addTarget([this](platform::Control *s) { shareClick(s); }, platform::TouchUpInside, this);
    return m_btnShare;
}

platform::Button *PlayerSurfaceView::makeListButton(QWidget *bar)
{
    m_btnList = imageButton(QStringLiteral("全屏播放-选集列表"), bar);
    m_btnList->addTarget([this](platform::Control *s) { listClick(s); }, platform::TouchUpInside, this);
    return m_btnList;
}

platform::Button *PlayerSurfaceView::makePlayButton(QWidget *bar)
{
    m_btnPlay = imageButton(kPlayImage, bar);
    m_btnPlay->addTarget([this](platform::Control *s) { playClick(s); }, platform::TouchUpInside, this);
    return m_btnPlay;
}

void PlayerSurfaceView::addGuessLike()
{
    m_VideoView->setUserInteractionEnabled(true);
    m_singleTap = new platform::TapGestureRecognizer(m_VideoView,
                                                     [this](platform::GestureRecognizer *g) { handleSingleTap(g); });
    m_singleTap->setNumberOfTapsRequired(1);
    m_singleTap->setNumberOfTouchesRequired(1);
    m_doubleTap = new platform::TapGestureRecognizer(m_VideoView,
                                                     [this](platform::GestureRecognizer *g) { handleDoubleTap(g); });
    m_doubleTap->setNumberOfTapsRequired(2);
    m_doubleTap->setNumberOfTouchesRequired(1);
    // A double tap is never also a single tap.
    m_singleTap->requireGestureRecognizerToFail(m_doubleTap);
    m_pan = new platform::PanGestureRecognizer(m_VideoView,
                                               [this](platform::GestureRecognizer *g) { panGestureClick(g); });
}

void PlayerSurfaceView::addVideoPlay()
{
    m_hold.take(m_VideoView);
}

void PlayerSurfaceView::setDataUrl(const std::optional<QString> &url)
{
    m_hold.play(url);
}

void PlayerSurfaceView::setRelease()
{
    m_hold.release();
}

void PlayerSurfaceView::showLoadingVideo()
{
    platform::ProgressDisplay::showSpinner(m_VideoView, true);
}

void PlayerSurfaceView::stopLoadingVideo()
{
    platform::ProgressDisplay::hideSpinner(m_VideoView, true);
}

void PlayerSurfaceView::showLoadingProVideoView()
{
    BufferingRingPopup::showActivityWithProgressFloat(2.0, m_VideoView);
}

void PlayerSurfaceView::setprogressf(double fraction)
{
    BufferingRingPopup::setProgressFloat(fraction);
}

void PlayerSurfaceView::stopLoadingProVideoView()
{
    BufferingRingPopup::removeView();
}

// --- controls and gestures ----------------------------------------------------------------

void PlayerSurfaceView::updatePlayImageBeforeToggle()
{
    if (!m_btnPlay)
        return;
    const bool playing = m_hold.player() && m_hold.player()->isPlaying();
    m_btnPlay->setImage(resources::image(playing ? kPlayImage : kPauseImage));
}

void PlayerSurfaceView::backClick(QObject *)
{
    emit backRequested();
}

void PlayerSurfaceView::shareClick(QObject *)
{
    emit shareRequested();
}

void PlayerSurfaceView::listClick(QObject *)
{
    emit listRequested();
}

void PlayerSurfaceView::playClick(QObject *)
{
    updatePlayImageBeforeToggle();
    emit playRequested();
}

void PlayerSurfaceView::handleSingleTap(QObject *)
{
    emit surfaceTapped();
}

void PlayerSurfaceView::handleDoubleTap(QObject *)
{
    updatePlayImageBeforeToggle();
    emit surfaceDoubleTapped();
}

void PlayerSurfaceView::panGestureClick(QObject *sender)
{
    emit panned(qobject_cast<platform::PanGestureRecognizer *>(sender));
}

// --- notices ------------------------------------------------------------------------------

void PlayerSurfaceView::setupPlayerPreference(components::MediaPlayer *)
{
    emit playerSetUp();
}

void PlayerSurfaceView::didPrepared(components::MediaPlayer *, const QVariant &)
{
    if (m_btnPlay)
        m_btnPlay->setImage(resources::image(kPauseImage));
    emit prepared();
}

void PlayerSurfaceView::playbackComplete(components::MediaPlayer *, const QVariant &)
{
    emit ended();
}

void PlayerSurfaceView::error(components::MediaPlayer *, const QVariant &arg)
{
    emit failed(arg.toString());
}

void PlayerSurfaceView::seekComplete(components::MediaPlayer *, const QVariant &)
{
    emit seekCompleted();
}

void PlayerSurfaceView::bufferingStart(components::MediaPlayer *, const QVariant &)
{
    emit bufferingStarted();
}

void PlayerSurfaceView::bufferingUpdate(components::MediaPlayer *, const QVariant &arg)
{
    emit bufferingProgress(arg.toInt());
}

void PlayerSurfaceView::bufferingEnd(components::MediaPlayer *, const QVariant &)
{
    emit bufferingEnded();
}
