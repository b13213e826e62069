#include "platform/ui/Animation.h"

#include "platform/ui/Scheduler.h"
#include "platform/ui/View.h"

#include <QEasingCurve>
#include <QRectF>
#include <QWidget>

#include <cmath>
#include <map>
#include <memory>
#include <vector>

namespace platform {

namespace {

struct Tween
{
    QPointer<QObject> target;
    QByteArray property;
    std::function<void(qreal)> apply;
    bool superseded = false;
};

struct Group
{
    qint64 start = 0;
    int duration = 0;
    AnimationCurve curve = AnimationCurve::EaseInOut;
    std::vector<std::shared_ptr<Tween>> tweens;
    std::function<void(bool)> completion;
    Timer timer;
};

struct Registry
{
    std::vector<std::shared_ptr<Tween>> *recording = nullptr;
    // (target, property) → the tween that currently owns it.
    std::map<std::pair<QObject *, QByteArray>, std::weak_ptr<Tween>> owners;
    int running = 0;
};

Registry &registry()
{
    static Registry r;
    return r;
}

qreal eased(AnimationCurve curve, qreal t)
{
    switch (curve) {
    case AnimationCurve::Linear:
        return t;
    case AnimationCurve::EaseIn:
        return QEasingCurve(QEasingCurve::InQuad).valueForProgress(t);
    case AnimationCurve::EaseOut:
        return QEasingCurve(QEasingCurve::OutQuad).valueForProgress(t);
    case AnimationCurve::EaseInOut:
        return QEasingCurve(QEasingCurve::InOutQuad).valueForProgress(t);
    }
    return t;
}

void step(const std::shared_ptr<Group> &group, qreal t)
{
    for (auto &tween : group->tweens) {
        if (!tween->superseded && tween->target)
            tween->apply(t >= 1 ? 1.0 : eased(group->curve, t));
    }
}

void finish(const std::shared_ptr<Group> &group)
{
    step(group, 1.0);
    group->timer.invalidate();
    auto &reg = registry();
    for (auto &tween : group->tweens) {
        auto it = reg.owners.find({tween->target.data(), tween->property});
        if (it != reg.owners.end() && it->second.lock() == tween)
            reg.owners.erase(it);
    }
    --reg.running;
    if (group->completion)
        group->completion(true);
}

void begin(const std::shared_ptr<Group> &group)
{
    auto &sched = Scheduler::shared();
    group->start = sched.now();
    if (group->duration <= 0) {
        finish(group);
        return;
    }
    // The first frame is drawn at once; the last lands exactly on the duration.
    group->timer = sched.schedule(Animation::FrameIntervalMs, true, [group] {
        const qint64 elapsed = Scheduler::shared().now() - group->start;
        if (elapsed >= group->duration) {
            finish(group);
            return;
        }
        step(group, qreal(elapsed) / group->duration);
    });
}

} // namespace

void Animation::animate(int durationMs, const std::function<void()> &changes, std::function<void(bool)> completion,
                        int delayMs, AnimationCurve curve)
{
    auto group = std::make_shared<Group>();
    group->duration = std::max(0, durationMs);
    group->curve = curve;
    group->completion = std::move(completion);

    auto &reg = registry();
    auto *outer = reg.recording;
    reg.recording = &group->tweens;
    if (changes)
        changes();
    reg.recording = outer;

    for (auto &tween : group->tweens) {
        auto &owner = reg.owners[{tween->target.data(), tween->property}];
        if (auto previous = owner.lock())
            previous->superseded = true;
        owner = tween;
    }
    ++reg.running;
    // Completion and the first frame come after the caller's code has run, as on the phone.
    Scheduler::shared().after(std::max(0, delayMs), [group] { begin(group); });
}

bool Animation::isRecording()
{
    return registry().recording != nullptr;
}

void Animation::record(QObject *target, const char *property, std::function<void(qreal)> apply)
{
    auto &reg = registry();
    if (!reg.recording)
        return;
    // A second change of the same property in one block replaces the first.
    for (auto &tween : *reg.recording) {
        if (tween->target == target && tween->property == property) {
            tween->apply = std::move(apply);
            return;
        }
    }
    auto tween = std::make_shared<Tween>();
    tween->target = target;
    tween->property = property;
    tween->apply = std::move(apply);
    reg.recording->push_back(std::move(tween));
}

int Animation::runningCount()
{
    return registry().running;
}

QRectF frameOf(const QWidget *widget)
{
    if (auto *view = qobject_cast<const View *>(widget))
        return view->frame();
    return widget ? QRectF(widget->geometry()) : QRectF();
}

void setFrame(QWidget *widget, const QRectF &frame)
{
    if (!widget)
        return;
    if (auto *view = qobject_cast<View *>(widget)) {
        view->setFrame(frame);
        return;
    }
    auto applyNow = [widget](const QRectF &r) {
        widget->setGeometry(QRect(int(std::lround(r.x())), int(std::lround(r.y())), int(std::lround(r.width())),
                                  int(std::lround(r.height()))));
    };
    if (Animation::isRecording()) {
        const QRectF from = widget->geometry();
        Animation::record(widget, "frame", [widget, from, frame, applyNow](qreal t) {
            applyNow(QRectF(from.x() + (frame.x() - from.x()) * t, from.y() + (frame.y() - from.y()) * t,
                            from.width() + (frame.width() - from.width()) * t,
                            from.height() + (frame.height() - from.height()) * t));
            (void)widget;
        });
        return;
    }
    applyNow(frame);
}

} // namespace platform
