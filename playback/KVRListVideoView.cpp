#include "playback/KVRListVideoView.h"

#include "playback/CollectionViewCell.h"

#include "platform/lists/FlowLayout.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/Gesture.h"

KVRListVideoContent::KVRListVideoContent(const EpisodeList &episodes, bool variety)
    : m_isVariety(variety)
{
    for (const auto &episode : episodes)
        m_dataAarry.append(episode);
}

QString KVRListVideoContent::titleAt(int row) const
{
    if (count() == 1) {
        const auto &only = m_dataAarry.first();
        return only ? only->Name().value_or(QString()) : QString();
    }
    const auto &episode = m_dataAarry.value(row);
    return episode ? episode->Tag().value_or(QString()) : QString();
}

QSizeF KVRListVideoContent::itemSize(qreal landscapeWidth, bool wide)
{
    const qreal S = landscapeWidth;
    return QSizeF(wide ? S / 3 - 8 : S / 9 - 8, 2 * S / 27 - 8);
}

KVRListVideoView::KVRListVideoView(const QRectF &frame, const KVRListVideoContent::EpisodeList &episodes, bool variety,
                                   QWidget *parent)
    : platform::View(frame, parent)
    , m_content(episodes, variety)
{
    m_x = frame.width();
    m_y = 0;
    m_width = frame.width() / 3;
    m_height = frame.height();
    setBackgroundColor(QColor(0, 0, 0, qRound(255 * 0.2)));
    setContentViewArray();
}

KVRListVideoView::~KVRListVideoView()
{
    if (m_collectionView) {
        m_collectionView->setDataSource(nullptr);
        m_collectionView->setDelegate(nullptr);
    }
}

void KVRListVideoView::setIndenx(qint64 index)
{
    m_content.setIndenx(index);
    if (m_collectionView)
        m_collectionView->reloadData();
}

void KVRListVideoView::setContentViewArray()
{
    auto *background = new platform::View(QRectF(QPointF(0, 0), frame().size()), this);
    background->setBackgroundColor(Qt::transparent);
    new platform::TapGestureRecognizer(background, [this](platform::GestureRecognizer *) { tappedCancel(); });
    m_backgroundView = background;

    auto *strip = new platform::View(QRectF(m_x, m_y, m_width, m_height), this);
    strip->setBackgroundColor(QColor(0, 0, 0, qRound(255 * 0.1)));
    strip->setUserInteractionEnabled(true);
    m_contentView = strip;

    platform::FlowLayout layout;
    layout.setMinimumLineSpacing(10);
    layout.setMinimumInteritemSpacing(2);
    layout.setSectionInset(platform::EdgeInsets {5, 5, 5, 5});
    layout.setItemSize(KVRListVideoContent::itemSize(platform::screenBounds().width(), m_content.wideButtons()));

    auto *grid = new platform::CollectionView(QRectF(0, 0, m_width, m_height), layout, strip);
    grid->setBackgroundColor(QColor(0, 0, 0, qRound(255 * 0.6)));
    grid->registerCell(CollectionViewCell::kReuseIdentifier,
                       [] { return new CollectionViewCell(CollectionViewCell::kReuseIdentifier); });
    grid->setDataSource(this);
    grid->setDelegate(this);
    m_collectionView = grid;
    grid->reloadData();
}

void KVRListVideoView::showListHorizontalView(QWidget *view)
{
    auto *window = view ? qobject_cast<platform::Window *>(view->window()) : nullptr;
    QWidget *host = window ? window->overlayParent() : (view ? view->window() : nullptr);
    if (!host)
        return;
    platform::addSubview(host, this);
    show();
    raise();
    platform::Animation::animate(kAnimationMs, [this] {
        setAlpha(1);
        if (m_contentView)
            m_contentView->setFrame(QRectF(width() * 2 / 3, m_y, m_width, m_height));
    });
}

void KVRListVideoView::removeListHorizontalView()
{
    if (m_removing)
        return;
    m_removing = true;
    QPointer<KVRListVideoView> self(this);
    platform::Animation::animate(
        kAnimationMs, [this] { setAlpha(0); },
        [self](bool) {
            if (!self)
                return;
            platform::removeFromSuperview(self);
            self->deleteLater();
        });
}

void KVRListVideoView::tappedCancel()
{
    removeListHorizontalView();
}

int KVRListVideoView::numberOfItems(platform::CollectionView *, int)
{
    return m_content.count();
}

platform::CollectionViewCell *KVRListVideoView::cellForItem(platform::CollectionView *collectionView,
                                                            const platform::IndexPath &indexPath)
{
    auto *cell = qobject_cast<CollectionViewCell *>(
        collectionView->dequeueReusableCell(CollectionViewCell::kReuseIdentifier, indexPath));
    if (cell)
        cell->fill(m_content.titleAt(indexPath.row), m_content.isMarked(indexPath.row));
    return cell;
}

void KVRListVideoView::didSelectItem(platform::CollectionView *, const platform::IndexPath &indexPath)
{
    m_content.setIndenx(indexPath.row);
    QPointer<KVRListVideoView> self(this);
    if (KVRListVideoViewDelegate *target = m_delegate.get())
        target->KVRListVideoWithAtindex(this, indexPath);
    if (self && m_collectionView)
        m_collectionView->reloadData();
}
