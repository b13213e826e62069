#include "platform/lists/CollectionView.h"

#include "platform/ui/Gesture.h"

#include <algorithm>

namespace platform {

CollectionViewCell::CollectionViewCell(const QString &reuseIdentifier, QWidget *parent)
    : View(parent)
    , m_reuseIdentifier(reuseIdentifier)
{
    m_contentView = new View(this);
    setFrame(QRectF(0, 0, 50, 50));
}

void CollectionViewCell::setSelected(bool selected)
{
    m_selected = selected;
}

void CollectionViewCell::layoutSubviews()
{
    if (m_contentView)
        m_contentView->setFrame(bounds());
}

CollectionView::CollectionView(const QRectF &frame, const FlowLayout &layout, QWidget *parent)
    : ScrollView(frame, parent)
    , m_layout(layout)
{
    setBackgroundColor(Qt::black);
    connect(this, &ScrollView::didScroll, this, [this] {
        if (m_loaded)
            placeVisibleContent();
    });
    m_tap = new TapGestureRecognizer(this, [this](GestureRecognizer *g) {
        if (auto path = indexPathForItemAtPoint(g->locationInView(contentView())))
            tapItem(*path);
    });
}

CollectionView::~CollectionView() = default;

void CollectionView::setCollectionViewLayout(const FlowLayout &layout)
{
    m_layout = layout;
    if (m_loaded)
        relayout();
}

void CollectionView::setDataSource(CollectionViewDataSource *dataSource)
{
    m_dataSource = dataSource;
    m_loaded = false;
    setNeedsLayout();
}

void CollectionView::setDelegate(CollectionViewDelegate *delegate)
{
    m_delegate = delegate;
    ScrollView::setDelegate(delegate);
}

void CollectionView::registerCell(const QString &identifier, std::function<CollectionViewCell *()> factory)
{
    m_cells.registerCell(identifier, std::move(factory));
}

CollectionViewCell *CollectionView::dequeueReusableCell(const QString &identifier, const IndexPath &)
{
    if (CollectionViewCell *cell = m_cells.dequeue(identifier))
        return cell;
    CollectionViewCell *cell = m_cells.make(identifier);
    if (cell && cell->m_reuseIdentifier.isEmpty())
        cell->m_reuseIdentifier = identifier;
    return cell;
}

void CollectionView::reloadData()
{
    m_selected.clear();
    m_cells.recycleAll();
    relayout();
}

void CollectionView::insertItems(const std::vector<IndexPath> &indexPaths)
{
    if (!m_loaded || !m_dataSource) {
        reloadData();
        return;
    }
    // Appended when every new item lies at or past the old end of its section and the
    // sections themselves are unchanged.
    const int sections = std::max(0, m_dataSource->numberOfSections(this));
    bool appended = sections == m_layout.numberOfSections();
    for (const IndexPath &p : indexPaths)
        if (p.section >= m_layout.numberOfSections() || p.item() < m_layout.numberOfItems(p.section))
            appended = false;
    if (appended)
        relayout();
    else
        reloadData();
}

void CollectionView::relayout()
{
    m_loaded = true;
    std::vector<int> counts;
    if (m_dataSource) {
        const int sections = std::max(0, m_dataSource->numberOfSections(this));
        for (int s = 0; s < sections; ++s)
            counts.push_back(std::max(0, m_dataSource->numberOfItems(this, s)));
    }
    m_layout.prepare(width(), std::move(counts));
    m_cells.recycleUnless([&](const IndexPath &p) { return m_layout.contains(p); });
    std::erase_if(m_selected, [&](const IndexPath &p) { return !m_layout.contains(p); });
    setContentSize(QSizeF(width(), m_layout.contentHeight()));
    placeVisibleContent();
}

QSizeF CollectionView::sizeThatFits(const QSizeF &size) const
{
    const qreal w = size.width() > 0 ? size.width() : width();
    std::vector<int> counts;
    if (m_dataSource) {
        auto *self = const_cast<CollectionView *>(this);
        const int sections = std::max(0, m_dataSource->numberOfSections(self));
        for (int s = 0; s < sections; ++s)
            counts.push_back(std::max(0, m_dataSource->numberOfItems(self, s)));
    }
    FlowLayout layout = m_layout;
    layout.prepare(w, std::move(counts));
    return {w, layout.contentHeight()};
}

void CollectionView::layoutSubviews()
{
    ScrollView::layoutSubviews();
    if (!m_loaded && m_dataSource)
        reloadData();
    else if (m_loaded && width() != m_layout.width())
        relayout();
    else if (m_loaded)
        placeVisibleContent();
}

void CollectionView::placeVisibleContent()
{
    if (m_placing || !m_dataSource)
        return;
    m_placing = true;
    const qreal top = contentOffset().y();
    const std::vector<IndexPath> items = m_layout.itemsBetween(top, top + height());
    m_cells.recycleUnless([&](const IndexPath &p) { return std::binary_search(items.begin(), items.end(), p); });
    for (const IndexPath &path : items) {
        if (CollectionViewCell *shown = m_cells.cellAt(path)) {
            shown->setFrame(m_layout.frameForItem(path));
            continue;
        }
        CollectionViewCell *cell = m_dataSource->cellForItem(this, path);
        if (!cell)
            continue;
        m_cells.adopt(path, cell, contentView());
        cell->setFrame(m_layout.frameForItem(path));
        cell->setSelected(m_selected.contains(path));
        if (m_delegate)
            m_delegate->willDisplayCell(this, cell, path);
        cell->show();
    }
    m_placing = false;
}

std::optional<IndexPath> CollectionView::indexPathForItemAtPoint(const QPointF &p) const
{
    return m_layout.itemAt(p);
}

std::optional<IndexPath> CollectionView::indexPathForCell(const CollectionViewCell *cell) const
{
    return m_cells.indexPathFor(cell);
}

CollectionViewCell *CollectionView::cellForItem(const IndexPath &path) const
{
    return m_cells.cellAt(path);
}

std::vector<CollectionViewCell *> CollectionView::visibleCells() const
{
    return m_cells.cells();
}

std::vector<IndexPath> CollectionView::indexPathsForVisibleItems() const
{
    return m_cells.paths();
}

void CollectionView::selectItem(const IndexPath &path, bool)
{
    if (!m_layout.contains(path))
        return;
    if (!m_allowsMultiple) {
        for (const IndexPath &other : indexPathsForSelectedItems())
            if (other != path)
                deselectItem(other, false);
    }
    m_selected.insert(path);
    if (CollectionViewCell *cell = cellForItem(path))
        cell->setSelected(true);
}

void CollectionView::deselectItem(const IndexPath &path, bool)
{
    m_selected.erase(path);
    if (CollectionViewCell *cell = cellForItem(path))
        cell->setSelected(false);
}

void CollectionView::tapItem(const IndexPath &path)
{
    if (!m_allowsSelection || !m_layout.contains(path))
        return;
    QPointer<CollectionView> self(this);
    if (m_allowsMultiple && m_selected.contains(path)) {
        deselectItem(path, false);
        if (m_delegate)
            m_delegate->didDeselectItem(this, path);
        return;
    }
    if (!m_allowsMultiple) {
        for (const IndexPath &other : indexPathsForSelectedItems()) {
            if (other == path)
                continue;
            deselectItem(other, false);
            if (m_delegate)
                m_delegate->didDeselectItem(this, other);
            if (!self)
                return;
        }
    }
    m_selected.insert(path);
    if (CollectionViewCell *cell = cellForItem(path))
        cell->setSelected(true);
    if (m_delegate)
        m_delegate->didSelectItem(this, path);
}

} // namespace platform
