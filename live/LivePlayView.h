#pragma once

#include "playerkit/PlayerSurfaceView.h"

#include "components/player/MediaPlayer.h"
#include "platform/ui/Button.h"
#include "platform/ui/View.h"

#include <QVariant>

// The live player's full-screen view: the player surface with a top bar (back, programme title,
// reload, share, channel list), a banner area and a bottom bar (play, sound). A prepared channel
// is stretched over the whole view.
class LivePlayView : public PlayerSurfaceView
{
    Q_OBJECT
public:
    static constexpr int kFillMode = components::VideoFillModeStretch;

    explicit LivePlayView(const QRectF &frame, QWidget *parent = nullptr);
    ~LivePlayView() override;

    platform::View *backShareListView() const { return m_backShareListView; }
    platform::Button *btnReload() const { return m_btnReload; }
    platform::Button *btnSound() const { return m_btnSound; }

    // Button actions, each reported by its signal.
    void soundClick(QObject *sender);
    void reloadClick(QObject *sender);

    void didPrepared(components::MediaPlayer *player, const QVariant &arg) override;

signals:
    void reloadRequested();
    void soundRequested();

private:
    void buildLayout(qreal W, qreal H);

    platform::View *m_backShareListView = nullptr;
    platform::Button *m_btnReload = nullptr;
    platform::Button *m_btnSound = nullptr;
};
