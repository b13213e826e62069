/*
 * Builds the live player's full-screen view and turns its buttons, taps, pans and media player
 * callbacks into signals, leaving every decision to whoever listens. The constructor lays out the
 * layers, then attaches the tap and pan recognizers to the surface, then hands the surface to the
 * player hold; setDataUrl and setRelease act on that hold afterwards. The play button's image is
 * set from the player's state just before a toggle is reported, and set to the pause image once a
 * channel is prepared.
 */
#include "live/LivePlayView.h"

#include "platform/overlays/ProgressDisplay.h"
#include "platform/ui/Device.h"
#include "platform/ui/ViewController.h" // completes the types Application.h refers to
#include "resources/Images.h"
#include "shell/PlayerPopups.h"

namespace {

const QString kPlayImage = QStringLiteral("全屏播放-播放");
const QString kPauseImage = QStringLiteral("全屏播放-暂停");

// The named family comes first and the system font's family follows it, so the font keeps
// systemFont's size and weight whichever family is used.
QFont namedFont(const QString &family, qreal size, bool bold)
{
    QFont font = platform::systemFont(size, bold);
    font.setFamilies({family, platform::systemFont(size).family()});
    return font;
}

platform::Button *imageButton(const QString &image, const QRectF &frame, QWidget *parent)
{
    auto *button = new platform::Button(platform::ButtonType::Custom, parent);
    button->setImage(resources::image(image));
    button->setFrame(frame);
    return button;
}

} // namespace

LivePlayView::LivePlayView(const QRectF &frame, QWidget *parent)
    : platform::View(frame, parent)
{
    buildLayout(frame.width(), frame.height());
    addGuessLike();
    addVideoPlay();
}

LivePlayView::~LivePlayView() = default; // the player hold lets the player go

void LivePlayView::buildLayout(qreal W, qreal H)
{
    // The 0.7 opacity as an 8-bit alpha, rounded: 0.7 × 255 = 178.5, plus 0.5 truncates to 179.
    // The top and bottom bars share this colour.
    const QColor bar(0, 0, 0, int(0.7 * 255 + 0.5));

    // From the bottom up: the surface, the top bar, the bottom bar, the banner area.
    m_VideoView = new platform::View(QRectF(0, 0, W, H), this);
    m_VideoView->setBackgroundColor(Qt::black);

    m_backShareListView = new platform::View(QRectF(0, 0, W, 60), this);
    m_backShareListView->setBackgroundColor(bar);
    m_btnBack = imageButton(QStringLiteral("全屏播放-返回按钮"), QRectF(10, 5, 50, 50), m_backShareListView);
    // The label starts at 65, just after the back button's 10 + 50 and a 5-pixel gap.
    m_name = new platform::Label(QRectF(65, 10, W / 2 - 45, 40), m_backShareListView);
    m_name->setFont(namedFont(QStringLiteral("Helvetica"), 16, true));
    m_name->setTextColor(Qt::white);
    m_name->setTextAlignment(platform::TextAlignment::Justified);
    m_name->setText(QStringLiteral("当前节目"));
    m_name->setUserInteractionEnabled(true);
    // The right-hand buttons are placed from the right edge: the list at W − 60, the share at W −
    // 110, and the 100-wide reload at W − 220, so it ends at W − 120 and leaves 10 pixels before
    // the share button.
    m_btnList = imageButton(QStringLiteral("全屏播放-选集列表"), QRectF(W - 60, 10, 30, 40), m_backShareListView);
    m_btnShare = imageButton(QStringLiteral("全屏播放-更多"), QRectF(W - 110, 10, 30, 40), m_backShareListView);
    m_btnReload = new platform::Button(QRectF(W - 220, 10, 100, 40), m_backShareListView);
    m_btnReload->setTitle(QStringLiteral("重新加载"));
    m_btnReload->setTitleColor(Qt::white);
    m_btnReload->setTitleColor(QColor(41, 178, 236), platform::StateHighlighted);

    // The bottom bar is pinned to the bottom edge. For H = 375 it spans y 335 to 375.
    m_operationView = new platform::View(QRectF(0, H - 40, W, 40), this);
    m_operationView->setBackgroundColor(bar);
    m_btnPlay = imageButton(kPlayImage, QRectF(0, 0, 40, 40), m_operationView);
    m_btnSound = imageButton(QStringLiteral("全屏播放-有声"), QRectF(W - 60, 5, 30, 30), m_operationView);

    // The banner area is the middle third of the width, starting at y 50, so it overlaps the lower
    // 10 pixels of the 60-high top bar.
    m_adViewBanner = new platform::View(QRectF(W / 3, 50, W / 3, 45), this);
    m_adViewBanner->setBackgroundColor(Qt::transparent);
    m_adViewBanner->setAlpha(0.3);

    using platform::Control;
    m_btnBack->addTarget([this](Control *s) { backClick(s); }, platform::TouchUpInside, this);
    m_btnShare->addTarget([this](Control *s) { shareClick(s); }, platform::TouchUpInside, this);
    m_btnList->addTarget([this](Control *s) { listClick(s); }, platform::TouchUpInside, this);
    m_btnReload->addTarget([this](Control *s) { reloadClick(s); }, platform::TouchUpInside, this);
    m_btnPlay->addTarget([this](Control *s) { playClick(s); }, platform::TouchUpInside, this);
    m_btnSound->addTarget([this](Control *s) { soundClick(s); }, platform::TouchUpInside, this);
}

void LivePlayView::addGuessLike()
{
    // The surface must accept input, or the recognizers attached below never see a touch.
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

void LivePlayView::addVideoPlay()
{
    // This runs after buildLayout, because the surface it hands over is created there.
    m_hold.take(m_VideoView);
}

void LivePlayView::setDataUrl(const std::optional<QString> &url)
{
    m_hold.play(url);
}

void LivePlayView::setRelease()
{
    m_hold.release();
}

void LivePlayView::showLoadingVideo()
{
    platform::ProgressDisplay::showSpinner(m_VideoView, true);
}

void LivePlayView::stopLoadingVideo()
{
    platform::ProgressDisplay::hideSpinner(m_VideoView, true);
}

void LivePlayView::showLoadingProVideoView()
{
    BufferingRingPopup::showActivityWithProgressFloat(2.0, m_VideoView);
}

void LivePlayView::stopLoadingProVideoView()
{
    BufferingRingPopup::removeView();
}

void LivePlayView::setprogressf(double fraction)
{
    BufferingRingPopup::setProgressFloat(fraction);
}

// --- signals ------------------------------------------------------------------------------

void LivePlayView::updatePlayImageBeforeToggle()
{
    // With no player this counts as not playing and gives the pause image. A playing player gets
    // the play image, because the coming toggle will pause it.
    const bool playing = m_hold.player() && m_hold.player()->isPlaying();
    m_btnPlay->setImage(resources::image(playing ? kPlayImage : kPauseImage));
}

void LivePlayView::backClick(QObject *)
{
    emit backRequested();
}
void LivePlayView::shareClick(QObject *)
{
    emit shareRequested();
}
void LivePlayView::listClick(QObject *)
{
    emit listRequested();
}
void LivePlayView::soundClick(QObject *)
{
    emit soundRequested();
}
void LivePlayView::reloadClick(QObject *)
{
    emit reloadRequested();
}
void LivePlayView::handleSingleTap(QObject *)
{
    emit surfaceTapped();
}
void LivePlayView::panGestureClick(QObject *s)
{
    // qobject_cast gives null when the sender is not a pan recognizer, and the signal then carries
    // null.
    emit panned(qobject_cast<platform::PanGestureRecognizer *>(s));
}

void LivePlayView::playClick(QObject *)
{
    // The image is read before the signal goes out, because the listener toggles playback, and
    // after that the player's state no longer shows which way it turned.
    updatePlayImageBeforeToggle();
    emit playRequested();
}

void LivePlayView::handleDoubleTap(QObject *)
{
    updatePlayImageBeforeToggle();
    // A double tap on the surface reports the same toggle as the play button, so it updates the
    // image first in the same way.
    emit surfaceDoubleTapped();
}

void LivePlayView::didPrepared(components::MediaPlayer *p, const QVariant &)
{
    // The stretch fill is applied only when a player is passed. The button is set to the pause
    // image either way.
    if (p)
        p->setVideoFillMode(kFillMode);
    m_btnPlay->setImage(resources::image(kPauseImage));
    emit prepared();
}

void LivePlayView::playbackComplete(components::MediaPlayer *, const QVariant &)
{
    emit ended();
}
void LivePlayView::error(components::MediaPlayer *, const QVariant &a)
{
    // A variant that cannot convert to text gives an empty message.
    emit failed(a.toString());
}
void LivePlayView::bufferingStart(components::MediaPlayer *, const QVariant &)
{
    emit bufferingStarted();
}
void LivePlayView::bufferingUpdate(components::MediaPlayer *, const QVariant &a)
{
    // A variant that cannot convert to a number reports 0.
    emit bufferingProgress(a.toInt());
}
void LivePlayView::bufferingEnd(components::MediaPlayer *, const QVariant &)
{
    emit bufferingEnded();
}
