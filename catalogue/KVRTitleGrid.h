#pragma once

#include "platform/lists/CollectionView.h"

#include <QJsonArray>
#include <QJsonObject>

#include <functional>

// A grid of poster tiles, three to a row, over a list of title dictionaries that its owner
// keeps. A tile builds its title record from the dictionary when it comes into view.
class KVRTitleGrid : public platform::CollectionViewDataSource, public platform::CollectionViewDelegate
{
public:
    static constexpr const char *kCellIdentifier = "KVRRecommendCollectionCell";

    // `itemSpacing` is 5 on the title lists, 1 on the search results.
    KVRTitleGrid(const QRectF &frame, qreal itemSpacing, QWidget *parent);

    // The layout for a screen of width `width`: items (W − 25) / 3 wide, that × 1.33 + 30 high
    // (single precision), lines 10 apart, insets 5.
    static platform::FlowLayout layoutFor(qreal width, qreal itemSpacing);

    platform::CollectionView *collectionView() const { return m_grid; }
    void setItems(std::function<const QJsonArray &()> items) { m_items = std::move(items); }
    void setOnTap(std::function<void(const QJsonObject &)> onTap) { m_onTap = std::move(onTap); }

    // After the list changed: a replaced list reloads, an appended one adds only its new items.
    void showReplaced();
    void showAppended(int firstNew, int added);

    int numberOfItems(platform::CollectionView *, int) override;
    platform::CollectionViewCell *cellForItem(platform::CollectionView *grid, const platform::IndexPath &path) override;
    void didSelectItem(platform::CollectionView *grid, const platform::IndexPath &path) override;

private:
    platform::CollectionView *m_grid = nullptr;
    std::function<const QJsonArray &()> m_items;
    std::function<void(const QJsonObject &)> m_onTap;
};
