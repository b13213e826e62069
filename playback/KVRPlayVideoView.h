#pragma once

#include "playerkit/PlayerSurfaceView.h"

#include "platform/ui/Button.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Gesture.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

#include <QString>
#include <QStringList>

// The on-demand player: the player surface with a top bar (back, title, collect, share, list),
// a control bar (play, next, times, seek bar, full screen) and a loading prompt. It is in its
// landscape look exactly when name() is visible. While the player is not ready yet the ring
// turns on the surface. The play button and a double tap on the surface both ask for a toggle;
// the title in landscape asks for back like the back button.
class KVRPlayVideoView : public PlayerSurfaceView
{
    Q_OBJECT
public:
    explicit KVRPlayVideoView(const QRectF &frame, QWidget *parent = nullptr);
    ~KVRPlayVideoView() override;

    platform::View *backAndShare() const { return m_backAndShare; }
    platform::Button *btnCollect() const { return m_btnCollect; }
    platform::Button *btnNext() const { return m_btnNext; }
    platform::Label *currentTime() const { return m_currentTime; }
    platform::Slider *slider() const { return m_slider; }
    platform::Label *totalTime() const { return m_totalTime; }
    platform::Button *btnFullScreen() const { return m_btnFullScreen; }
    platform::Label *prompt() const { return m_prompt; }

    // Plays files of `directory` as one item.
    void setDataSegments(const QString &directory, const QStringList &files);
    // Stops what plays and forgets its source, also one kept for a player still to come.
    void resetPlayer();
    // Sets the player up on this view again when another view has taken it meanwhile.
    void ensurePlayerSetUp();
    void setIsMultiset(bool multiset);
    void HorizontalView();
    void PortraitView();

    void showLoadingPrompt();
    void stopLoadingPrompt();

signals:
    // What the user asks for, besides the player surface's own requests. The play button and a
    // double tap on the surface both also ask for a toggle.
    void collectRequested();
    void toggleRequested();
    void nextRequested();
    void fullScreenRequested();
    // The seek bar: the thumb pressed, moved to `value` (0..1), and let go on the bar. A touch
    // that ends otherwise (let go away from the bar, or taken away, as when the bar hides) is
    // no release: it is cancelled.
    void seekPressed();
    void seekMoved(float value);
    void seekReleased(float value);
    void seekCancelled();

protected:
    void layoutSubviews() override;

private:
    void buildLayout();

    platform::View *m_backAndShare = nullptr;
    platform::Button *m_btnCollect = nullptr;
    platform::Button *m_btnNext = nullptr;
    platform::Label *m_currentTime = nullptr;
    platform::Slider *m_slider = nullptr;
    platform::Label *m_totalTime = nullptr;
    platform::Button *m_btnFullScreen = nullptr;
    platform::Label *m_prompt = nullptr;
    platform::TapGestureRecognizer *m_nameTap = nullptr;
};
