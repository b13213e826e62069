#pragma once

#include "platform/ui/View.h"

#include <functional>
#include <vector>

namespace platform {

enum ControlEvent : unsigned {
    TouchDown = 1u << 0,
    TouchDownRepeat = 1u << 1,
    TouchDragInside = 1u << 2,
    TouchDragOutside = 1u << 3,
    TouchDragEnter = 1u << 4,
    TouchDragExit = 1u << 5,
    TouchUpInside = 1u << 6,
    TouchUpOutside = 1u << 7,
    TouchCancel = 1u << 8,
    ValueChanged = 1u << 12,
    EditingDidBegin = 1u << 16,
    EditingChanged = 1u << 17,
    EditingDidEnd = 1u << 18,
    EditingDidEndOnExit = 1u << 19,
    AllTouchEvents = 0x0FFFu,
    AllEvents = 0xFFFFFFFFu,
};

enum class ContentHorizontalAlignment { Center, Left, Right, Fill };
enum class ContentVerticalAlignment { Center, Top, Bottom, Fill };

// A view that tracks a touch and sends actions for control events. A touch that ends within
// 70 points of the control still counts as inside, as on the phone.
class Control : public View
{
    Q_OBJECT
public:
    explicit Control(QWidget *parent = nullptr);
    explicit Control(const QRectF &frame, QWidget *parent = nullptr);

    using Action = std::function<void(Control *sender)>;
    // Calls `action` for any of `events`; with a context, only while the context lives.
    void addTarget(Action action, unsigned events, QObject *context = nullptr);
    void removeTargets(unsigned events);
    void sendActionsForControlEvents(unsigned events);
    bool hasTargets(unsigned events) const;

    bool isEnabled() const { return QWidget::isEnabled(); }
    void setEnabled(bool enabled);
    bool isSelected() const { return m_selected; }
    virtual void setSelected(bool selected);
    bool isHighlighted() const { return m_highlighted; }
    virtual void setHighlighted(bool highlighted);
    bool isTracking() const { return m_tracking; }
    bool isTouchInside() const { return m_touchInside; }

    ContentHorizontalAlignment contentHorizontalAlignment() const { return m_hAlign; }
    void setContentHorizontalAlignment(ContentHorizontalAlignment a)
    {
        m_hAlign = a;
        update();
    }
    ContentVerticalAlignment contentVerticalAlignment() const { return m_vAlign; }
    void setContentVerticalAlignment(ContentVerticalAlignment a)
    {
        m_vAlign = a;
        update();
    }

    // Whether tap recognisers of the views around leave this control's taps to it (buttons,
    // switches and page indicators do; text fields do not).
    virtual bool keepsTaps() const { return true; }

    // Ends the present touch without an up event (a gesture took it over, or the control hid).
    void cancelTracking();

    static constexpr qreal TouchSlop = 70;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    // Subclasses follow the touch (sliders); `inside` is within the slop.
    virtual void beginTracking(const QPointF &) {}
    virtual void continueTracking(const QPointF &) {}
    virtual void endTracking(const QPointF &) {}

private:
    struct Target
    {
        Action action;
        unsigned events;
        bool hasContext;
        QPointer<QObject> context;
    };
    bool within(const QPointF &p) const;
    std::vector<Target> m_targets;
    bool m_selected = false;
    bool m_highlighted = false;
    bool m_tracking = false;
    bool m_touchInside = false;
    ContentHorizontalAlignment m_hAlign = ContentHorizontalAlignment::Center;
    ContentVerticalAlignment m_vAlign = ContentVerticalAlignment::Center;
};

} // namespace platform
