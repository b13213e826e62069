#include "live/LivePlayView.h"

LivePlayView::LivePlayView(const QRectF &frame, QWidget *parent)
    : PlayerSurfaceView(frame, parent)
{
    buildLayout(frame.width(), frame.height());
    addVideoPlay();
}

LivePlayView::~LivePlayView() = default;

void LivePlayView::buildLayout(qreal W, qreal H)
{
    // From the bottom up: the surface, the top bar, the bottom bar, the banner area.
    m_backShareListView = new platform::View(QRectF(0, 0, W, 60), this);
    m_backShareListView->setBackgroundColor(QColor(0, 0, 0, int(0.7 * 255 + 0.5)));
    makeBackButton(m_backShareListView)->setFrame(QRectF(10, 5, 50, 50));
    makeName(m_backShareListView, QStringLiteral("当前节目"))->setFrame(QRectF(65, 10, W / 2 - 45, 40));
    makeListButton(m_backShareListView)->setFrame(QRectF(W - 60, 10, 30, 40));
    makeShareButton(m_backShareListView)->setFrame(QRectF(W - 110, 10, 30, 40));
    m_btnReload = new platform::Button(QRectF(W - 220, 10, 100, 40), m_backShareListView);
    m_btnReload->setTitle(QStringLiteral("重新加载"));
    m_btnReload->setTitleColor(Qt::white);
    m_btnReload->setTitleColor(QColor(41, 178, 236), platform::StateHighlighted);

    platform::View *bottom = makeOperationView();
    bottom->setFrame(QRectF(0, H - 40, W, 40));
    makePlayButton(bottom)->setFrame(QRectF(0, 0, 40, 40));
    m_btnSound = imageButton(QStringLiteral("全屏播放-有声"), bottom);
    m_btnSound->setFrame(QRectF(W - 60, 5, 30, 30));

    makeAdViewBanner()->setFrame(QRectF(W / 3, 50, W / 3, 45));

    using platform::Control;
    m_btnReload->addTarget([this](Control *s) { reloadClick(s); }, platform::TouchUpInside, this);
    m_btnSound->addTarget([this](Control *s) { soundClick(s); }, platform::TouchUpInside, this);
}

void LivePlayView::soundClick(QObject *)
{
    emit soundRequested();
}

void LivePlayView::reloadClick(QObject *)
{
    emit reloadRequested();
}

void LivePlayView::didPrepared(components::MediaPlayer *player, const QVariant &arg)
{
    if (player)
        player->setVideoFillMode(kFillMode);
    PlayerSurfaceView::didPrepared(player, arg);
}
