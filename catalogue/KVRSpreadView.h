#pragma once

#include "catalogue/KVRCarouselPager.h"

#include "platform/foundation/WeakDelegate.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"

#include <QJsonArray>
#include <QPointer>

namespace platform {
class ImageView;
}

class KVRSpreadView;

class KVRSpreadViewDelegate
{
public:
    virtual ~KVRSpreadViewDelegate() = default;
    // The index of the tapped entry.
    virtual void spreadViewDidClickedImageWithIndenx(KVRSpreadView *view, int index) = 0;
};

// The home promotion strip: pictures that move up one page every 5 seconds behind two
// fixed icons, coming back to the top after the last. The user cannot scroll it.
class KVRSpreadView : public platform::View, public platform::ScrollViewDelegate
{
    Q_OBJECT
public:
    static constexpr int kAdvanceMs = KVRCarouselPager::kAdvanceMs;
    static constexpr int kAnimationMs = KVRCarouselPager::kAnimationMs;

    explicit KVRSpreadView(const QRectF &frame, QWidget *parent = nullptr);
    ~KVRSpreadView() override;

    void syncUIStatus();
    // Rebuilds the pages; an empty list changes nothing.
    void setSps(const QJsonArray &sps);
    void tapImage(platform::ImageView *picture);

    void layoutSubviews() override;

    const QJsonArray &sps() const { return m_sps; }
    platform::ScrollView *scroll() const { return m_scroll; }
    const platform::Timer &timer() const { return m_pager.timer(); }
    KVRSpreadViewDelegate *delegate() const { return m_delegate.get(); }
    void setDelegate(KVRSpreadViewDelegate *delegate) { m_delegate = delegate; }

private:
    platform::WeakDelegate<KVRSpreadViewDelegate> m_delegate;
    QJsonArray m_sps;
    QPointer<platform::ScrollView> m_scroll;
    KVRCarouselPager m_pager {KVRCarouselPager::Axis::Vertical};
};
