#pragma once

#include "service/TitleList.h"

#include "platform/lists/CollectionView.h"

#include <functional>

// A grid of poster tiles, three to a row, over a list of title records that its owner keeps. A
// tap hands on a copy of the title's record, so the page it opens may fill it further while the
// list's record stays as it was.
class TitleGrid : public platform::CollectionViewDataSource, public platform::CollectionViewDelegate
{
public:
    static constexpr const char *kCellIdentifier = "KVRRecommendCollectionCell";

    // `itemSpacing` is 5 on the title lists, 1 on the search results.
    TitleGrid(const QRectF &frame, qreal itemSpacing, QWidget *parent);

    // The layout for a screen of width `width`: items (W − 25) / 3 wide, that × 1.33 + 30 high
    // (single precision), lines 10 apart, insets 5.
    static platform::FlowLayout layoutFor(qreal width, qreal itemSpacing);

    platform::CollectionView *collectionView() const { return m_grid; }
    void setItems(std::function<const TitleRecords &()> items) { m_items = std::move(items); }
    void setOnTap(std::function<void(std::shared_ptr<KVRVideoInfoModel>)> onTap) { m_onTap = std::move(onTap); }

    // After the list changed: a replaced list reloads, an appended one adds only its new items.
    void showReplaced();
    void showAppended(int firstNew, int added);

    int numberOfItems(platform::CollectionView *, int) override;
    platform::CollectionViewCell *cellForItem(platform::CollectionView *grid, const platform::IndexPath &path) override;
    void didSelectItem(platform::CollectionView *grid, const platform::IndexPath &path) override;

private:
    platform::CollectionView *m_grid = nullptr;
    std::function<const TitleRecords &()> m_items;
    std::function<void(std::shared_ptr<KVRVideoInfoModel>)> m_onTap;
};
