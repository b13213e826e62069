#include "playback/KVRPlayVideoView.h"

#include "platform/overlays/ProgressDisplay.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Device.h"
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

platform::Button *imageButton(const QString &image, QWidget *parent)
{
    auto *button = new platform::Button(platform::ButtonType::Custom, parent);
    button->setImage(resources::image(image));
    return button;
}

platform::Label *timeLabel(QWidget *parent)
{
    auto *label = new platform::Label(parent);
    label->setText(QStringLiteral("00:00:00"));
    label->setFont(platform::systemFont(9));
    label->setTextColor(Qt::white);
    return label;
}

qreal rightEdge(const QWidget *widget)
{
    return platform::frameOf(widget).right();
}

} // namespace

KVRPlayVideoView::KVRPlayVideoView(const QRectF &frame, QWidget *parent)
    : platform::View(frame, parent)
{
    buildLayout();
    addGuessLike();
    addVideoPlay();
}

KVRPlayVideoView::~KVRPlayVideoView() = default; // the player hold lets the player go

void KVRPlayVideoView::buildLayout()
{
    m_VideoView = new platform::View(this);
    m_VideoView->setBackgroundColor(Qt::black);

    m_operationView = new platform::View(this);
    m_operationView->setBackgroundColor(QColor(0, 0, 0, int(0.7 * 255 + 0.5)));
    m_btnPlay = imageButton(kPlayImage, m_operationView);
    m_currentTime = timeLabel(m_operationView);
    m_slider = new platform::Slider(m_operationView);
    m_slider->setMinimumTrackTintColor(QColor(66, 212, 46));
    m_slider->setThumbImage(resources::image(QStringLiteral("全屏播放-播放进度按钮")));
    m_totalTime = timeLabel(m_operationView);
    m_btnFullScreen = imageButton(QStringLiteral("影片-全屏播放"), m_operationView);

    m_backAndShare = new platform::View(this);
    m_backAndShare->setBackgroundColor(Qt::transparent);
    m_btnBack = imageButton(QStringLiteral("全屏播放-返回按钮"), m_backAndShare);
    m_name = new platform::Label(m_backAndShare);
    m_name->setText(QStringLiteral("默认名字"));
    m_name->setFont(namedFont(QStringLiteral("Helvetica"), 16, true));
    m_name->setTextColor(Qt::white);
    m_name->setTextAlignment(platform::TextAlignment::Justified);
    m_name->setUserInteractionEnabled(true);
    m_name->setHidden(true);
    m_btnShare = imageButton(QStringLiteral("全屏播放-更多"), m_backAndShare);
    m_btnList = imageButton(QStringLiteral("全屏播放-选集列表"), m_backAndShare);
    m_btnList->setHidden(true);
    m_btnCollect = imageButton(QStringLiteral("全屏播放-收藏按钮"), m_backAndShare);
    m_btnCollect->setHidden(true);

    m_adViewBanner = new platform::View(this);
    m_adViewBanner->setBackgroundColor(Qt::transparent);
    m_adViewBanner->setAlpha(0.3);
    m_adViewBanner->setHidden(true);

    m_prompt = new platform::Label(m_VideoView);
    m_prompt->setText(QStringLiteral("正在拼命加载中..."));
    m_prompt->setFont(platform::systemFont(14));
    m_prompt->setTextAlignment(platform::TextAlignment::Center);
    m_prompt->setTextColor(Qt::white);
    m_prompt->setBackgroundColor(Qt::black);

    using platform::Control;
    m_btnBack->addTarget([this](Control *) { emit backRequested(); }, platform::TouchUpInside, this);
    m_btnShare->addTarget([this](Control *) { emit shareRequested(); }, platform::TouchUpInside, this);
    m_btnList->addTarget([this](Control *) { emit listRequested(); }, platform::TouchUpInside, this);
    m_btnCollect->addTarget([this](Control *) { emit collectRequested(); }, platform::TouchUpInside, this);
    m_btnPlay->addTarget([this](Control *) { requestToggle(); }, platform::TouchUpInside, this);
    m_btnFullScreen->addTarget([this](Control *) { emit fullScreenRequested(); }, platform::TouchUpInside, this);
    m_slider->addTarget([this](Control *) { emit seekMoved(m_slider->value()); }, platform::ValueChanged, this);
    m_slider->addTarget([this](Control *) { emit seekReleased(m_slider->value()); }, platform::TouchUpInside, this);
    m_slider->addTarget([this](Control *) { emit seekCancelled(); }, platform::TouchUpOutside | platform::TouchCancel,
                        this);
    m_slider->addTarget([this](Control *) { emit seekPressed(); }, platform::TouchDown, this);
    m_nameTap
        = new platform::TapGestureRecognizer(m_name, [this](platform::GestureRecognizer *) { emit backRequested(); });

    layoutSubviews();
}

void KVRPlayVideoView::layoutSubviews()
{
    const qreal w = width();
    const qreal h = height();
    // The surface fills the view (its own coordinates, wherever the view itself sits).
    m_VideoView->setFrame(QRectF(0, 0, w, h));
    m_backAndShare->setFrame(QRectF(0, 0, w, 60));
    m_adViewBanner->setFrame(QRectF(w / 3, 50, w / 3, 45));
    m_btnBack->setFrame(QRectF(10, 20, 30, 40));
    const qreal barWidth = m_backAndShare->width();
    m_name->setFrame(QRectF(rightEdge(m_btnBack) + 5, 20, barWidth * 0.5 - 45, 40));

    // Portrait: share rightmost, then the list; landscape: the list rightmost, then share.
    const bool landscape = !m_name->isHidden();
    platform::Button *rightmost = landscape ? m_btnList : m_btnShare;
    platform::Button *second = landscape ? m_btnShare : m_btnList;
    rightmost->setFrame(QRectF(barWidth - 40, 20, 30, 40));
    second->setFrame(QRectF(platform::frameOf(rightmost).x() - 40, 20, 30, 40));
    m_btnCollect->setFrame(QRectF(platform::frameOf(second).x() - 40, 20, 30, 40));

    m_operationView->setFrame(QRectF(0, h - 40, w, 40));
    m_btnPlay->setFrame(QRectF(0, 0, 40, 40));
    if (m_btnNext)
        m_btnNext->setFrame(QRectF(rightEdge(m_btnPlay) + 2, 0, 40, 40));
    m_currentTime->setFrame(QRectF(rightEdge(m_btnNext ? m_btnNext : m_btnPlay) + 5, 5, 42, 30));
    const qreal sliderX = rightEdge(m_currentTime) + 2;
    m_slider->setFrame(QRectF(sliderX, 5, w - (sliderX + 90), 30));
    m_totalTime->setFrame(QRectF(rightEdge(m_slider) + 2, 5, 42, 30));
    m_btnFullScreen->setFrame(QRectF(rightEdge(m_totalTime) + 5, 0, 40, 40));

    m_prompt->setFrame(QRectF(0, h * 0.5 + 40, w, 20));
}

void KVRPlayVideoView::addGuessLike()
{
    m_VideoView->setUserInteractionEnabled(true);
    m_singleTap = new platform::TapGestureRecognizer(m_VideoView,
                                                     [this](platform::GestureRecognizer *) { emit surfaceTapped(); });
    m_singleTap->setNumberOfTapsRequired(1);
    m_singleTap->setNumberOfTouchesRequired(1);
    m_doubleTap
        = new platform::TapGestureRecognizer(m_VideoView, [this](platform::GestureRecognizer *) { requestToggle(); });
    m_doubleTap->setNumberOfTapsRequired(2);
    m_doubleTap->setNumberOfTouchesRequired(1);
    m_singleTap->requireGestureRecognizerToFail(m_doubleTap);
    m_pan = new platform::PanGestureRecognizer(m_VideoView, [this](platform::GestureRecognizer *g) {
        emit panned(static_cast<platform::PanGestureRecognizer *>(g));
    });
}

void KVRPlayVideoView::addVideoPlay()
{
    m_hold.take(m_VideoView);
    if (m_hold.waiting())
        showLoadingVideo(); // as a set-up does; the player's own set-up shows it again
}

void KVRPlayVideoView::setDataUrl(const std::optional<QString> &url)
{
    m_hold.play(url);
}

void KVRPlayVideoView::setDataSegments(const QString &directory, const QStringList &files)
{
    m_hold.playSegments(directory, files);
}

void KVRPlayVideoView::resetPlayer()
{
    m_hold.reset();
}

void KVRPlayVideoView::setRelease()
{
    m_hold.release();
}

void KVRPlayVideoView::ensurePlayerSetUp()
{
    m_hold.retake();
}

void KVRPlayVideoView::setIsMultiset(bool multiset)
{
    if (!multiset || m_btnNext)
        return;
    m_btnNext = imageButton(QStringLiteral("全屏播放-下一曲"), m_operationView);
    m_btnNext->addTarget([this](platform::Control *) { emit nextRequested(); }, platform::TouchUpInside, this);
    m_btnNext->show();
    layoutSubviews();
}

void KVRPlayVideoView::HorizontalView()
{
    m_backAndShare->setBackgroundColor(QColor(0, 0, 0, int(0.3 * 255 + 0.5)));
    m_btnList->setHidden(false);
    m_btnCollect->setHidden(false);
    m_name->setHidden(false);
    m_adViewBanner->setHidden(false);
    layoutSubviews();
}

void KVRPlayVideoView::PortraitView()
{
    m_backAndShare->setBackgroundColor(Qt::transparent);
    m_btnList->setHidden(true);
    m_btnCollect->setHidden(true);
    m_name->setHidden(true);
    m_adViewBanner->setHidden(true);
    layoutSubviews();
}

void KVRPlayVideoView::showLoadingVideo()
{
    platform::ProgressDisplay::showSpinner(m_VideoView, true);
}

void KVRPlayVideoView::stopLoadingVideo()
{
    platform::ProgressDisplay::hideSpinner(m_VideoView, true);
}

void KVRPlayVideoView::showLoadingProVideoView()
{
    BufferingRingPopup::showActivityWithProgressFloat(2.0, m_VideoView);
}

void KVRPlayVideoView::setprogressf(double fraction)
{
    BufferingRingPopup::setProgressFloat(fraction);
}

void KVRPlayVideoView::stopLoadingProVideoView()
{
    BufferingRingPopup::removeView();
}

void KVRPlayVideoView::showLoadingPrompt()
{
    m_prompt->setHidden(false);
}

void KVRPlayVideoView::stopLoadingPrompt()
{
    m_prompt->setHidden(true);
}

// --- notices ------------------------------------------------------------------------------

void KVRPlayVideoView::requestToggle()
{
    // Playing now means the tap is about to pause: show the play image, and the reverse.
    const bool playing = m_hold.player() && m_hold.player()->isPlaying();
    m_btnPlay->setImage(resources::image(playing ? kPlayImage : kPauseImage));
    emit toggleRequested();
}

void KVRPlayVideoView::setupPlayerPreference(components::MediaPlayer *)
{
    emit playerSetUp();
}

void KVRPlayVideoView::didPrepared(components::MediaPlayer *, const QVariant &)
{
    m_btnPlay->setImage(resources::image(kPauseImage));
    emit prepared();
}

void KVRPlayVideoView::playbackComplete(components::MediaPlayer *, const QVariant &)
{
    emit ended();
}

void KVRPlayVideoView::error(components::MediaPlayer *, const QVariant &arg)
{
    emit failed(arg.toString());
}

void KVRPlayVideoView::seekComplete(components::MediaPlayer *, const QVariant &)
{
    emit seekCompleted();
}

void KVRPlayVideoView::bufferingStart(components::MediaPlayer *, const QVariant &)
{
    emit bufferingStarted();
}

void KVRPlayVideoView::bufferingUpdate(components::MediaPlayer *, const QVariant &arg)
{
    emit bufferingProgress(arg.toInt());
}

void KVRPlayVideoView::bufferingEnd(components::MediaPlayer *, const QVariant &)
{
    emit bufferingEnded();
}
