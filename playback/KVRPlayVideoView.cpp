#include "playback/KVRPlayVideoView.h"

#include "platform/ui/Animation.h"
#include "resources/Images.h"

namespace {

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
    : PlayerSurfaceView(frame, parent)
{
    buildLayout();
    // The page treats the play button and a double tap alike.
    connect(this, &PlayerSurfaceView::playRequested, this, &KVRPlayVideoView::toggleRequested);
    connect(this, &PlayerSurfaceView::surfaceDoubleTapped, this, &KVRPlayVideoView::toggleRequested);
    addVideoPlay();
    if (playerWaiting())
        showLoadingVideo(); // as a set-up does; the player's own set-up shows it again
}

KVRPlayVideoView::~KVRPlayVideoView() = default;

void KVRPlayVideoView::buildLayout()
{
    platform::View *bottom = makeOperationView();
    makePlayButton(bottom);
    m_currentTime = timeLabel(bottom);
    m_slider = new platform::Slider(bottom);
    m_slider->setMinimumTrackTintColor(QColor(66, 212, 46));
    m_slider->setThumbImage(resources::image(QStringLiteral("全屏播放-播放进度按钮")));
    m_totalTime = timeLabel(bottom);
    m_btnFullScreen = imageButton(QStringLiteral("影片-全屏播放"), bottom);

    m_backAndShare = new platform::View(this);
    m_backAndShare->setBackgroundColor(Qt::transparent);
    makeBackButton(m_backAndShare);
    makeName(m_backAndShare, QStringLiteral("默认名字"))->setHidden(true);
    makeShareButton(m_backAndShare);
    makeListButton(m_backAndShare)->setHidden(true);
    m_btnCollect = imageButton(QStringLiteral("全屏播放-收藏按钮"), m_backAndShare);
    m_btnCollect->setHidden(true);

    makeAdViewBanner()->setHidden(true);

    m_prompt = new platform::Label(VideoView());
    m_prompt->setText(QStringLiteral("正在拼命加载中..."));
    m_prompt->setFont(platform::systemFont(14));
    m_prompt->setTextAlignment(platform::TextAlignment::Center);
    m_prompt->setTextColor(Qt::white);
    m_prompt->setBackgroundColor(Qt::black);

    using platform::Control;
    m_btnCollect->addTarget([this](Control *) { emit collectRequested(); }, platform::TouchUpInside, this);
    m_btnFullScreen->addTarget([this](Control *) { emit fullScreenRequested(); }, platform::TouchUpInside, this);
    m_slider->addTarget([this](Control *) { emit seekMoved(m_slider->value()); }, platform::ValueChanged, this);
    m_slider->addTarget([this](Control *) { emit seekReleased(m_slider->value()); }, platform::TouchUpInside, this);
    m_slider->addTarget([this](Control *) { emit seekCancelled(); }, platform::TouchUpOutside | platform::TouchCancel,
                        this);
    m_slider->addTarget([this](Control *) { emit seekPressed(); }, platform::TouchDown, this);
    m_nameTap = new platform::TapGestureRecognizer(name(), [this](platform::GestureRecognizer *g) { backClick(g); });

    layoutSubviews();
}

void KVRPlayVideoView::layoutSubviews()
{
    const qreal w = width();
    const qreal h = height();
    // The surface fills the view (its own coordinates, wherever the view itself sits).
    VideoView()->setFrame(QRectF(0, 0, w, h));
    m_backAndShare->setFrame(QRectF(0, 0, w, 60));
    adViewBanner()->setFrame(QRectF(w / 3, 50, w / 3, 45));
    btnBack()->setFrame(QRectF(10, 20, 30, 40));
    const qreal barWidth = m_backAndShare->width();
    name()->setFrame(QRectF(rightEdge(btnBack()) + 5, 20, barWidth * 0.5 - 45, 40));

    // Portrait: share rightmost, then the list; landscape: the list rightmost, then share.
    const bool landscape = !name()->isHidden();
    platform::Button *rightmost = landscape ? btnList() : btnShare();
    platform::Button *second = landscape ? btnShare() : btnList();
    rightmost->setFrame(QRectF(barWidth - 40, 20, 30, 40));
    second->setFrame(QRectF(platform::frameOf(rightmost).x() - 40, 20, 30, 40));
    m_btnCollect->setFrame(QRectF(platform::frameOf(second).x() - 40, 20, 30, 40));

    operationView()->setFrame(QRectF(0, h - 40, w, 40));
    btnPlay()->setFrame(QRectF(0, 0, 40, 40));
    if (m_btnNext)
        m_btnNext->setFrame(QRectF(rightEdge(btnPlay()) + 2, 0, 40, 40));
    m_currentTime->setFrame(QRectF(rightEdge(m_btnNext ? m_btnNext : btnPlay()) + 5, 5, 42, 30));
    const qreal sliderX = rightEdge(m_currentTime) + 2;
    m_slider->setFrame(QRectF(sliderX, 5, w - (sliderX + 90), 30));
    m_totalTime->setFrame(QRectF(rightEdge(m_slider) + 2, 5, 42, 30));
    m_btnFullScreen->setFrame(QRectF(rightEdge(m_totalTime) + 5, 0, 40, 40));

    m_prompt->setFrame(QRectF(0, h * 0.5 + 40, w, 20));
}

void KVRPlayVideoView::setDataSegments(const QString &directory, const QStringList &files)
{
    hold().playSegments(directory, files);
}

void KVRPlayVideoView::resetPlayer()
{
    hold().reset();
}

void KVRPlayVideoView::ensurePlayerSetUp()
{
    hold().retake();
}

void KVRPlayVideoView::setIsMultiset(bool multiset)
{
    if (!multiset || m_btnNext)
        return;
    m_btnNext = imageButton(QStringLiteral("全屏播放-下一曲"), operationView());
    m_btnNext->addTarget([this](platform::Control *) { emit nextRequested(); }, platform::TouchUpInside, this);
    m_btnNext->show();
    layoutSubviews();
}

void KVRPlayVideoView::HorizontalView()
{
    m_backAndShare->setBackgroundColor(QColor(0, 0, 0, int(0.3 * 255 + 0.5)));
    btnList()->setHidden(false);
    m_btnCollect->setHidden(false);
    name()->setHidden(false);
    adViewBanner()->setHidden(false);
    layoutSubviews();
}

void KVRPlayVideoView::PortraitView()
{
    m_backAndShare->setBackgroundColor(Qt::transparent);
    btnList()->setHidden(true);
    m_btnCollect->setHidden(true);
    name()->setHidden(true);
    adViewBanner()->setHidden(true);
    layoutSubviews();
}

void KVRPlayVideoView::showLoadingPrompt()
{
    m_prompt->setHidden(false);
}

void KVRPlayVideoView::stopLoadingPrompt()
{
    m_prompt->setHidden(true);
}
