#include "platform/ui/Control.h"

#include <QMouseEvent>

namespace platform {

Control::Control(QWidget *parent)
    : View(parent)
{}

Control::Control(const QRectF &frame, QWidget *parent)
    : View(frame, parent)
{}

void Control::addTarget(Action action, unsigned events, QObject *context)
{
    if (action)
        m_targets.push_back({std::move(action), events, context != nullptr, context});
}

void Control::removeTargets(unsigned events)
{
    for (auto &t : m_targets)
        t.events &= ~events;
    std::erase_if(m_targets, [](const Target &t) { return t.events == 0; });
}

bool Control::hasTargets(unsigned events) const
{
    return std::any_of(m_targets.begin(), m_targets.end(), [events](const Target &t) { return t.events & events; });
}

void Control::sendActionsForControlEvents(unsigned events)
{
    // A copy: an action may add or remove targets, or destroy this control.
    const std::vector<Target> targets = m_targets;
    QPointer<Control> self(this);
    for (const Target &t : targets) {
        if (!(t.events & events) || (t.hasContext && !t.context))
            continue;
        t.action(this);
        if (!self)
            return;
    }
}

void Control::setEnabled(bool enabled)
{
    QWidget::setEnabled(enabled);
    if (!enabled)
        cancelTracking();
    update();
}

void Control::setSelected(bool selected)
{
    m_selected = selected;
    update();
}

void Control::setHighlighted(bool highlighted)
{
    m_highlighted = highlighted;
    update();
}

bool Control::within(const QPointF &p) const
{
    return QRectF(rect()).adjusted(-TouchSlop, -TouchSlop, TouchSlop, TouchSlop).contains(p);
}

void Control::cancelTracking()
{
    if (!m_tracking)
        return;
    m_tracking = false;
    m_touchInside = false;
    setHighlighted(false);
    sendActionsForControlEvents(TouchCancel);
}

void Control::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_tracking = true;
    m_touchInside = true;
    setHighlighted(true);
    QPointer<Control> self(this);
    beginTracking(event->position());
    sendActionsForControlEvents(TouchDown);
    if (self)
        event->accept();
}

void Control::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Qt reports the second press of a double click separately; for a control it is a press.
    mousePressEvent(event);
}

void Control::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_tracking)
        return;
    const bool inside = within(event->position());
    const bool wasInside = m_touchInside;
    m_touchInside = inside;
    setHighlighted(inside);
    QPointer<Control> self(this);
    continueTracking(event->position());
    if (!self)
        return;
    if (inside != wasInside)
        sendActionsForControlEvents(inside ? TouchDragEnter : TouchDragExit);
    else if (self)
        sendActionsForControlEvents(inside ? TouchDragInside : TouchDragOutside);
}

void Control::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_tracking || event->button() != Qt::LeftButton)
        return;
    const bool inside = within(event->position());
    m_touchInside = inside;
    QPointer<Control> self(this);
    endTracking(event->position());
    if (!self)
        return;
    m_tracking = false;
    m_touchInside = false;
    setHighlighted(false);
    sendActionsForControlEvents(inside ? TouchUpInside : TouchUpOutside);
}

void Control::hideEvent(QHideEvent *event)
{
    View::hideEvent(event);
    cancelTracking();
}

} // namespace platform
