#pragma once

#include "platform/lists/IndexPath.h"

#include <QObject>
#include <QString>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>
#include <vector>

namespace platform {

// The cell bookkeeping a list and a grid share: the cells shown by index path, the reuse
// queues and factories by identifier, and every cell the view holds. A cell that leaves the
// view is hidden, deselected, prepared for reuse and queued under its reuse identifier; a
// cell destroyed by anyone simply drops out. `owner` is the view the pool belongs to.
template <class Cell> class CellPool
{
public:
    explicit CellPool(QObject *owner)
        : m_owner(owner)
    {}
    ~CellPool()
    {
        // The cells die with the view's content after the pool; they must not call back.
        for (const Cell *cell : m_owned)
            QObject::disconnect(cell, &QObject::destroyed, m_owner, nullptr);
    }
    CellPool(const CellPool &) = delete;
    CellPool &operator=(const CellPool &) = delete;

    void registerCell(const QString &identifier, std::function<Cell *()> factory)
    {
        m_factories[identifier] = std::move(factory);
    }

    // A queued cell of the identifier, or none.
    Cell *dequeue(const QString &identifier)
    {
        auto it = m_queues.find(identifier);
        if (it == m_queues.end() || it->second.empty())
            return nullptr;
        Cell *cell = it->second.back();
        it->second.pop_back();
        return cell;
    }

    // A new cell from the factory registered for the identifier, or none.
    Cell *make(const QString &identifier) const
    {
        auto it = m_factories.find(identifier);
        return it == m_factories.end() ? nullptr : it->second();
    }

    Cell *cellAt(const IndexPath &path) const
    {
        auto it = m_visible.find(path);
        return it == m_visible.end() ? nullptr : it->second;
    }

    std::optional<IndexPath> indexPathFor(const Cell *cell) const
    {
        for (const auto &[path, shown] : m_visible)
            if (shown == cell)
                return path;
        return std::nullopt;
    }

    std::vector<Cell *> cells() const
    {
        std::vector<Cell *> out;
        for (const auto &[path, cell] : m_visible)
            out.push_back(cell);
        return out;
    }

    std::vector<IndexPath> paths() const
    {
        std::vector<IndexPath> out;
        for (const auto &[path, cell] : m_visible)
            out.push_back(path);
        return out;
    }

    // The shown cells in index path order.
    const std::map<IndexPath, Cell *> &shown() const { return m_visible; }

    // Every shown cell goes back to its queue.
    void recycleAll()
    {
        for (auto &[path, cell] : m_visible)
            recycle(cell);
        m_visible.clear();
    }

    // Shown cells whose path fails `keep` go back to their queues.
    template <class Keep> void recycleUnless(Keep keep)
    {
        for (auto it = m_visible.begin(); it != m_visible.end();) {
            if (!keep(it->first)) {
                recycle(it->second);
                it = m_visible.erase(it);
            } else {
                ++it;
            }
        }
    }

    // Shows `cell` (as handed out by the data source) for `path` inside `content`. A cell the
    // view has not held before counts as created; a queued cell handed out again without
    // being dequeued leaves its queue.
    void adopt(const IndexPath &path, Cell *cell, QWidget *content)
    {
        if (!m_owned.contains(cell)) {
            m_owned.insert(cell);
            ++m_created;
            QObject::connect(cell, &QObject::destroyed, m_owner, [this, cell] {
                m_owned.erase(cell);
                for (auto &[id, queue] : m_queues)
                    std::erase(queue, cell);
                std::erase_if(m_visible, [cell](const auto &kv) { return kv.second == cell; });
            });
        }
        for (auto &[id, queue] : m_queues)
            std::erase(queue, cell);
        if (cell->parentWidget() != content)
            cell->setParent(content);
        m_visible[path] = cell;
    }

    // Cells made so far (not taken from a queue).
    int createdCount() const { return m_created; }

private:
    void recycle(Cell *cell)
    {
        if (!cell)
            return;
        cell->hide();
        cell->setSelected(false);
        cell->prepareForReuse();
        m_queues[cell->reuseIdentifier()].push_back(cell);
    }

    QObject *m_owner;
    std::map<IndexPath, Cell *> m_visible;
    std::unordered_map<QString, std::vector<Cell *>> m_queues;
    std::unordered_map<QString, std::function<Cell *()>> m_factories;
    std::set<const Cell *> m_owned;
    int m_created = 0;
};

} // namespace platform
