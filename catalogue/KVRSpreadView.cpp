/*
 * Drives a vertical promotion strip. The constructor builds a paging scroll view the user cannot
 * drag, with two icons over it, and starts the shared pager, which calls syncUIStatus on each
 * tick. setSps replaces the pages with one picture per entry, stacked top to bottom, and a tap
 * sends the page's zero-based index to the weak delegate. The destructor stops the pager and
 * detaches from the scroll view before the members go.
 */
#include "catalogue/KVRSpreadView.h"

#include "resources/Images.h"
#include "service/ReplyValue.h"
#include "shell/UIImageViewKVR.h"

#include "platform/ui/Gesture.h"
#include "platform/ui/ImageView.h"

KVRSpreadView::KVRSpreadView(const QRectF &frame, QWidget *parent)
    : platform::View(frame, parent)
{
    const qreal w = frame.width();
    const qreal h = frame.height();
    // Created with the outer frame, but the layoutSubviews call at the end of the constructor
    // resets it to this view's bounds.
    auto *scroll = new platform::ScrollView(frame);
    scroll->setPagingEnabled(true);
    scroll->setScrollEnabled(false);
    scroll->setDelegate(this);
    addSubview(scroll);
    m_scroll = scroll;

    // The icons are three fifths of the height and centred: in a 50-high strip each is 30 square,
    // with 10 above and below.
    const qreal icon = 3 * h / 5;
    auto *hot = new platform::ImageView(resources::image(QStringLiteral("hot_point")));
    hot->setFrame(QRectF(7, h / 5, icon, icon));
    // Added after the scroll view, so they stay above the pages.
    addSubview(hot);
    auto *input = new platform::ImageView(resources::image(QStringLiteral("adinput")));
    input->setFrame(QRectF(w - icon - 7, h / 5, icon, icon));
    addSubview(input);

    m_pager.start(this, [this] { syncUIStatus(); });
    layoutSubviews();
}

KVRSpreadView::~KVRSpreadView()
{
    // The timer stops first so no tick reaches a view that is being destroyed, and the scroll view
    // stops calling back into it.
    m_pager.stop();
    if (m_scroll)
        m_scroll->setDelegate(nullptr);
}

void KVRSpreadView::layoutSubviews()
{
    if (m_scroll)
        m_scroll->setFrame(bounds());
}

void KVRSpreadView::syncUIStatus()
{
    if (!m_scroll)
        return;
    // At or past the last entry (the list may have become shorter), back to the top.
    if (const std::optional<int> page = m_pager.pageAt(m_scroll, m_scroll->contentOffset()))
        m_pager.advance(this, m_scroll, m_sps.size(), *page);
}

void KVRSpreadView::setSps(const QJsonArray &sps)
{
    // An empty list, or no scroll view, keeps the old pages and the old list.
    if (sps.isEmpty() || !m_scroll)
        return;
    m_sps = sps;
    // A copy of the children, because removing each page changes the scroll view's list.
    const QList<QWidget *> old = m_scroll->subviews();
    for (QWidget *page : old) {
        platform::removeFromSuperview(page);
        page->deleteLater();
    }
    const qreal w = m_scroll->frame().width();
    const qreal h = m_scroll->frame().height();
    const QPixmap placeholder = resources::image(QStringLiteral("默认加载"));
    for (int i = 0; i < sps.size(); ++i) {
        // Page i sits at i × h: four entries in a 50-high strip sit at 0, 50, 100 and 150, in 200
        // of content.
        auto *picture = new platform::ImageView(QRectF(0, i * h, w, h));
        // The zero-based index that tapImage reports.
        picture->setTag(i);
        picture->setUserInteractionEnabled(true);
        const QJsonValue address = sps[i].toObject().value(QStringLiteral("Picture"));
        UIImageViewKVR::setKvrImageWithURL(picture, ReplyValue::text(address), placeholder);
        new platform::TapGestureRecognizer(picture,
                                           [this, picture](platform::GestureRecognizer *) { tapImage(picture); });
        m_scroll->addSubview(picture);
    }
    m_scroll->setContentSize(QSizeF(0, sps.size() * h));
}

void KVRSpreadView::tapImage(platform::ImageView *picture)
{
    if (!picture)
        return;
    if (KVRSpreadViewDelegate *target = m_delegate.get())
        target->spreadViewDidClickedImageWithIndenx(this, picture->tag());
}
