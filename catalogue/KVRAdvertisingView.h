#pragma once

#include "catalogue/KVRCarouselPager.h"

#include "platform/foundation/WeakDelegate.h"
#include "platform/ui/Controls.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>

namespace platform {
class ImageView;
}

class KVRAdvertisingView;

class KVRAdvertisingViewDelegate
{
public:
    virtual ~KVRAdvertisingViewDelegate() = default;
    // The tapped entry itself.
    virtual void adViewDidClickedImageWithAdM(KVRAdvertisingView *view, const QJsonObject &ad) = 0;
};

// The home ad carousel: a horizontal paging strip of pictures with page dots, advancing one
// page every 5 seconds and coming back to the first page after the last.
class KVRAdvertisingView : public platform::View, public platform::ScrollViewDelegate
{
    Q_OBJECT
public:
    static constexpr int kAdvanceMs = KVRCarouselPager::kAdvanceMs;
    static constexpr int kAnimationMs = KVRCarouselPager::kAnimationMs;

    explicit KVRAdvertisingView(const QRectF &frame, QWidget *parent = nullptr);
    ~KVRAdvertisingView() override;

    // The advance of the timer.
    void syncUIStatus();
    // Rebuilds the pages; an empty list changes nothing.
    void setAds(const QJsonArray &ads);
    void tapImage(platform::ImageView *picture);

    void layoutSubviews() override;
    void scrollViewDidScroll(platform::ScrollView *scrollView) override;

    const QJsonArray &ads() const { return m_ads; }
    platform::ScrollView *scroll() const { return m_scroll; }
    platform::PageControl *pageControl() const { return m_pageControl; }
    const platform::Timer &timer() const { return m_pager.timer(); }
    KVRAdvertisingViewDelegate *delegate() const { return m_delegate.get(); }
    void setDelegate(KVRAdvertisingViewDelegate *delegate) { m_delegate = delegate; }

    static const QColor kCurrentPageColor;
    static const QColor kPageColor;

private:
    platform::WeakDelegate<KVRAdvertisingViewDelegate> m_delegate;
    QJsonArray m_ads;
    QPointer<platform::ScrollView> m_scroll;
    QPointer<platform::PageControl> m_pageControl;
    KVRCarouselPager m_pager {KVRCarouselPager::Axis::Horizontal};
};
