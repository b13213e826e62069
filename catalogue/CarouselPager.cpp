/*
 * Drives a carousel's automatic paging. `start` swaps any running repeating timer for a new one
 * that calls the caller's tick. `advance` animates the scroll view one page on, or back to its
 * frame's top-left, and reports the resulting page through `pageAt`.
 */
#include "catalogue/CarouselPager.h"

#include "platform/ui/Animation.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"

CarouselPager::CarouselPager(Axis axis)
    : m_axis(axis)
{}

CarouselPager::~CarouselPager()
{
    stop();
}

void CarouselPager::start(QObject *context, std::function<void()> tick)
{
    // Invalidating first means a second `start` never leaves two timers ticking.
    m_timer.invalidate();
    m_timer = platform::Scheduler::shared().schedule(kAdvanceMs, true, std::move(tick), context);
}

void CarouselPager::stop()
{
    m_timer.invalidate();
}

std::optional<int> CarouselPager::pageAt(const platform::ScrollView *scroll, const QPointF &offset) const
{
    const QRectF frame = scroll->frame();
    const qreal length = m_axis == Axis::Horizontal ? frame.width() : frame.height();
    if (length <= 0)
        return std::nullopt;
    const qreal along = m_axis == Axis::Horizontal ? offset.x() : offset.y();
    // Rounds to the nearest page: with a 320-wide frame, an offset of 500 gives 1.56 + 0.5,
    // truncated to page 2.
    return int(along / length + 0.5);
}

std::optional<int> CarouselPager::advance(const platform::View *owner, platform::ScrollView *scroll, qsizetype count,
                                          int page) const
{
    // With 3 entries and page 2 showing, 3 <= 3 holds, so the view animates back to the frame's
    // top-left and the answer is page 0.
    if (count <= page + 1) {
        const QPointF origin = scroll->frame().topLeft();
        platform::Animation::animate(kAnimationMs, [&] { scroll->setContentOffset(origin); });
        return 0;
    }
    const QPointF offset = scroll->contentOffset();
    const QRectF own = owner->frame();
    const QPointF next = m_axis == Axis::Horizontal ? QPointF(offset.x() + own.width(), own.y())
                                                    : QPointF(own.x(), offset.y() + own.height());
    platform::Animation::animate(kAnimationMs, [&] { scroll->setContentOffset(next); });
    return pageAt(scroll, next);
}
