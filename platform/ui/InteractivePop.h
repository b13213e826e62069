#pragma once

#include <QPointer>

#include <memory>

namespace platform {

class EdgeSwipeGestureRecognizer;
class NavigationController;
class View;
class ViewController;

// The left-edge swipe of a navigation controller: the top screen follows the finger over the
// one below it and, on release, is popped (dragged past half the width or flicked) or slides
// back. Its default delegate lets it begin only over a screen that shows the standard back
// button (a custom left item switches it off, as on the phone).
class InteractivePop
{
public:
    // Watches `view`, the navigation controller's own view.
    InteractivePop(NavigationController *navigation, View *view);
    ~InteractivePop();
    InteractivePop(const InteractivePop &) = delete;
    InteractivePop &operator=(const InteractivePop &) = delete;

    EdgeSwipeGestureRecognizer *recognizer() const { return m_recognizer; }

    // Whether a swipe could begin now: it is on, its delegate lets it, a screen lies below the
    // top one and no transition runs.
    bool couldBegin() const;

private:
    class DefaultDelegate;
    void handle();

    NavigationController *m_navigation;
    std::unique_ptr<DefaultDelegate> m_defaultDelegate;
    EdgeSwipeGestureRecognizer *m_recognizer = nullptr;
    // The screens of the swipe in progress.
    QPointer<ViewController> m_from, m_to;
};

} // namespace platform
