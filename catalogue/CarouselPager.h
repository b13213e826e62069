#pragma once

#include "platform/ui/Scheduler.h"

#include <QPointF>

#include <functional>
#include <optional>

class QObject;

namespace platform {
class ScrollView;
class View;
} // namespace platform

// The self-advancing paging of the home carousels: a repeating 5-second timer on the platform
// scheduler, and the advance itself, one page along the axis in a 0.5-second animation, or
// back to the first page when the page shown is at or past the last entry.
class CarouselPager
{
public:
    enum class Axis { Horizontal, Vertical };

    static constexpr int kAdvanceMs = 5000;
    static constexpr int kAnimationMs = 500;

    explicit CarouselPager(Axis axis);
    ~CarouselPager();
    CarouselPager(const CarouselPager &) = delete;
    CarouselPager &operator=(const CarouselPager &) = delete;

    // Starts the timer; it calls tick every 5 seconds until stopped or until context goes.
    void start(QObject *context, std::function<void()> tick);
    void stop();
    const platform::Timer &timer() const { return m_timer; }

    // One advance of `scroll`, the paging scroll view of `owner`, showing `count` entries while
    // `page` shows. A page step is the owner's own length along the axis; the other coordinate
    // becomes the owner's own. Answers the page shown afterwards, or nothing when the scroll
    // view has no length to tell it.
    std::optional<int> advance(const platform::View *owner, platform::ScrollView *scroll, qsizetype count,
                               int page) const;

    // The page that an offset of `scroll` shows (the nearest), or nothing when it has no length.
    std::optional<int> pageAt(const platform::ScrollView *scroll, const QPointF &offset) const;

private:
    Axis m_axis;
    platform::Timer m_timer;
};
