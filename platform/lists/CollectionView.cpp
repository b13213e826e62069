#include "CollectionView.h"

#include "platform/ui/Gesture.h"

#include <algorithm>

namespace platform {

CollectionViewCell::CollectionViewCell(const QString& reuseIdentifier, QWidget* parent)
    : View(parent), m_reuseIdentifier(reuseIdentifier)
{
    m_contentView = new View(this);
    setFrame(QRectF(0, 0, 50, 50));
}

void CollectionViewCell::setSelected(bool selected) { m_selected = selected; }

void CollectionViewCell::layoutSubviews()
{
    if (m_contentView)
        m_contentView->setFrame(bounds());
}

CollectionView::CollectionView(const QRectF& frame, const FlowLayout& layout, QWidget* parent)
    : ScrollView(frame, parent), m_layout(layout)
{
    setBackgroundColor(Qt::black);
    connect(this, &ScrollView::didScroll, this, [this] {
        if (m_loaded)
            placeVisibleContent();
    });
    m_tap = new TapGestureRecognizer(this, [this](GestureRecognizer* g) {
        if (auto path = indexPathForItemAtPoint(g->locationInView(contentView())))
            tapItem(*path);
    });
}

CollectionView::~CollectionView()
{
    for (const CollectionViewCell* cell : m_owned)
        disconnect(cell, &QObject::destroyed, this, nullptr);
}

void CollectionView::setCollectionViewLayout(const FlowLayout& layout)
{
    m_layout = layout;
    if (m_loaded)
        relayout();
}

void CollectionView::setDataSource(CollectionViewDataSource* dataSource)
{
    m_dataSource = dataSource;
    m_loaded = false;
    setNeedsLayout();
}

void CollectionView::setDelegate(CollectionViewDelegate* delegate)
{
    m_delegate = delegate;
    ScrollView::setDelegate(delegate);
}

void CollectionView::registerCell(const QString& identifier, std::function<CollectionViewCell*()> factory)
{
    m_factories[identifier] = std::move(factory);
}

CollectionViewCell* CollectionView::dequeueReusableCell(const QString& identifier, const IndexPath&)
{
    auto queue = m_queues.find(identifier);
    if (queue != m_queues.end() && !queue->second.empty()) {
        CollectionViewCell* cell = queue->second.back();
        queue->second.pop_back();
        return cell;
    }
    auto it = m_factories.find(identifier);
    if (it == m_factories.end())
        return nullptr;
    CollectionViewCell* cell = it->second();
    if (cell && cell->m_reuseIdentifier.isEmpty())
        cell->m_reuseIdentifier = identifier;
    return cell;
}

void CollectionView::reloadData()
{
    m_selected.clear();
    for (auto& [path, cell] : m_visible)
        recycle(cell);
    m_visible.clear();
    relayout();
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
    for (auto it = m_visible.begin(); it != m_visible.end();) {
        if (!m_layout.contains(it->first)) {
            recycle(it->second);
            it = m_visible.erase(it);
        } else {
            ++it;
        }
    }
    std::erase_if(m_selected, [&](const IndexPath& p) { return !m_layout.contains(p); });
    setContentSize(QSizeF(width(), m_layout.contentHeight()));
    placeVisibleContent();
}

QSizeF CollectionView::sizeThatFits(const QSizeF& size) const
{
    const qreal w = size.width() > 0 ? size.width() : width();
    std::vector<int> counts;
    if (m_dataSource) {
        auto* self = const_cast<CollectionView*>(this);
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
    for (auto it = m_visible.begin(); it != m_visible.end();) {
        if (!std::binary_search(items.begin(), items.end(), it->first)) {
            recycle(it->second);
            it = m_visible.erase(it);
        } else {
            ++it;
        }
    }
    for (const IndexPath& path : items) {
        if (auto found = m_visible.find(path); found != m_visible.end()) {
            found->second->setFrame(m_layout.frameForItem(path));
            continue;
        }
        CollectionViewCell* cell = m_dataSource->cellForItem(this, path);
        if (!cell)
            continue;
        if (!m_owned.contains(cell)) {
            m_owned.insert(cell);
            ++m_createdCells;
            connect(cell, &QObject::destroyed, this, [this, cell] {
                m_owned.erase(cell);
                for (auto& [id, queue] : m_queues)
                    std::erase(queue, cell);
                std::erase_if(m_visible, [cell](const auto& kv) { return kv.second == cell; });
            });
        }
        for (auto& [id, queue] : m_queues)
            std::erase(queue, cell);
        if (cell->parentWidget() != contentView())
            cell->setParent(contentView());
        m_visible[path] = cell;
        cell->setFrame(m_layout.frameForItem(path));
        cell->setSelected(m_selected.contains(path));
        if (m_delegate)
            m_delegate->willDisplayCell(this, cell, path);
        cell->show();
    }
    m_placing = false;
}

void CollectionView::recycle(CollectionViewCell* cell)
{
    if (!cell)
        return;
    cell->hide();
    cell->setSelected(false);
    cell->prepareForReuse();
    m_queues[cell->reuseIdentifier()].push_back(cell);
}

std::optional<IndexPath> CollectionView::indexPathForItemAtPoint(const QPointF& p) const
{
    return m_layout.itemAt(p);
}

std::optional<IndexPath> CollectionView::indexPathForCell(const CollectionViewCell* cell) const
{
    for (const auto& [path, shown] : m_visible)
        if (shown == cell)
            return path;
    return std::nullopt;
}

CollectionViewCell* CollectionView::cellForItem(const IndexPath& path) const
{
    auto it = m_visible.find(path);
    return it == m_visible.end() ? nullptr : it->second;
}

std::vector<CollectionViewCell*> CollectionView::visibleCells() const
{
    std::vector<CollectionViewCell*> out;
    for (const auto& [path, cell] : m_visible)
        out.push_back(cell);
    return out;
}

std::vector<IndexPath> CollectionView::indexPathsForVisibleItems() const
{
    std::vector<IndexPath> out;
    for (const auto& [path, cell] : m_visible)
        out.push_back(path);
    return out;
}

void CollectionView::selectItem(const IndexPath& path, bool)
{
    if (!m_layout.contains(path))
        return;
    if (!m_allowsMultiple) {
        for (const IndexPath& other : indexPathsForSelectedItems())
            if (other != path)
                deselectItem(other, false);
    }
    m_selected.insert(path);
    if (CollectionViewCell* cell = cellForItem(path))
        cell->setSelected(true);
}

void CollectionView::deselectItem(const IndexPath& path, bool)
{
    m_selected.erase(path);
    if (CollectionViewCell* cell = cellForItem(path))
        cell->setSelected(false);
}

void CollectionView::tapItem(const IndexPath& path)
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
        for (const IndexPath& other : indexPathsForSelectedItems()) {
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
    if (CollectionViewCell* cell = cellForItem(path))
        cell->setSelected(true);
    if (m_delegate)
        m_delegate->didSelectItem(this, path);
}

} // namespace platform
