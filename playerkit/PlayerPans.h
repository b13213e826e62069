#pragma once

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QString>

#include <functional>

class PanValuePopup;
class QWidget;

namespace platform {
class Button;
class PanGestureRecognizer;
} // namespace platform

// The pans on a player's picture, the same machine on both player screens. A pan's first
// movement decides it: an up-or-down pan changes the system volume on the right half and the
// screen's brightness on the left (with its pop-up), 0.01 per event; a sideways pan seeks, where
// the screen lets it, with the seek pop-up naming the target and the direction. What differs
// between the screens is set in `Setup`.
//
// It also keeps the volume the mute button remembers: a volume pan that reaches 0 or leaves it
// changes what the button gives back, and the button shows it.
class PlayerPans : public QObject
{
    Q_OBJECT
public:
    // Where a sideways pan's seek goes. The seek bar is held from began() until ended().
    class Seeking
    {
    public:
        virtual ~Seeking() = default;
        virtual void panSeekBegan() = 0;
        // One pan event: the seek target a step forwards or back; returns the target's time as
        // the pop-up shows it.
        virtual QString panSeekStep(bool forwards) = 0;
        // The pan ended (seek to the target) or was cancelled (`seek` false: seek nowhere).
        virtual void panSeekEnded(bool seek) = 0;
    };

    struct Setup
    {
        // Where the right half begins, in the coordinates of the view the pan is measured in.
        std::function<qreal(platform::PanGestureRecognizer *pan)> rightHalfFrom;
        // The brightness pop-up's picture (none: an empty one) and whether its value starts at
        // the screen's brightness (else at 0).
        QString brightnessPicture;
        bool brightnessFromScreen = false;
        // Where sideways pans seek; none: they do nothing.
        Seeking *seeking = nullptr;
        // The button that shows the mute now (none: it shows nowhere).
        std::function<platform::Button *()> muteButton;
    };

    static constexpr int kSeekFadeMs = 100;
    static constexpr int kBrightnessFadeMs = 500;

    explicit PlayerPans(Setup setup, QObject *parent = nullptr);

    // One report of the pan recognizer on `view`: the view its positions are measured in and
    // its pop-ups stand on.
    void handle(platform::PanGestureRecognizer *pan, QWidget *view);
    // The mute button: mutes (remembering the volume) or gives the remembered volume back.
    void toggleMute();

    double volumeBeforeMute() const { return m_volumeBefore; }
    PanValuePopup *popup() const;

private:
    void began(platform::PanGestureRecognizer *pan, QWidget *view);
    void changed(platform::PanGestureRecognizer *pan, QWidget *view);
    void ended(bool seek);
    platform::Button *muteButton() const;

    Setup m_setup;
    QPointer<PanValuePopup> m_popup;
    double m_volumeBefore = 0;
    bool m_vertical = false;
    bool m_rightHalf = false;
    QPointF m_translation; // the pan's translation at its previous event
};
