/*
 * Builds the landscape share panel and its grid cells, and fixes which share targets the grid
 * lists. VideoShareRows holds three parallel lists of labels, image names and targets, chosen from
 * the download switch once, when the panel is constructed. The panel is both the grid's data
 * source and its delegate: numberOfItems and cellForItem read those rows, and didSelectItem passes
 * a pick on to a weakly held delegate. The brightness slider writes to the device brightness on
 * each value change, and the destructor unhooks the grid from the panel.
 */
#include "playback/KVRVideoShareView.h"

#include "service/AppSettings.h"

#include "resources/Images.h"

#include "platform/lists/FlowLayout.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Device.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"

using components::ShareTarget;

// Off gives three rows and on gives five; index i of each of the three lists refers to the same
// target, so a row's label, image name and target are always read at the same index.
VideoShareRows VideoShareRows::forSwitch(bool switchOn)
{
    if (!switchOn) {
        return {{QStringLiteral("微博"), QStringLiteral("微信"), QStringLiteral("朋友圈")},
                {QStringLiteral("新浪"), QStringLiteral("微信"), QStringLiteral("朋友圈")},
                {ShareTarget::SinaWeibo, ShareTarget::WeChatSession, ShareTarget::WeChatTimeline}};
    }
    return {{QStringLiteral("微博"), QStringLiteral("QQ"), QStringLiteral("QQ空间"), QStringLiteral("微信"),
             QStringLiteral("朋友圈")},
            {QStringLiteral("新浪"), QStringLiteral("QQ"), QStringLiteral("空间"), QStringLiteral("微信"),
             QStringLiteral("朋友圈")},
            {ShareTarget::SinaWeibo, ShareTarget::QQ, ShareTarget::QZone, ShareTarget::WeChatSession,
             ShareTarget::WeChatTimeline}};
}

VideoShareRows VideoShareRows::current()
{
    // The switch is read on every call, but the panel calls this only in its constructor, so
    // changing the switch does not alter the rows of a panel that is already open.
    return forSwitch(AppSettings::isDownloadSwitchOn());
}

std::optional<ShareTarget> VideoShareRows::targetAt(int row) const
{
    // A negative or too-large row, such as 3 when the switch is off and there are three targets,
    // yields nullopt rather than reaching at() out of range.
    if (row < 0 || row >= targets.size())
        return std::nullopt;
    return targets.at(row);
}

KVRVideoShareCollectionViewCell::KVRVideoShareCollectionViewCell(const QString &reuseIdentifier, QWidget *parent)
    : platform::CollectionViewCell(reuseIdentifier, parent)
{
    setBackgroundColor(Qt::transparent);
    // The icon and the label are only created here; their frames are set in layoutSubviews, which
    // runs whenever the cell's size changes.
    auto *image = new platform::ImageView(contentView());
    image->setContentMode(platform::ContentMode::ScaleAspectFit);
    m_imageview = image;
    auto *label = new platform::Label(contentView());
    label->setTextColor(Qt::white);
    label->setFont(platform::systemFont(12));
    label->setTextAlignment(platform::TextAlignment::Center);
    m_text = label;
}

void KVRVideoShareCollectionViewCell::layoutSubviews()
{
    platform::CollectionViewCell::layoutSubviews();
    const QRectF bounds = contentView()->rect();
    const qreal label = 18;
    // An 18-high band at the bottom holds the label, and the icon is the largest square that fits
    // above it, centred across. For example, bounds of 80×60 give a side of min(80, 42) = 42,
    // placed at x = (80 - 42) / 2 = 19.
    const qreal side = std::min(bounds.width(), bounds.height() - label);
    m_imageview->setFrame(QRectF((bounds.width() - side) / 2, 0, side, side));
    m_text->setFrame(QRectF(0, bounds.height() - label, bounds.width(), label));
}

KVRVideoShareView::KVRVideoShareView(const QRectF &frame, QWidget *parent)
    : SideStripPanel(frame, parent)
    , m_rows(VideoShareRows::current())
{
    setContentView();
}

KVRVideoShareView::~KVRVideoShareView()
{
    // Detaching the data source and delegate first means the grid cannot call back into a panel
    // that is being destroyed; the QPointer check skips this when the grid is already gone.
    if (m_collectionView) {
        m_collectionView->setDataSource(nullptr);
        m_collectionView->setDelegate(nullptr);
    }
}

void KVRVideoShareView::setContentView()
{
    const qreal B = m_width;
    const qreal C = m_height;
    // B and C are the base's m_width and m_height. E, a quarter of C, is the height of the band
    // holding the slider and the caption, and the grid fills the remaining three quarters below
    // it.
    const qreal E = C / 4;
    platform::View *strip = makeStrip(QColor(0, 0, 0, qRound(255 * 0.5)));

    auto *top = new platform::View(QRectF(0, 0, B, E), strip);
    // Offsets from E/2 centre the 15-high small icon, the 30-high slider and the 20-high large
    // icon on the band's middle line. The slider starts at x 35 and is B - 70 wide, and the large
    // icon begins 5 past the slider's end.
    auto *small = new platform::ImageView(QRectF(10, E / 2 - 7.5, 15, 15), top);
    small->setImage(resources::image(QStringLiteral("更多-屏幕亮度-小")));
    auto *slider = new platform::Slider(QRectF(35, E / 2 - 15, B - 70, 30), top);
    // The slider starts at the device's current brightness, so that its first move changes the
    // brightness from its present value.
    slider->setValue(float(platform::Device::current()->brightness()));
    slider->setMinimumTrackTintColor(QColor(66, 212, 46));
    slider->setThumbImage(resources::image(QStringLiteral("全屏播放-播放进度按钮")));
    slider->addTarget([this](platform::Control *) { adjustBrightness(); }, platform::ValueChanged, this);
    m_slider = slider;
    auto *large = new platform::ImageView(QRectF(35 + (B - 70) + 5, E / 2 - 10, 20, 20), top);
    large->setImage(resources::image(QStringLiteral("更多-屏幕亮度-大")));
    auto *caption = new platform::Label(QRectF(0, E / 2 + 15, B, 15), top);
    caption->setTextColor(Qt::white);
    caption->setFont(platform::systemFont(14));
    caption->setTextAlignment(platform::TextAlignment::Center);
    caption->setText(QStringLiteral("立即分享"));

    const QRectF screen = platform::screenBounds();
    const qreal W = screen.width();
    const qreal H = screen.height();
    platform::FlowLayout layout;
    layout.setItemSize(QSizeF(W / 15, 3 * H / 16));
    layout.setMinimumLineSpacing(H / 12);
    layout.setMinimumInteritemSpacing(W / 15);
    layout.setSectionInset(platform::EdgeInsets {0, W / 15, 0, W / 15});
    auto *grid = new platform::CollectionView(QRectF(0, E, B, 3 * C / 4), layout, strip);
    grid->setBackgroundColor(Qt::transparent);
    // The factory lets dequeueReusableCell create a cell of this type when none is free;
    // cellForItem casts to this type.
    grid->registerCell(KVRVideoShareCollectionViewCell::kReuseIdentifier, [] {
        return new KVRVideoShareCollectionViewCell(KVRVideoShareCollectionViewCell::kReuseIdentifier);
    });
    grid->setDataSource(this);
    grid->setDelegate(this);
    m_collectionView = grid;
    // The load runs only after the data source is set, so that the first load reads m_rows.
    grid->reloadData();
}

void KVRVideoShareView::showShareHorizontalView(QWidget *view)
{
    slideIn(view);
}

void KVRVideoShareView::removeShareHorizontalView()
{
    fadeOutAndRemove();
}

void KVRVideoShareView::adjustBrightness()
{
    if (m_slider)
        platform::Device::current()->setBrightness(m_slider->value());
}

int KVRVideoShareView::numberOfItems(platform::CollectionView *, int)
{
    // There is one section, whose count is the number of labels; the section argument is ignored.
    return int(m_rows.dataArray.size());
}

platform::CollectionViewCell *KVRVideoShareView::cellForItem(platform::CollectionView *collectionView,
                                                             const platform::IndexPath &indexPath)
{
    auto *cell = qobject_cast<KVRVideoShareCollectionViewCell *>(
        collectionView->dequeueReusableCell(KVRVideoShareCollectionViewCell::kReuseIdentifier, indexPath));
    // If the dequeued cell is not of this type, the cast gives null and the cell is returned
    // unfilled; the row check keeps at() within the labels.
    if (cell && indexPath.row < m_rows.dataArray.size()) {
        cell->text()->setText(m_rows.dataArray.at(indexPath.row));
        cell->imageview()->setImage(resources::image(m_rows.imgs.at(indexPath.row)));
    }
    return cell;
}

void KVRVideoShareView::didSelectItem(platform::CollectionView *collectionView, const platform::IndexPath &indexPath)
{
    // The QPointer catches a panel destroyed by the delegate's handling of the pick, so that
    // reloadData is not reached through a destroyed panel.
    QPointer<KVRVideoShareView> self(this);
    if (KVRVideoShareViewDelegate *target = m_delegate.get())
        target->KVRVideoShareViewDidSelectItem(this, collectionView, indexPath);
    if (self && m_collectionView)
        m_collectionView->reloadData();
}
