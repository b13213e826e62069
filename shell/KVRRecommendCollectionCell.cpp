#include "shell/KVRRecommendCollectionCell.h"

#include "shell/Adapter.h"

KVRRecommendCollectionCell::KVRRecommendCollectionCell(const QString &reuseIdentifier, QWidget *parent)
    : platform::CollectionViewCell(reuseIdentifier, parent)
{
    awakeFromNib();
}

QSizeF KVRRecommendCollectionCell::tileSize()
{
    const qreal w = (Adapter::screenSize().width() - 25) / 3;
    return QSizeF(w, w * 1.33 + 30);
}

void KVRRecommendCollectionCell::awakeFromNib()
{
    if (m_collectionView)
        return;
    auto *tile = new KVRViewMovie(QRectF(QPointF(0, 0), tileSize()));
    tile->setTag(kTileTag);
    addSubview(tile);
    m_collectionView = tile;
}

void KVRRecommendCollectionCell::layoutSubviews()
{
    platform::CollectionViewCell::layoutSubviews();
    if (m_collectionView) {
        QRectF frame = m_collectionView->frame();
        frame.setSize(tileSize());
        m_collectionView->setFrame(frame);
    }
}
