/*
 * Shows a carousel of ad pictures: a paging scroll view holds one image view per ad side by side,
 * and a page control marks the current page. m_pager is started with syncUIStatus as its callback,
 * which advances the scroll view and updates the dots. Manual scrolling updates the dots through
 * scrollViewDidScroll. A tap on a picture is mapped back to its stored ad dictionary by the view's
 * tag and passed to the delegate. The destructor stops the pager and clears the scroll delegate,
 * so neither calls back into a view being destroyed.
 */
#include "catalogue/KVRAdvertisingView.h"

#include "components/imageloader/ImageViewLoading.h"

#include "platform/ui/Application.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Gesture.h"
#include "platform/ui/ImageView.h"

const QColor KVRAdvertisingView::kCurrentPageColor(49, 240, 13);
const QColor KVRAdvertisingView::kPageColor(54, 162, 225);

KVRAdvertisingView::KVRAdvertisingView(const QRectF &frame, QWidget *parent)
    : platform::View(frame, parent)
{
    auto *scroll = new platform::ScrollView(frame);
    scroll->setPagingEnabled(true);
    scroll->setShowsHorizontalScrollIndicator(false);
    scroll->setDelegate(this);
    addSubview(scroll);
    m_scroll = scroll;

    auto *dots = new platform::PageControl;
    // The dots take no touches; the page they show follows only the scroll position and the pager.
    dots->setUserInteractionEnabled(false);
    dots->setCurrentPageIndicatorTintColor(kCurrentPageColor);
    dots->setPageIndicatorTintColor(kPageColor);
    dots->setCurrentPage(0);
    addSubview(dots);
    m_pageControl = dots;

    m_pager.start(this, [this] { syncUIStatus(); });
    // Laying out once here gives the scroll view its frame before setAds, which sizes the pictures
    // from that frame.
    layoutSubviews();
}

KVRAdvertisingView::~KVRAdvertisingView()
{
    m_pager.stop();
    if (m_scroll)
        m_scroll->setDelegate(nullptr);
}

void KVRAdvertisingView::layoutSubviews()
{
    if (m_scroll)
        m_scroll->setFrame(bounds());
    if (m_pageControl) {
        const qreal w = platform::screenBounds().width();
        const QRectF b = bounds();
        // The dots span the screen width, centred on the view, 30 high, with their centre at 93%
        // of the height. For example, with bounds 375×200 and a 375-wide screen the frame is (0,
        // 171, 375, 30).
        m_pageControl->setFrame(QRectF(b.width() / 2 - w / 2, b.height() * 0.93 - 15, w, 30));
    }
}

void KVRAdvertisingView::syncUIStatus()
{
    // Before both subviews exist there is nothing to advance.
    if (!m_scroll || !m_pageControl)
        return;
    // At or past the last entry (a shorter list may have arrived while a later page showed),
    // back to the first page; the page indicator follows.
    if (const std::optional<int> page = m_pager.advance(this, m_scroll, m_ads.size(), m_pageControl->currentPage()))
        m_pageControl->setCurrentPage(*page);
}

void KVRAdvertisingView::scrollViewDidScroll(platform::ScrollView *scrollView)
{
    const std::optional<int> page = m_pager.pageAt(scrollView, scrollView->contentOffset());
    if (m_pageControl && page)
        m_pageControl->setCurrentPage(*page);
}

void KVRAdvertisingView::setAds(const QJsonArray &ads)
{
    // An empty list is ignored, so the pictures already shown stay.
    if (ads.isEmpty() || !m_scroll)
        return;
    m_ads = ads;
    if (ads.size() > 1)
        m_pageControl->setNumberOfPages(int(ads.size()));
    const QList<QWidget *> old = m_scroll->subviews();
    for (QWidget *page : old) {
        platform::removeFromSuperview(page);
        // deleteLater defers each old page's deletion to the event loop instead of deleting it
        // during this call.
        page->deleteLater();
    }
    // The pages sit side by side at multiples of the frame width: with a width of 375, ad 2 starts
    // at x 750.
    const qreal w = m_scroll->frame().width();
    const qreal h = m_scroll->frame().height();
    for (int i = 0; i < ads.size(); ++i) {
        auto *picture = new platform::ImageView(QRectF(i * w, 0, w, h));
        // The tag is the ad's index, which tapImage reads back.
        picture->setTag(i);
        picture->setUserInteractionEnabled(true);
        const QString address = ads[i].toObject().value(QStringLiteral("Picture")).toString();
        components::setImageWithURL(picture, QUrl(address), QPixmap());
        new platform::TapGestureRecognizer(picture,
                                           [this, picture](platform::GestureRecognizer *) { tapImage(picture); });
        m_scroll->addSubview(picture);
    }
    // A content height of 0 keeps scrolling horizontal only.
    m_scroll->setContentSize(QSizeF(ads.size() * w, 0));
}

void KVRAdvertisingView::tapImage(platform::ImageView *picture)
{
    // A null picture maps to -1. The index is checked against the current m_ads, so a tag past a
    // shorter list opens nothing.
    const int index = picture ? picture->tag() : -1;
    if (index < 0 || index >= m_ads.size())
        return;
    // With no delegate set the tap does nothing.
    if (KVRAdvertisingViewDelegate *target = m_delegate.get())
        target->adViewDidClickedImageWithAdM(this, m_ads[index].toObject());
}
