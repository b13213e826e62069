#pragma once

#include "shell/KVRViewMovie.h"

#include "platform/lists/CollectionView.h"

#include <QPointer>

// The grid cell that holds one poster tile, three tiles to a screen width.
class KVRRecommendCollectionCell : public platform::CollectionViewCell
{
    Q_OBJECT
public:
    explicit KVRRecommendCollectionCell(const QString &reuseIdentifier = {}, QWidget *parent = nullptr);

    void awakeFromNib();
    void layoutSubviews() override;

    KVRViewMovie *collectionView() const { return m_collectionView; }
    void setCollectionView(KVRViewMovie *tile) { m_collectionView = tile; }

    // (screen width − 25) ÷ 3 wide, 1.33 times that plus 30 high.
    static QSizeF tileSize();
    static constexpr int kTileTag = 1;

private:
    QPointer<KVRViewMovie> m_collectionView;
};
