/*
 * Implements the two home carousels on one paging scroll view whose axis comes from the kind. The
 * ad kind scrolls across, the user can swipe it, and it has page dots that follow swipes through
 * the scroll delegate. The promotion kind scrolls down, ignores touches and shows two fixed icons.
 * A CarouselPager timer calls syncUIStatus() to advance and wrap pages. setPictures() replaces all
 * pages with image views tagged by index, and a tap emits that index.
 */
#include "catalogue/HomeCarousel.h"

#include "resources/Images.h"
#include "shell/PictureLoading.h"

#include "components/imageloader/ImageViewLoading.h"

#include "platform/ui/Gesture.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Window.h"

const QColor HomeCarousel::kCurrentPageColor(49, 240, 13);
const QColor HomeCarousel::kPageColor(54, 162, 225);

namespace {
CarouselPager::Axis axisOf(HomeCarousel::Kind kind)
{
    // Only Ads scrolls horizontally; any other kind scrolls vertically.
    return kind == HomeCarousel::Kind::Ads ? CarouselPager::Axis::Horizontal : CarouselPager::Axis::Vertical;
}
} // namespace

HomeCarousel::HomeCarousel(Kind kind, const QRectF &frame, QWidget *parent)
    : platform::View(frame, parent)
    , m_kind(kind)
    , m_pager(axisOf(kind))
{
    // The scroll view starts with the carousel's own frame; layoutSubviews() at the end of the
    // constructor resets it to the carousel's bounds.
    auto *scroll = new platform::ScrollView(frame);
    scroll->setPagingEnabled(true);
    scroll->setDelegate(this);
    addSubview(scroll);
    m_scroll = scroll;

    if (kind == Kind::Ads) {
        scroll->setShowsHorizontalScrollIndicator(false);
        auto *dots = new platform::PageControl;
        dots->setUserInteractionEnabled(false);
        dots->setCurrentPageIndicatorTintColor(kCurrentPageColor);
        dots->setPageIndicatorTintColor(kPageColor);
        dots->setCurrentPage(0);
        addSubview(dots);
        m_pageControl = dots;
    } else {
        scroll->setScrollEnabled(false);
        const qreal w = frame.width();
        const qreal h = frame.height();
        // Each icon is 3/5 of the height, placed h/5 from the top and 7 in from its side. For h=40
        // the icons are 24 square at y=8.
        const qreal icon = 3 * h / 5;
        auto *hot = new platform::ImageView(resources::image(QStringLiteral("hot_point")));
        hot->setFrame(QRectF(7, h / 5, icon, icon));
        addSubview(hot);
        auto *input = new platform::ImageView(resources::image(QStringLiteral("adinput")));
        input->setFrame(QRectF(w - icon - 7, h / 5, icon, icon));
        addSubview(input);
    }

    // From here on, each pager tick runs syncUIStatus().
    m_pager.start(this, [this] { syncUIStatus(); });
    layoutSubviews();
}

HomeCarousel::~HomeCarousel()
{
    // The timer is stopped and the delegate cleared so that no tick or scroll callback reaches a
    // carousel being destroyed.
    m_pager.stop();
    if (m_scroll)
        m_scroll->setDelegate(nullptr);
}

void HomeCarousel::layoutSubviews()
{
    if (m_scroll)
        m_scroll->setFrame(bounds());
    if (m_pageControl) {
        const qreal w = platform::screenBounds().width();
        const QRectF b = bounds();
        // The dots are as wide as the screen, centred across the carousel and 30 high, with their
        // centre at 93% of its height. For a height of 200 they sit at y=171.
        m_pageControl->setFrame(QRectF(b.width() / 2 - w / 2, b.height() * 0.93 - 15, w, 30));
    }
}

void HomeCarousel::syncUIStatus()
{
    if (!m_scroll)
        return;
    // At or past the last picture (a shorter list may have arrived while a later page showed),
    // back to the first page; the dots follow.
    if (m_pageControl) {
        // The ad carousel advances from the dots' page, and the dots move only when the pager
        // returns a page.
        if (const std::optional<int> page
            = m_pager.advance(this, m_scroll, m_pictures.size(), m_pageControl->currentPage()))
            m_pageControl->setCurrentPage(*page);
    } else if (const std::optional<int> page = m_pager.pageAt(m_scroll, m_scroll->contentOffset())) {
        m_pager.advance(this, m_scroll, m_pictures.size(), *page);
    }
}

void HomeCarousel::scrollViewDidScroll(platform::ScrollView *scrollView)
{
    // The strip has no dots, so its scroll events are ignored.
    if (!m_pageControl)
        return;
    if (const std::optional<int> page = m_pager.pageAt(scrollView, scrollView->contentOffset()))
        m_pageControl->setCurrentPage(*page);
}

void HomeCarousel::setPictures(const QList<OptionalText> &pictures)
{
    // An empty list, or a scroll view already gone, leaves both the old pages and the old list in
    // place.
    if (pictures.isEmpty() || !m_scroll)
        return;
    m_pictures = pictures;
    // A one-picture list leaves the dots' page count as it was.
    if (m_pageControl && pictures.size() > 1)
        m_pageControl->setNumberOfPages(int(pictures.size()));
    // The subview list is copied before pages are removed; each old page is deleted later, not at
    // once.
    const QList<QWidget *> old = m_scroll->subviews();
    for (QWidget *page : old) {
        platform::removeFromSuperview(page);
        page->deleteLater();
    }
    const bool across = m_kind == Kind::Ads;
    const qreal w = m_scroll->frame().width();
    const qreal h = m_scroll->frame().height();
    const QPixmap placeholder = across ? QPixmap() : resources::image(QStringLiteral("默认加载"));
    for (int i = 0; i < pictures.size(); ++i) {
        // Page i sits at i·w across or i·h down. With w=320, three ads span 0, 320 and 640 and
        // give a content width of 960.
        auto *page = new platform::ImageView(across ? QRectF(i * w, 0, w, h) : QRectF(0, i * h, w, h));
        // The tag is the picture index that tapPage() reads back.
        page->setTag(i);
        page->setUserInteractionEnabled(true);
        if (across)
            components::setImageWithURL(page, QUrl(pictures[i].value_or(QString())), placeholder);
        else
            PictureLoading::setKvrImageWithURL(page, pictures[i], placeholder);
        new platform::TapGestureRecognizer(page, [this, page](platform::GestureRecognizer *) { tapPage(page); });
        m_scroll->addSubview(page);
    }
    m_scroll->setContentSize(across ? QSizeF(pictures.size() * w, 0) : QSizeF(0, pictures.size() * h));
}

void HomeCarousel::tapPage(platform::ImageView *page)
{
    // A null page gives −1, and the index is checked against the current list before it is
    // announced.
    const int index = page ? page->tag() : -1;
    if (index >= 0 && index < m_pictures.size())
        emit tapped(index);
}
