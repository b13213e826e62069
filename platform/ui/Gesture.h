#pragma once

#include "platform/ui/Scheduler.h"

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

namespace platform {

enum class GestureState { Possible, Began, Changed, Ended, Cancelled, Failed };

class GestureRecognizer;

class GestureRecognizerDelegate
{
public:
    virtual ~GestureRecognizerDelegate() = default;
    virtual bool gestureRecognizerShouldBegin(GestureRecognizer *) { return true; }
    virtual bool shouldRecognizeSimultaneously(GestureRecognizer *, GestureRecognizer *) { return false; }
    virtual bool shouldReceiveTouch(GestureRecognizer *, QWidget * /*touchedView*/) { return true; }
};

// Recognisers watch the touches (mouse presses, moves and releases, and touch-screen events
// through Qt's mouse synthesis) that start in their view or any of its subviews.
//
// As on the phone: a tap recogniser on a superview does not take touches that start on a
// control (button, switch, page indicator), and a pan does not take those that start on a
// slider; once a recogniser recognises, the touch is taken from the view (a control gets a
// touch-cancel and no up event) unless cancelsTouchesInView is off.
class GestureRecognizer : public QObject
{
    Q_OBJECT
public:
    // The recogniser belongs to `view` (its QObject parent) and watches its touches.
    explicit GestureRecognizer(QWidget *view, std::function<void(GestureRecognizer *)> action = {});
    ~GestureRecognizer() override;

    QWidget *view() const { return m_view; }
    GestureState state() const { return m_state; }
    bool isEnabled() const { return m_enabled; }
    // Switching a recogniser off cancels a gesture in progress.
    void setEnabled(bool enabled);
    void addTarget(std::function<void(GestureRecognizer *)> action);
    GestureRecognizerDelegate *delegate() const { return m_delegate; }
    void setDelegate(GestureRecognizerDelegate *delegate) { m_delegate = delegate; }
    bool cancelsTouchesInView() const { return m_cancelsTouches; }
    void setCancelsTouchesInView(bool cancels) { m_cancelsTouches = cancels; }

    // This recogniser recognises only once `other` has failed.
    void requireGestureRecognizerToFail(GestureRecognizer *other);

    // Location of the touch in `view`'s coordinates (the recogniser's view when none).
    QPointF locationInView(const QWidget *view = nullptr) const;
    int numberOfTouches() const { return m_touching ? 1 : 0; }

    // Touches as the dispatcher hands them over, in window coordinates.
    virtual void touchBegan(const QPointF &windowPos, QWidget *touched);
    virtual void touchMoved(const QPointF &windowPos);
    virtual void touchEnded(const QPointF &windowPos);
    virtual void touchCancelled();
    // Back to Possible, ready for the next touch.
    virtual void reset();

    // Whether this recogniser may take touches that start on `touched`.
    virtual bool acceptsTouchOn(QWidget *touched) const;
    // Still deciding (touch in progress, or a multi-tap waiting for its next tap).
    virtual bool isPending() const { return m_state == GestureState::Possible && m_touching; }

signals:
    void stateChanged(platform::GestureState state);

protected:
    // Sets the state; Began, Changed, Ended (and Recognized) call the targets.
    void setState(GestureState state);
    bool mayRecognize();
    QPointF m_windowPos;
    QPointF m_startPos;
    bool m_touching = false;

private:
    friend class GestureDispatcher;
    void dependencyResolved();
    void fireTargets();

    QPointer<QWidget> m_view;
    GestureState m_state = GestureState::Possible;
    bool m_enabled = true;
    bool m_cancelsTouches = true;
    bool m_waiting = false; // recognised, waiting for the required recogniser to fail
    GestureState m_waitingState = GestureState::Ended;
    GestureRecognizerDelegate *m_delegate = nullptr;
    std::vector<std::function<void(GestureRecognizer *)>> m_targets;
    std::vector<QPointer<GestureRecognizer>> m_requiredToFail;
    std::vector<QPointer<GestureRecognizer>> m_dependents;
};

// One or more taps with one finger. Taps of a multi-tap must follow within 350 ms and 45
// points of the first. Mouse and synthesised touches are single-finger, so a recogniser
// that requires more touches never recognises.
class TapGestureRecognizer : public GestureRecognizer
{
    Q_OBJECT
public:
    explicit TapGestureRecognizer(QWidget *view, std::function<void(GestureRecognizer *)> action = {});
    int numberOfTapsRequired() const { return m_tapsRequired; }
    void setNumberOfTapsRequired(int taps) { m_tapsRequired = std::max(1, taps); }
    int numberOfTouchesRequired() const { return m_touchesRequired; }
    void setNumberOfTouchesRequired(int touches) { m_touchesRequired = std::max(1, touches); }

    static constexpr int MaxTapIntervalMs = 350;
    static constexpr qreal MaxMovement = 45;

    void touchBegan(const QPointF &windowPos, QWidget *touched) override;
    void touchMoved(const QPointF &windowPos) override;
    void touchEnded(const QPointF &windowPos) override;
    void reset() override;
    bool acceptsTouchOn(QWidget *touched) const override;
    bool isPending() const override;

private:
    void fail();
    int m_tapsRequired = 1;
    int m_touchesRequired = 1;
    int m_taps = 0;
    QPointF m_firstTap;
    Timer m_tapWindow; // runs out when the next tap of a multi-tap is late
};

// A drag: Began after 10 points of movement, Changed on every move, Ended on release.
// Translation and velocity are in the coordinates of the view asked about.
class PanGestureRecognizer : public GestureRecognizer
{
    Q_OBJECT
public:
    explicit PanGestureRecognizer(QWidget *view, std::function<void(GestureRecognizer *)> action = {});

    QPointF translationInView(const QWidget *view = nullptr) const;
    void setTranslation(const QPointF &translation, const QWidget *view = nullptr);
    // Points per second, from the moves of the last 100 ms.
    QPointF velocityInView(const QWidget *view = nullptr) const;

    static constexpr qreal Hysteresis = 10;

    void touchBegan(const QPointF &windowPos, QWidget *touched) override;
    void touchMoved(const QPointF &windowPos) override;
    void touchEnded(const QPointF &windowPos) override;
    bool acceptsTouchOn(QWidget *touched) const override;

protected:
    // Whether a movement of `delta` so far may begin the pan (edge swipes restrict it).
    virtual bool shouldBeginWith(const QPointF &delta) const;

private:
    struct Sample
    {
        qint64 time;
        QPointF pos;
    };
    QPointF m_origin; // window position the translation is measured from
    std::vector<Sample> m_samples;
};

enum class RectEdge { Left, Right, Top, Bottom };

// A pan that must start within 20 points of an edge of its view and move away from it.
class EdgeSwipeGestureRecognizer : public PanGestureRecognizer
{
    Q_OBJECT
public:
    explicit EdgeSwipeGestureRecognizer(QWidget *view, std::function<void(GestureRecognizer *)> action = {});
    RectEdge edges() const { return m_edge; }
    void setEdges(RectEdge edge) { m_edge = edge; }
    static constexpr qreal EdgeWidth = 20;

    void touchBegan(const QPointF &windowPos, QWidget *touched) override;
    // A touch that has moved past the hysteresis other than away from the edge fails at once,
    // so recognisers that wait for this one (a list's scrolling) need not wait for the release.
    void touchMoved(const QPointF &windowPos) override;

protected:
    bool shouldBeginWith(const QPointF &delta) const override;

private:
    RectEdge m_edge = RectEdge::Left;
};

// All recognisers attached to `view`.
std::vector<GestureRecognizer *> gestureRecognizers(const QWidget *view);

} // namespace platform
