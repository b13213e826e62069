/*
 * Turns mouse events into touch gestures. One GestureDispatcher, created with the first
 * recogniser, filters every mouse event of the application. A left press gathers the enabled
 * recognisers of the pressed widget and its visible ancestors up to the window. Moves and the
 * release go to those recognisers, and the release or the widget's destruction ends the touch.
 * Each recogniser moves through setState, which asks its delegate, holds recognition back while
 * recognisers it requires to fail are still pending, has the dispatcher fail rivals, and fires its
 * target callbacks. Tap, pan and edge-swipe recognisers decide when to change state.
 */
#include "platform/ui/Gesture.h"

#include "platform/ui/Control.h"

#include <QApplication>
#include <QMouseEvent>

#include <cmath>

namespace platform {

// Watches every mouse event of the application and hands the touches to the recognisers of
// the touched widget and of its ancestors, deepest first.
class GestureDispatcher : public QObject
{
public:
    static GestureDispatcher &instance()
    {
        // Created once and never deleted. Filtering qApp lets the dispatcher see each event before
        // the object it is sent to.
        static GestureDispatcher *d = [] {
            auto *dispatcher = new GestureDispatcher;
            qApp->installEventFilter(dispatcher);
            return dispatcher;
        }();
        return *d;
    }

    // A recogniser recognised: the others of this touch fail unless they may go along.
    void recognized(GestureRecognizer *winner)
    {
        // Reached from setState whenever a recogniser reaches Began or Ended. Outside an active
        // touch there are no participants to fail.
        if (!m_active)
            return;
        for (const auto &r : m_participants) {
            if (!r || r == winner || r->state() != GestureState::Possible)
                continue;
            // The winner's delegate is asked first; the rival's delegate is asked only if the
            // first says no or is absent.
            const bool together = (winner->delegate() && winner->delegate()->shouldRecognizeSimultaneously(winner, r))
                || (r->delegate() && r->delegate()->shouldRecognizeSimultaneously(r, winner));
            // A rival that is already waiting, or that requires this winner to fail, is not failed
            // here. The winner's own setState later fails those of its dependents that are
            // waiting.
            if (!together && !r->m_waiting && !dependsOn(r, winner))
                r->setState(GestureState::Failed);
        }
        // Only the first cancellation of a touch acts: cancelView sets m_cancelled, and the moves
        // and the release of this touch are then swallowed.
        if (winner->cancelsTouchesInView())
            cancelView();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            auto *me = static_cast<QMouseEvent *>(event);
            // Only left-button presses on widgets start a touch. Returning false lets the press
            // reach its widget as usual.
            if (me->button() != Qt::LeftButton || !watched->isWidgetType())
                return false;
            if (m_active) {
                // The same press travelling up to the parents, or a new press after a touch
                // whose end never came (its widget went away): start over.
                if (me->timestamp() == m_pressTime && m_touched)
                    return false;
                abandon();
            }
            m_pressTime = me->timestamp();
            // scenePosition is in window coordinates, which is what every recogniser keeps as
            // m_windowPos.
            begin(static_cast<QWidget *>(watched), me->scenePosition());
            return false;
        }
        case QEvent::MouseMove: {
            // Only the copy addressed to the touched widget counts, so each move is handled once,
            // even though the filter may see it again for parents.
            if (!m_active || watched != m_touched)
                return false;
            const QPointF pos = static_cast<QMouseEvent *>(event)->scenePosition();
            for (const auto &r : participants())
                r->touchMoved(pos);
            return m_cancelled;
        }
        case QEvent::MouseButtonRelease: {
            auto *me = static_cast<QMouseEvent *>(event);
            if (!m_active || me->button() != Qt::LeftButton || watched != m_touched)
                return false;
            const QPointF pos = me->scenePosition();
            for (const auto &r : participants())
                r->touchEnded(pos);
            // Read before finish clears it. A touch whose view was cancelled has its release
            // swallowed too, so controls never see it.
            const bool swallow = m_cancelled;
            finish();
            return swallow;
        }
        default:
            return false;
        }
    }

private:
    static bool dependsOn(GestureRecognizer *r, GestureRecognizer *other)
    {
        for (const auto &required : r->m_requiredToFail) {
            if (required == other)
                return true;
        }
        return false;
    }

    // Gives a copy of the participants without the deleted (null) and disabled ones, so the loops
    // that call into recognisers walk a fixed list.
    std::vector<GestureRecognizer *> participants() const
    {
        std::vector<GestureRecognizer *> list;
        for (const auto &r : m_participants) {
            if (r && r->isEnabled())
                list.push_back(r);
        }
        return list;
    }

    void begin(QWidget *touched, const QPointF &pos)
    {
        m_active = true;
        m_cancelled = false;
        m_touched = touched;
        m_participants.clear();
        // A touch whose widget goes away never sees its release: its recognisers hear a
        // cancellation instead, once the widget and what went with it are gone.
        const quint64 touch = ++m_touchCount;
        m_touchedGone = connect(touched, &QObject::destroyed, this, [this, touch] {
            QMetaObject::invokeMethod(
                this,
                [this, touch] {
                    // If the touch has already finished, or a newer one has begun, the counter no
                    // longer matches and the late call does nothing. For example, a widget
                    // destroyed during touch 3 when touch 4 has started before the queued call
                    // runs.
                    if (m_active && m_touchCount == touch)
                        abandon();
                },
                Qt::QueuedConnection);
        });
        // Invisible ancestors are skipped but the walk goes on past them. It stops at the window,
        // so recognisers outside it never take part.
        for (QWidget *w = touched; w; w = w->parentWidget()) {
            if (!w->isVisible())
                continue;
            for (GestureRecognizer *r : gestureRecognizers(w)) {
                // Taps yield to controls that keep their taps, and pans yield to sliders (see
                // acceptsTouchOn). The delegate may still refuse the touch.
                if (!r->isEnabled() || !r->acceptsTouchOn(touched))
                    continue;
                if (r->delegate() && !r->delegate()->shouldReceiveTouch(r, touched))
                    continue;
                m_participants.emplace_back(r);
            }
            if (w->isWindow())
                break;
        }
        // Done before touchBegan, so the waits are in place before any recogniser can recognise.
        putEdgeSwipesFirst();
        for (const auto &r : participants())
            r->touchBegan(pos, touched);
    }

    // A swipe in from a screen edge comes before the pans of the views inside it, as on the
    // phone: a list's drag waits for the edge swipe, which fails at once when the touch starts
    // away from the edge or moves another way. Participants run from the touched view outwards,
    // so the views inside an edge swipe's view come before it.
    void putEdgeSwipesFirst()
    {
        // For example, participants [list pan, edge swipe]: at i = 1 the edge swipe is found, and
        // at j = 0 the list pan is made to require it to fail. The link stays after the touch, and
        // dependsOn stops a later touch from adding it twice.
        for (std::size_t i = 0; i < m_participants.size(); ++i) {
            auto *edge = dynamic_cast<EdgeSwipeGestureRecognizer *>(m_participants[i].data());
            if (!edge)
                continue;
            for (std::size_t j = 0; j < i; ++j) {
                auto *inner = dynamic_cast<PanGestureRecognizer *>(m_participants[j].data());
                // Edge swipes are pans too; they are excluded so that nested edge swipes do not
                // wait on each other.
                if (inner && !dynamic_cast<EdgeSwipeGestureRecognizer *>(inner) && !dependsOn(inner, edge))
                    inner->requireGestureRecognizerToFail(edge);
            }
        }
    }

    // The touch ended without a release: recognisers hear a cancellation.
    void abandon()
    {
        for (const auto &r : participants())
            r->touchCancelled();
        finish();
    }

    void finish()
    {
        // Disconnecting stops a widget destroyed after the touch from queueing an abandon; the
        // counter check covers a call already queued.
        disconnect(m_touchedGone);
        m_active = false;
        m_cancelled = false;
        m_touched = nullptr;
        m_participants.clear();
    }

    void cancelView()
    {
        if (m_cancelled)
            return;
        m_cancelled = true;
        // Every Control from the touched widget up through all its ancestors stops tracking, not
        // just those up to the window.
        for (QWidget *w = m_touched; w; w = w->parentWidget()) {
            if (auto *control = qobject_cast<Control *>(w))
                control->cancelTracking();
        }
    }

    bool m_active = false;
    bool m_cancelled = false;
    quint64 m_pressTime = 0;
    // Becomes null if the touched widget is destroyed, which is why the press check and abandon
    // can still run safely.
    QPointer<QWidget> m_touched;
    QMetaObject::Connection m_touchedGone;
    quint64 m_touchCount = 0;
    std::vector<QPointer<GestureRecognizer>> m_participants;
};

// ---- GestureRecognizer ----

GestureRecognizer::GestureRecognizer(QWidget *view, std::function<void(GestureRecognizer *)> action)
    : QObject(view)
    , m_view(view)
{
    if (action)
        m_targets.push_back(std::move(action));
    // The dispatcher filters qApp, so it is created only once an application exists.
    if (qApp)
        GestureDispatcher::instance();
}

GestureRecognizer::~GestureRecognizer() = default;

// Recognisers are found as QObject children of the view, which their constructor makes them, in
// the view's child order.
std::vector<GestureRecognizer *> gestureRecognizers(const QWidget *view)
{
    std::vector<GestureRecognizer *> list;
    if (!view)
        return list;
    for (QObject *child : view->children()) {
        if (auto *r = qobject_cast<GestureRecognizer *>(child))
            list.push_back(r);
    }
    return list;
}

void GestureRecognizer::setEnabled(bool enabled)
{
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    if (!enabled) {
        // Disabling in the middle of a gesture sends Cancelled to the targets. Otherwise the
        // recogniser quietly returns to Possible.
        if (m_state == GestureState::Began || m_state == GestureState::Changed)
            setState(GestureState::Cancelled);
        else
            reset();
    }
}

void GestureRecognizer::addTarget(std::function<void(GestureRecognizer *)> action)
{
    if (action)
        m_targets.push_back(std::move(action));
}

void GestureRecognizer::requireGestureRecognizerToFail(GestureRecognizer *other)
{
    // Null or self is ignored, but duplicates are not checked here. Both lists are kept:
    // m_requiredToFail for mayRecognize, and m_dependents to wake or fail waiters.
    if (!other || other == this)
        return;
    m_requiredToFail.emplace_back(other);
    other->m_dependents.emplace_back(this);
}

QPointF GestureRecognizer::locationInView(const QWidget *view) const
{
    const QWidget *v = view ? view : m_view.data();
    if (!v)
        return m_windowPos;
    // mapFrom takes an integer point, so the fraction lost by rounding is added back. For example,
    // window (10.6, 20.25) rounds to (11, 20) and then gets (-0.4, 0.25) back after mapping.
    return v->mapFrom(v->window(), m_windowPos.toPoint()) + (m_windowPos - m_windowPos.toPoint());
}

bool GestureRecognizer::acceptsTouchOn(QWidget *) const
{
    return true;
}

void GestureRecognizer::touchBegan(const QPointF &windowPos, QWidget *)
{
    m_touching = true;
    m_windowPos = windowPos;
    m_startPos = windowPos;
}

void GestureRecognizer::touchMoved(const QPointF &windowPos)
{
    m_windowPos = windowPos;
}

void GestureRecognizer::touchEnded(const QPointF &windowPos)
{
    m_windowPos = windowPos;
    m_touching = false;
}

void GestureRecognizer::touchCancelled()
{
    m_touching = false;
    // A gesture that has begun is cancelled, so its targets hear it. One that has not begun fails,
    // which wakes its dependents.
    if (m_state == GestureState::Began || m_state == GestureState::Changed)
        setState(GestureState::Cancelled);
    else
        setState(GestureState::Failed);
}

void GestureRecognizer::reset()
{
    m_state = GestureState::Possible;
    m_waiting = false;
    m_touching = false;
}

bool GestureRecognizer::mayRecognize()
{
    // Deleted or disabled recognisers never block. isPending is decided by each subclass.
    for (const auto &other : m_requiredToFail) {
        if (other && other->isEnabled() && other->isPending())
            return false;
    }
    return true;
}

void GestureRecognizer::fireTargets()
{
    QPointer<GestureRecognizer> self(this);
    // The targets are copied so that a target adding targets cannot disturb the loop. The QPointer
    // stops the loop if a target deletes this recogniser.
    const auto targets = m_targets;
    for (const auto &t : targets) {
        t(this);
        if (!self)
            return;
    }
}

void GestureRecognizer::setState(GestureState state)
{
    // A discrete gesture such as a tap goes straight from Possible to Ended, so both Began and
    // Ended count as recognising.
    const bool recognizing = state == GestureState::Began || state == GestureState::Ended;
    if (recognizing && m_state == GestureState::Possible) {
        if (m_delegate && !m_delegate->gestureRecognizerShouldBegin(this)) {
            setState(GestureState::Failed);
            return;
        }
        // The state stays Possible and the wanted state is stored. dependencyResolved replays it
        // through setState, which checks the delegate and dependencies again.
        if (!mayRecognize()) {
            // Wait for the recognisers this one depends on to fail.
            m_waiting = true;
            m_waitingState = state;
            return;
        }
    }
    QPointer<GestureRecognizer> self(this);
    m_waiting = false;
    m_state = state;
    // A slot may delete this recogniser, so every later step first checks self.
    emit stateChanged(state);
    if (!self)
        return;
    if (recognizing) {
        GestureDispatcher::instance().recognized(this);
        // Recognisers that waited for this one to fail give up.
        for (const auto &dependent : m_dependents) {
            if (dependent && dependent->m_waiting)
                dependent->setState(GestureState::Failed);
        }
    }
    if (!self)
        return;
    // Targets fire for Began, Changed, Ended and Cancelled. After Ended or Cancelled the
    // recogniser returns to Possible for the next touch, unless a target deleted it.
    switch (state) {
    case GestureState::Began:
    case GestureState::Changed:
        fireTargets();
        break;
    case GestureState::Ended:
    case GestureState::Cancelled:
        fireTargets();
        if (self)
            reset();
        break;
    case GestureState::Failed: {
        // reset runs before the dependents are told, so this recogniser is back in Possible with
        // no touch. For a tap, isPending is then false, and a waiting dependent may go ahead.
        const auto dependents = m_dependents;
        reset();
        for (const auto &dependent : dependents) {
            if (dependent)
                dependent->dependencyResolved();
        }
        break;
    }
    case GestureState::Possible:
        break;
    }
}

void GestureRecognizer::dependencyResolved()
{
    // Only a recogniser that is waiting, and whose every required recogniser has now settled,
    // replays its stored state.
    if (m_waiting && mayRecognize()) {
        m_waiting = false;
        setState(m_waitingState);
    }
}

// ---- TapGestureRecognizer ----

TapGestureRecognizer::TapGestureRecognizer(QWidget *view, std::function<void(GestureRecognizer *)> action)
    : GestureRecognizer(view, std::move(action))
{}

bool TapGestureRecognizer::acceptsTouchOn(QWidget *touched) const
{
    // Controls keep their own taps.
    for (QWidget *w = touched; w && w != view(); w = w->parentWidget()) {
        if (auto *control = qobject_cast<Control *>(w); control && control->isEnabled() && control->keepsTaps())
            return false;
    }
    return true;
}

bool TapGestureRecognizer::isPending() const
{
    // Pending while the finger is down, or between the taps of a multi-tap before the interval
    // runs out.
    return state() == GestureState::Possible && (m_touching || m_taps > 0);
}

void TapGestureRecognizer::touchBegan(const QPointF &windowPos, QWidget *touched)
{
    m_tapWindow.invalidate();
    // A next tap too far from the first fails the sequence. Failing resets m_taps to 0, so this
    // touch is taken as the first tap of a new sequence and becomes m_firstTap.
    if (m_taps > 0 && QLineF(windowPos, m_firstTap).length() > MaxMovement) {
        fail();
    }
    GestureRecognizer::touchBegan(windowPos, touched);
    if (m_taps == 0)
        m_firstTap = windowPos;
}

void TapGestureRecognizer::touchMoved(const QPointF &windowPos)
{
    GestureRecognizer::touchMoved(windowPos);
    // Moving further than MaxMovement from this touch's start fails the tap. reset clears
    // m_touching, so the release is then ignored.
    if (m_touching && QLineF(windowPos, m_startPos).length() > MaxMovement)
        fail();
}

void TapGestureRecognizer::touchEnded(const QPointF &windowPos)
{
    if (!m_touching)
        return;
    GestureRecognizer::touchEnded(windowPos);
    // A mouse gives one touch, so a recogniser needing more touches fails on each release.
    if (m_touchesRequired > 1) {
        fail();
        return;
    }
    ++m_taps;
    // For example, with 2 taps required: the first release gives m_taps 1 and starts the interval
    // timer. A second press cancels the timer, and its release gives m_taps 2, which is Ended.
    if (m_taps >= m_tapsRequired) {
        setState(GestureState::Ended);
        return;
    }
    m_tapWindow = Scheduler::shared().schedule(
        MaxTapIntervalMs, false, [this] { fail(); }, this);
}

void TapGestureRecognizer::fail()
{
    m_tapWindow.invalidate();
    // Outside Possible there is no failure to report, so the recogniser only resets.
    if (state() == GestureState::Possible)
        setState(GestureState::Failed);
    else
        reset();
}

void TapGestureRecognizer::reset()
{
    GestureRecognizer::reset();
    m_taps = 0;
    m_tapWindow.invalidate();
}

// ---- PanGestureRecognizer ----

PanGestureRecognizer::PanGestureRecognizer(QWidget *view, std::function<void(GestureRecognizer *)> action)
    : GestureRecognizer(view, std::move(action))
{}

bool PanGestureRecognizer::acceptsTouchOn(QWidget *touched) const
{
    // Sliders keep drags that start on them.
    for (QWidget *w = touched; w && w != view(); w = w->parentWidget()) {
        // The slider is matched by its class name, so subclasses of Slider match as well.
        if (w->inherits("platform::Slider") && w->isEnabled())
            return false;
    }
    return true;
}

bool PanGestureRecognizer::shouldBeginWith(const QPointF &delta) const
{
    return QLineF(QPointF(), delta).length() >= Hysteresis;
}

void PanGestureRecognizer::touchBegan(const QPointF &windowPos, QWidget *touched)
{
    GestureRecognizer::touchBegan(windowPos, touched);
    // Kept apart from m_startPos so that setTranslation can move the origin without changing where
    // the touch began.
    m_origin = windowPos;
    m_samples.clear();
    m_samples.push_back({Scheduler::shared().now(), windowPos});
}

void PanGestureRecognizer::touchMoved(const QPointF &windowPos)
{
    if (!m_touching)
        return;
    GestureRecognizer::touchMoved(windowPos);
    const qint64 now = Scheduler::shared().now();
    m_samples.push_back({now, windowPos});
    // Only samples from the last 100 ms are kept, so velocity reflects the latest motion, not the
    // whole drag.
    std::erase_if(m_samples, [now](const Sample &s) { return now - s.time > 100; });
    if (state() == GestureState::Possible) {
        // While held back waiting, the state stays Possible, so each move asks for Began again and
        // is stored again.
        if (shouldBeginWith(windowPos - m_startPos))
            setState(GestureState::Began);
    } else if (state() == GestureState::Began || state() == GestureState::Changed) {
        setState(GestureState::Changed);
    }
}

void PanGestureRecognizer::touchEnded(const QPointF &windowPos)
{
    if (!m_touching)
        return;
    GestureRecognizer::touchEnded(windowPos);
    // A release before the hysteresis is reached fails the pan, which lets waiting dependents go
    // ahead.
    if (state() == GestureState::Began || state() == GestureState::Changed)
        setState(GestureState::Ended);
    else if (state() == GestureState::Possible)
        setState(GestureState::Failed);
}

QPointF PanGestureRecognizer::translationInView(const QWidget *) const
{
    return m_windowPos - m_origin;
}

void PanGestureRecognizer::setTranslation(const QPointF &translation, const QWidget *)
{
    // For example, window position (120, 40) with setTranslation((0, 0)) makes the origin (120,
    // 40), so the next move of +5 in x reads as (5, 0). The velocity samples restart from here.
    m_origin = m_windowPos - translation;
    m_samples.clear();
    m_samples.push_back({Scheduler::shared().now(), m_windowPos});
}

QPointF PanGestureRecognizer::velocityInView(const QWidget *) const
{
    if (m_samples.size() < 2)
        return QPointF();
    const Sample &first = m_samples.front();
    const Sample &last = m_samples.back();
    const qint64 dt = last.time - first.time;
    if (dt <= 0)
        return QPointF();
    // For example, first (0, 0) at t = 1000 and last (30, 0) at t = 1050 give dt = 50 and a
    // velocity of (30, 0) × 20 = (600, 0) per second.
    return (last.pos - first.pos) * (1000.0 / dt);
}

// ---- EdgeSwipeGestureRecognizer ----

EdgeSwipeGestureRecognizer::EdgeSwipeGestureRecognizer(QWidget *view, std::function<void(GestureRecognizer *)> action)
    : PanGestureRecognizer(view, std::move(action))
{}

void EdgeSwipeGestureRecognizer::touchBegan(const QPointF &windowPos, QWidget *touched)
{
    PanGestureRecognizer::touchBegan(windowPos, touched);
    const QPointF p = locationInView();
    const QSizeF size = view() ? QSizeF(view()->size()) : QSizeF();
    bool nearEdge = false;
    switch (m_edge) {
    case RectEdge::Left:
        nearEdge = p.x() <= EdgeWidth;
        break;
    case RectEdge::Right:
        nearEdge = p.x() >= size.width() - EdgeWidth;
        break;
    case RectEdge::Top:
        nearEdge = p.y() <= EdgeWidth;
        break;
    case RectEdge::Bottom:
        nearEdge = p.y() >= size.height() - EdgeWidth;
        break;
    }
    // Failing at once lets pans that wait on this swipe go ahead without delay. Clearing
    // m_touching makes later moves and the release ignored.
    if (!nearEdge) {
        m_touching = false;
        setState(GestureState::Failed);
    }
}

void EdgeSwipeGestureRecognizer::touchMoved(const QPointF &windowPos)
{
    if (m_touching && state() == GestureState::Possible) {
        const QPointF delta = windowPos - m_startPos;
        // Below the hysteresis the swipe stays Possible. Once the move is long enough but in the
        // wrong direction, it fails instead of waiting.
        if (QLineF(QPointF(), delta).length() >= Hysteresis && !shouldBeginWith(delta)) {
            m_touching = false;
            setState(GestureState::Failed);
            return;
        }
    }
    PanGestureRecognizer::touchMoved(windowPos);
}

bool EdgeSwipeGestureRecognizer::shouldBeginWith(const QPointF &delta) const
{
    if (!PanGestureRecognizer::shouldBeginWith(delta))
        return false;
    const qreal dx = delta.x(), dy = delta.y();
    switch (m_edge) {
    case RectEdge::Left:
        // For example, with the left edge, delta (12, 5) begins because dx > 0 and 12 > 5, while
        // (-12, 5) or (4, 12) does not.
        return dx > 0 && std::abs(dx) > std::abs(dy);
    case RectEdge::Right:
        return dx < 0 && std::abs(dx) > std::abs(dy);
    case RectEdge::Top:
        return dy > 0 && std::abs(dy) > std::abs(dx);
    case RectEdge::Bottom:
        return dy < 0 && std::abs(dy) > std::abs(dx);
    }
    return false;
}

} // namespace platform
