#include "platform/ui/InteractivePop.h"

#include "platform/ui/Animation.h"
#include "platform/ui/Gesture.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/View.h"

#include <algorithm>

namespace platform {

class InteractivePop::DefaultDelegate : public GestureRecognizerDelegate
{
public:
    explicit DefaultDelegate(NavigationController *navigation)
        : m_navigation(navigation)
    {}
    bool gestureRecognizerShouldBegin(GestureRecognizer *) override
    {
        ViewController *top = m_navigation->topViewController();
        return top && top->navigationItem()->leftBarButtonItems().isEmpty()
            && !top->navigationItem()->hidesBackButton();
    }

private:
    NavigationController *m_navigation;
};

InteractivePop::InteractivePop(NavigationController *navigation, View *view)
    : m_navigation(navigation)
    , m_defaultDelegate(std::make_unique<DefaultDelegate>(navigation))
{
    m_recognizer = new EdgeSwipeGestureRecognizer(view, [this](GestureRecognizer *) { handle(); });
    m_recognizer->setDelegate(m_defaultDelegate.get());
}

InteractivePop::~InteractivePop() = default;

bool InteractivePop::couldBegin() const
{
    if (m_navigation->m_transitioning || !m_recognizer->isEnabled() || m_navigation->viewControllers().size() < 2)
        return false;
    GestureRecognizerDelegate *delegate = m_recognizer->delegate();
    return !delegate || delegate->gestureRecognizerShouldBegin(m_recognizer);
}

void InteractivePop::handle()
{
    NavigationController *nav = m_navigation;
    const GestureState state = m_recognizer->state();
    const QRectF frame = nav->contentFrame();
    if (state == GestureState::Began) {
        const QList<ViewController *> stack = nav->viewControllers();
        if (stack.size() < 2 || nav->m_transitioning) {
            m_from = m_to = nullptr;
            return;
        }
        nav->m_transitioning = true;
        m_from = stack.last();
        m_to = stack[stack.size() - 2];
        View *toView = m_to->view();
        addSubview(nav->view(), toView);
        toView->stackUnder(m_from->view());
        toView->setFrame(frame.translated(-frame.width() / 3, 0));
        toView->show();
        nav->m_bar->raise();
        m_from->beginAppearanceTransition(false, true);
        m_to->beginAppearanceTransition(true, true);
        return;
    }
    if (!m_from || !m_to)
        return;
    const qreal dx = std::clamp<qreal>(m_recognizer->translationInView(nav->view()).x(), 0, frame.width());
    if (state == GestureState::Changed) {
        m_from->view()->setFrame(frame.translated(dx, 0));
        m_to->view()->setFrame(frame.translated(-frame.width() / 3 + dx / 3, 0));
        return;
    }
    QPointer<ViewController> from = m_from, to = m_to;
    m_from = m_to = nullptr;
    const bool complete = state == GestureState::Ended
        && (dx > frame.width() / 2 || m_recognizer->velocityInView(nav->view()).x() > 500);
    View *fromView = from->view();
    View *toView = to->view();
    QPointer<NavigationController> self(nav);
    if (complete) {
        nav->m_stack.removeAll(from);
        nav->showBarFor(to);
        if (TabBarController *tab = nav->tabBarController())
            tab->updateTabBarVisibility();
        Animation::animate(
            NavigationController::TransitionMs / 2,
            [=] {
                fromView->setFrame(frame.translated(frame.width(), 0));
                toView->setFrame(frame);
            },
            [self, from, to](bool) {
                if (self)
                    self->finishPop(from, to, {});
            });
    } else {
        // The swipe went back: the screens reverse their transitions.
        to->beginAppearanceTransition(false, true);
        from->beginAppearanceTransition(true, true);
        Animation::animate(
            NavigationController::TransitionMs / 2,
            [=] {
                fromView->setFrame(frame);
                toView->setFrame(frame.translated(-frame.width() / 3, 0));
            },
            [self, from, to](bool) {
                if (!self)
                    return;
                self->m_transitioning = false;
                self->layoutStack();
                if (to)
                    to->endAppearanceTransition();
                if (from)
                    from->endAppearanceTransition();
            });
    }
}

} // namespace platform
