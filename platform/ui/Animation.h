#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;
class QRectF;

namespace platform {

enum class AnimationCurve { EaseInOut, EaseIn, EaseOut, Linear };

// Animations in the phone's block style, driven by the scheduler (so the virtual clock runs
// them in tests):
//
//     Animation::animate(300, [&] { view->setFrame(r); view->setAlpha(0); },
//                        [](bool finished) { ... });
//
// Inside `changes`, the animatable setters (View frame, alpha, transform and background
// colour, ScrollView content offset, and platform::setFrame on any widget) record a change
// instead of applying it; the recorded values then move from the current to the new value
// over the duration. Until then the getters report the values on screen. Starting a new
// animation of the same property takes that property over from the running one.
class Animation
{
public:
    static void animate(int durationMs, const std::function<void()> &changes,
                        std::function<void(bool finished)> completion = {}, int delayMs = 0,
                        AnimationCurve curve = AnimationCurve::EaseInOut);

    // For setters: true while an animate() block is recording. `apply(t)` is called with
    // progress 0 to 1 (curve applied); t == 1 must set the final value.
    static bool isRecording();
    static void record(QObject *target, const char *property, std::function<void(qreal t)> apply);

    // Running animation groups (tests).
    static int runningCount();

    static constexpr int FrameIntervalMs = 16;
};

// Sets a widget's frame (in points), animated when inside Animation::animate.
void setFrame(QWidget *widget, const QRectF &frame);
QRectF frameOf(const QWidget *widget);

} // namespace platform
