#include "playback/KVRListVideoView.h"

#include "playback/CollectionViewCell.h"

#include "platform/lists/FlowLayout.h"
#include "platform/ui/Window.h"

ListVideoContent::ListVideoContent(const EpisodeList &episodes, bool variety)
    : m_isVariety(variety)
{
    for (const auto &episode : episodes)
        m_dataArray.append(episode);
}

QString ListVideoContent::titleAt(int row) const
{
    if (count() == 1) {
        const auto &only = m_dataArray.first();
        return only ? only->Name().value_or(QString()) : QString();
    }
    const auto &episode = m_dataArray.value(row);
    return episode ? episode->Tag().value_or(QString()) : QString();
}

QSizeF ListVideoContent::itemSize(qreal landscapeWidth, bool wide)
{
    const qreal S = landscapeWidth;
    return QSizeF(wide ? S / 3 - 8 : S / 9 - 8, 2 * S / 27 - 8);
}

KVRListVideoView::KVRListVideoView(const QRectF &frame, const ListVideoContent::EpisodeList &episodes, bool variety,
                                   QWidget *parent)
    : SideStripPanel(frame, parent)
    , m_content(episodes, variety)
{
    setContentViewArray();
}

KVRListVideoView::~KVRListVideoView()
{
    if (m_collectionView) {
        m_collectionView->setDataSource(nullptr);
        m_collectionView->setDelegate(nullptr);
    }
}

void KVRListVideoView::setMarkedIndex(qint64 index)
{
    m_content.setMarkedIndex(index);
    if (m_collectionView)
        m_collectionView->reloadData();
}

void KVRListVideoView::setContentViewArray()
{
    platform::View *strip = makeStrip(QColor(0, 0, 0, qRound(255 * 0.1)));

    platform::FlowLayout layout;
    layout.setMinimumLineSpacing(10);
    layout.setMinimumInteritemSpacing(2);
    layout.setSectionInset(platform::EdgeInsets {5, 5, 5, 5});
    layout.setItemSize(ListVideoContent::itemSize(platform::screenBounds().width(), m_content.wideButtons()));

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
    slideIn(view);
}

void KVRListVideoView::removeListHorizontalView()
{
    fadeOutAndRemove();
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
    m_content.setMarkedIndex(indexPath.row);
    QPointer<KVRListVideoView> self(this);
    if (KVRListVideoViewDelegate *target = m_delegate.get())
        target->KVRListVideoWithAtIndex(this, indexPath);
    if (self && m_collectionView)
        m_collectionView->reloadData();
}
