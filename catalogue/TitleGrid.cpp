/*
 * Builds the poster grid. layoutFor sizes three tiles to a row from the width, and the grid reads
 * its records through the owner's callback at every count, cell and tap, so it holds no list of
 * its own. showReplaced and showAppended tell the collection view how the owner's list changed.
 */
#include "catalogue/TitleGrid.h"

#include "shell/KVRRecommendCollectionCell.h"
#include "shell/KVRViewMovie.h"

#include "service/KVRVideoInfoModel.h"

namespace {
const TitleRecords &noItems()
{
    // A static empty list, so m_items has something to return before setItems is called.
    static const TitleRecords empty;
    return empty;
}
} // namespace

platform::FlowLayout TitleGrid::layoutFor(qreal width, qreal itemSpacing)
{
    platform::FlowLayout layout;
    // For a width of 375: (375 − 25) / 3 = 116.67 wide, and 116.67 × 1.33 + 30 ≈ 185.17 high,
    // passed through float.
    const qreal w = (width - 25) / 3;
    layout.setItemSize(QSizeF(w, qreal(float(w * 1.33 + 30))));
    layout.setMinimumLineSpacing(10);
    layout.setMinimumInteritemSpacing(itemSpacing);
    layout.setSectionInset({5, 5, 5, 5});
    return layout;
}

TitleGrid::TitleGrid(const QRectF &frame, qreal itemSpacing, QWidget *parent)
    : m_items(noItems)
{
    m_grid = new platform::CollectionView(frame, layoutFor(frame.width(), itemSpacing), parent);
    m_grid->setBackgroundColor(QColor(238, 238, 238));
    m_grid->registerCell(kCellIdentifier, [] { return new KVRRecommendCollectionCell(kCellIdentifier); });
    m_grid->setDataSource(this);
    m_grid->setDelegate(this);
}

void TitleGrid::showReplaced()
{
    m_grid->reloadData();
}

void TitleGrid::showAppended(int firstNew, int added)
{
    // Appending N items from index F inserts the paths F to F+N−1 in section 0; the owner's list
    // must already hold those items.
    if (added <= 0)
        return;
    std::vector<platform::IndexPath> paths;
    paths.reserve(size_t(added));
    for (int i = firstNew; i < firstNew + added; ++i)
        paths.push_back(platform::IndexPath::forItem(i, 0));
    m_grid->insertItems(paths);
}

int TitleGrid::numberOfItems(platform::CollectionView *, int)
{
    return int(m_items().size());
}

platform::CollectionViewCell *TitleGrid::cellForItem(platform::CollectionView *grid, const platform::IndexPath &path)
{
    auto *cell = static_cast<KVRRecommendCollectionCell *>(grid->dequeueReusableCell(kCellIdentifier, path));
    const TitleRecords &items = m_items();
    // A cell is filled only when its index lies inside the list; otherwise it is returned as it
    // was dequeued.
    if (cell && cell->collectionView() && path.item() >= 0 && size_t(path.item()) < items.size())
        cell->collectionView()->setDataVideoInfoWithInfo(items[size_t(path.item())]);
    return cell;
}

void TitleGrid::didSelectItem(platform::CollectionView *grid, const platform::IndexPath &path)
{
    // The tap is deselected at once, without animation, so no tile stays highlighted.
    grid->deselectItem(path, false);
    const TitleRecords &items = m_items();
    if (path.item() >= 0 && size_t(path.item()) < items.size() && m_onTap)
        m_onTap(items[size_t(path.item())]->copy());
}
