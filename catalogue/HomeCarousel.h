#pragma once

#include "catalogue/CarouselPager.h"

#include "service/ReplyValue.h"

#include "platform/ui/Controls.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"

#include <QList>
#include <QPointer>

namespace platform {
class ImageView;
}

// The two home carousels, one page of pictures after the other every 5 seconds, coming back to
// the first after the last:
//   Ads         the ad carousel: pages side by side that the user can also swipe, with page
//               dots (shown for more than one page);
//   Promotions  the promotion strip: pages one above the other behind two fixed icons, moved
//               only by the timer, with a placeholder while a picture loads.
// A tap on a page announces its index.
class HomeCarousel : public platform::View, public platform::ScrollViewDelegate
{
    Q_OBJECT
public:
    enum class Kind { Ads, Promotions };

    static constexpr int kAdvanceMs = CarouselPager::kAdvanceMs;
    static constexpr int kAnimationMs = CarouselPager::kAnimationMs;
    static const QColor kCurrentPageColor;
    static const QColor kPageColor;

    HomeCarousel(Kind kind, const QRectF &frame, QWidget *parent = nullptr);
    ~HomeCarousel() override;

    Kind kind() const { return m_kind; }
    // Rebuilds the pages, one per picture address; an empty list changes nothing.
    void setPictures(const QList<OptionalText> &pictures);
    const QList<OptionalText> &pictures() const { return m_pictures; }

    // The advance of the timer.
    void syncUIStatus();

    platform::ScrollView *scroll() const { return m_scroll; }
    // The page dots of the ad carousel (none for the strip).
    platform::PageControl *pageControl() const { return m_pageControl; }
    const platform::Timer &timer() const { return m_pager.timer(); }

    void layoutSubviews() override;
    void scrollViewDidScroll(platform::ScrollView *scrollView) override;

signals:
    void tapped(int index);

private:
    void tapPage(platform::ImageView *page);

    Kind m_kind;
    QList<OptionalText> m_pictures;
    QPointer<platform::ScrollView> m_scroll;
    QPointer<platform::PageControl> m_pageControl;
    CarouselPager m_pager;
};
