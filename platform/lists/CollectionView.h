#pragma once

#include "platform/foundation/WeakDelegate.h"
#include "platform/lists/CellPool.h"
#include "platform/lists/FlowLayout.h"
#include "platform/lists/IndexPath.h"

#include "platform/ui/ScrollView.h"

#include <functional>
#include <optional>
#include <set>
#include <vector>

namespace platform {

class CollectionView;
class TapGestureRecognizer;

// One item of a grid. Custom content goes into contentView(). A cell draws no selection of its
// own; subclasses that want one override setSelected.
class CollectionViewCell : public View
{
    Q_OBJECT
public:
    explicit CollectionViewCell(const QString &reuseIdentifier = {}, QWidget *parent = nullptr);

    QString reuseIdentifier() const { return m_reuseIdentifier; }
    View *contentView() const { return m_contentView; }

    bool isSelected() const { return m_selected; }
    virtual void setSelected(bool selected);
    // Called before the grid hands the cell out again.
    virtual void prepareForReuse() {}

    void layoutSubviews() override;

private:
    friend class CollectionView;
    QString m_reuseIdentifier;
    View *m_contentView = nullptr;
    bool m_selected = false;
};

// What the grid shows. numberOfItems and cellForItem must be answered.
class CollectionViewDataSource
{
public:
    virtual ~CollectionViewDataSource() = default;
    virtual int numberOfSections(CollectionView *) { return 1; }
    virtual int numberOfItems(CollectionView *collectionView, int section) = 0;
    // A cell for the item, from collectionView->dequeueReusableCell(identifier, indexPath).
    virtual CollectionViewCell *cellForItem(CollectionView *collectionView, const IndexPath &indexPath) = 0;
};

class CollectionViewDelegate : public ScrollViewDelegate
{
public:
    virtual void willDisplayCell(CollectionView *, CollectionViewCell *, const IndexPath &) {}
    // A tap selected or deselected an item (not sent for selectItem / deselectItem calls).
    virtual void didSelectItem(CollectionView *, const IndexPath &) {}
    virtual void didDeselectItem(CollectionView *, const IndexPath &) {}
};

// A grid laid out by a vertical flow layout. Only the items in view have cells; cells that
// scroll out are reused by identifier. A grid with scrolling off shows whatever its frame
// covers, so a grid inside a list is given the height of its content (contentHeight()).
class CollectionView : public ScrollView
{
    Q_OBJECT
public:
    CollectionView(const QRectF &frame, const FlowLayout &layout, QWidget *parent = nullptr);
    ~CollectionView() override;

    const FlowLayout &collectionViewLayout() const { return m_layout; }
    // Takes the layout's item size, spacings and insets and lays the grid out again.
    void setCollectionViewLayout(const FlowLayout &layout);

    CollectionViewDataSource *dataSource() const { return m_dataSource.get(); }
    void setDataSource(CollectionViewDataSource *dataSource);
    CollectionViewDelegate *delegate() const { return m_delegate.get(); }
    void setDelegate(CollectionViewDelegate *delegate);

    // Cells made by `factory` when the queue of `identifier` is empty.
    void registerCell(const QString &identifier, std::function<CollectionViewCell *()> factory);
    // A queued cell, else a new one from the registered factory (none when nothing is registered).
    CollectionViewCell *dequeueReusableCell(const QString &identifier, const IndexPath &indexPath);

    // Asks the data source again; the selection is cleared.
    void reloadData();
    // Items were added to the data source. Added at the end of their sections, the cells shown
    // stay as they are and only newly visible items are asked for; anything else reloads.
    void insertItems(const std::vector<IndexPath> &indexPaths);

    int numberOfSections() const { return m_layout.numberOfSections(); }
    int numberOfItems(int section) const { return m_layout.numberOfItems(section); }
    // Height of all items with the insets, for the grid's current width (after a reload).
    qreal contentHeight() const { return m_layout.contentHeight(); }
    // The size that shows every item at the given width, from the data source's counts now;
    // what a grid that does not scroll is given inside a list.
    QSizeF sizeThatFits(const QSizeF &size) const override;
    QRectF frameForItem(const IndexPath &indexPath) const { return m_layout.frameForItem(indexPath); }
    std::optional<IndexPath> indexPathForItemAtPoint(const QPointF &contentPoint) const;
    std::optional<IndexPath> indexPathForCell(const CollectionViewCell *cell) const;
    CollectionViewCell *cellForItem(const IndexPath &indexPath) const;
    std::vector<CollectionViewCell *> visibleCells() const;
    std::vector<IndexPath> indexPathsForVisibleItems() const;

    bool allowsSelection() const { return m_allowsSelection; }
    void setAllowsSelection(bool allows) { m_allowsSelection = allows; }
    bool allowsMultipleSelection() const { return m_allowsMultiple; }
    void setAllowsMultipleSelection(bool allows) { m_allowsMultiple = allows; }
    void selectItem(const IndexPath &indexPath, bool animated);
    void deselectItem(const IndexPath &indexPath, bool animated);
    std::vector<IndexPath> indexPathsForSelectedItems() const { return {m_selected.begin(), m_selected.end()}; }

    // What a touch on an item does.
    void tapItem(const IndexPath &indexPath);

    // Cells made so far (not taken from the reuse queue).
    int createdCellCount() const { return m_cells.createdCount(); }

protected:
    void layoutSubviews() override;

private:
    void relayout();
    void placeVisibleContent();

    FlowLayout m_layout;
    platform::WeakDelegate<CollectionViewDataSource> m_dataSource;
    platform::WeakDelegate<CollectionViewDelegate> m_delegate;
    CellPool<CollectionViewCell> m_cells {this};
    std::set<IndexPath> m_selected;
    bool m_allowsSelection = true;
    bool m_allowsMultiple = false;
    bool m_loaded = false;
    bool m_placing = false;
    TapGestureRecognizer *m_tap = nullptr;
};

} // namespace platform
