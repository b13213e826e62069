#include "platform/lists/TableView.h"

#include "platform/ui/Animation.h"
#include "platform/ui/Gesture.h"

#include <algorithm>

namespace platform {

TableView::TableView(TableViewStyle style, QWidget *parent)
    : ScrollView(parent)
    , m_style(style)
{
    init();
}

TableView::TableView(const QRectF &frame, TableViewStyle style, QWidget *parent)
    : ScrollView(parent)
    , m_style(style)
{
    setFrame(frame);
    init();
}

TableView::~TableView() = default;

void TableView::init()
{
    if (m_style == TableViewStyle::Grouped) {
        m_sectionHeaderHeight = TableLayout::kGroupedSectionHeaderHeight;
        m_sectionFooterHeight = TableLayout::kGroupedSectionFooterHeight;
        setBackgroundColor(QColor(239, 239, 244));
    } else {
        setBackgroundColor(Qt::white);
    }
    connect(this, &ScrollView::didScroll, this, [this] {
        if (m_loaded)
            placeVisibleContent();
    });
    m_tap
        = new TapGestureRecognizer(this, [this](GestureRecognizer *g) { handleTap(g->locationInView(contentView())); });
}

void TableView::setDataSource(TableViewDataSource *dataSource)
{
    m_dataSource = dataSource;
    m_loaded = false;
    setNeedsLayout();
}

void TableView::setDelegate(TableViewDelegate *delegate)
{
    m_delegate = delegate;
    ScrollView::setDelegate(delegate);
    m_loaded = false;
    setNeedsLayout();
}

void TableView::setRowHeight(qreal height)
{
    m_rowHeight = height;
    if (m_loaded)
        relayout();
}

void TableView::setSectionHeaderHeight(qreal height)
{
    m_sectionHeaderHeight = height;
    if (m_loaded)
        relayout();
}

void TableView::setSectionFooterHeight(qreal height)
{
    m_sectionFooterHeight = height;
    if (m_loaded)
        relayout();
}

void TableView::takeOver(QWidget *view)
{
    if (!view)
        return;
    if (view->parentWidget() != contentView())
        view->setParent(contentView());
    view->show();
}

void TableView::replaceTableView(QPointer<QWidget> &slot, QWidget *view)
{
    if (slot && slot != view)
        slot->hide();
    slot = view;
    takeOver(view);
    if (m_loaded)
        relayout();
}

void TableView::dropSectionViews()
{
    for (auto *views : {&m_sectionHeaders, &m_sectionFooters}) {
        for (auto &v : *views)
            if (v)
                v->deleteLater();
        views->clear();
    }
}

void TableView::setTableHeaderView(QWidget *view)
{
    replaceTableView(m_tableHeader, view);
}

void TableView::setTableFooterView(QWidget *view)
{
    replaceTableView(m_tableFooter, view);
}

void TableView::setSeparatorStyle(TableViewCellSeparatorStyle style)
{
    m_separatorStyle = style;
    configureVisible();
}

void TableView::setSeparatorColor(const QColor &color)
{
    m_separatorColor = color;
    configureVisible();
}

void TableView::setSeparatorInset(const EdgeInsets &inset)
{
    m_separatorInset = inset;
    configureVisible();
}

void TableView::setAllowsMultipleSelectionDuringEditing(bool allows)
{
    m_allowsMultipleEditing = allows;
    configureVisible();
}

// ---- data -----------------------------------------------------------------------------------

void TableView::reloadData()
{
    m_selected.clear();
    // Every shown cell goes back to its queue; the data source hands them out again.
    m_cells.recycleAll();
    dropSectionViews();
    m_loaded = true;
    relayout();
}

void TableView::relayout()
{
    m_loaded = true;
    const int sections = m_dataSource ? std::max(0, m_dataSource->numberOfSections(this)) : 0;
    const bool askViews = int(m_sectionHeaders.size()) != sections;
    if (askViews) {
        dropSectionViews();
        m_sectionHeaders.assign(sections, nullptr);
        m_sectionFooters.assign(sections, nullptr);
    }
    std::vector<TableSectionHeights> heights(sections);
    for (int s = 0; s < sections; ++s) {
        if (askViews && m_delegate) {
            m_sectionHeaders[s] = m_delegate->viewForHeader(this, s);
            m_sectionFooters[s] = m_delegate->viewForFooter(this, s);
            takeOver(m_sectionHeaders[s]);
            takeOver(m_sectionFooters[s]);
        }
        // Without an answer for the height, a plain list gives a section view its own height.
        auto own = [&](const QPointer<QWidget> &v, qreal fallback) {
            return m_style == TableViewStyle::Plain && v ? frameOf(v).height() : fallback;
        };
        heights[s].header = TableLayout::resolveSectionSpacing(
            m_style, m_delegate ? m_delegate->heightForHeader(this, s) : std::nullopt,
            own(m_sectionHeaders[s], m_sectionHeaderHeight));
        heights[s].footer = TableLayout::resolveSectionSpacing(
            m_style, m_delegate ? m_delegate->heightForFooter(this, s) : std::nullopt,
            own(m_sectionFooters[s], m_sectionFooterHeight));
        const int rows = std::max(0, m_dataSource->numberOfRows(this, s));
        heights[s].rows.resize(rows);
        for (int r = 0; r < rows; ++r)
            heights[s].rows[r] = TableLayout::resolveRowHeight(
                m_delegate ? m_delegate->heightForRow(this, {s, r}) : std::nullopt, m_rowHeight);
    }
    m_layout.build(m_tableHeader ? frameOf(m_tableHeader).height() : 0, std::move(heights),
                   m_tableFooter ? frameOf(m_tableFooter).height() : 0);
    // Rows that are gone lose their cells and their selection.
    m_cells.recycleUnless([&](const IndexPath &p) { return m_layout.contains(p); });
    std::erase_if(m_selected, [&](const IndexPath &p) { return !m_layout.contains(p); });
    setContentSize(QSizeF(width(), m_layout.contentHeight()));
    placeVisibleContent();
}

void TableView::layoutSubviews()
{
    ScrollView::layoutSubviews();
    if (!m_loaded) {
        reloadData();
        return;
    }
    if (m_loaded) {
        setContentSize(QSizeF(width(), m_layout.contentHeight()));
        placeVisibleContent();
    }
}

void TableView::placeVisibleContent()
{
    if (m_placing)
        return;
    m_placing = true;
    const qreal w = width();
    if (m_tableHeader)
        platform::setFrame(m_tableHeader, QRectF(0, 0, w, m_layout.tableHeaderHeight()));
    if (m_tableFooter)
        platform::setFrame(m_tableFooter, QRectF(0, m_layout.tableFooterTop(), w, m_layout.tableFooterHeight()));
    for (int s = 0; s < int(m_sectionHeaders.size()); ++s) {
        if (QWidget *v = m_sectionHeaders[s])
            platform::setFrame(v, QRectF(0, m_layout.sectionTop(s), w, m_layout.headerHeight(s)));
        if (QWidget *v = m_sectionFooters[s])
            platform::setFrame(v, QRectF(0, m_layout.footerTop(s), w, m_layout.footerHeight(s)));
    }

    const qreal top = contentOffset().y();
    const std::vector<IndexPath> rows
        = m_dataSource ? m_layout.rowsBetween(top, top + height()) : std::vector<IndexPath> {};
    // Cells of rows that left the view go back to their queues first, so they can be reused.
    m_cells.recycleUnless([&](const IndexPath &p) { return std::binary_search(rows.begin(), rows.end(), p); });
    for (const IndexPath &path : rows) {
        if (TableViewCell *shown = m_cells.cellAt(path)) {
            shown->setFrame(rectForRow(path));
            continue;
        }
        TableViewCell *cell = m_dataSource->cellForRow(this, path);
        if (!cell)
            continue;
        m_cells.adopt(path, cell, contentView());
        cell->setFrame(rectForRow(path));
        configure(cell, path);
        cell->layoutSubviews();
        if (m_delegate)
            m_delegate->willDisplayCell(this, cell, path);
        cell->show();
    }
    // Section views and table views stay above the cells, as on the phone.
    for (auto &v : m_sectionHeaders)
        if (v)
            v->raise();
    for (auto &v : m_sectionFooters)
        if (v)
            v->raise();
    m_placing = false;
}

void TableView::configureVisible()
{
    for (const auto &[path, cell] : m_cells.shown())
        configure(cell, path);
}

void TableView::configure(TableViewCell *cell, const IndexPath &path)
{
    cell->setEditing(m_editing);
    cell->setShowsSelectionCircle(showsCircle(path));
    cell->setSelected(m_selected.contains(path));
    const bool line = m_separatorStyle == TableViewCellSeparatorStyle::SingleLine;
    cell->setSeparatorLine(line, m_separatorColor, m_separatorInset.left, m_separatorInset.right);
}

TableViewCell *TableView::dequeueReusableCell(const QString &identifier)
{
    return m_cells.dequeue(identifier);
}

void TableView::registerCell(const QString &identifier, std::function<TableViewCell *()> factory)
{
    m_cells.registerCell(identifier, std::move(factory));
}

TableViewCell *TableView::dequeueReusableCell(const QString &identifier, const IndexPath &)
{
    if (TableViewCell *cell = m_cells.dequeue(identifier))
        return cell;
    return m_cells.make(identifier);
}

// ---- geometry -------------------------------------------------------------------------------

QRectF TableView::rectForRow(const IndexPath &path) const
{
    if (!m_layout.contains(path))
        return {};
    return QRectF(0, m_layout.rowTop(path), width(), m_layout.rowHeight(path));
}

std::optional<IndexPath> TableView::indexPathForRowAtPoint(const QPointF &p) const
{
    if (p.x() < 0 || p.x() >= width())
        return std::nullopt;
    return m_layout.rowAt(p.y());
}

std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell *cell) const
{
    return m_cells.indexPathFor(cell);
}

TableViewCell *TableView::cellForRow(const IndexPath &path) const
{
    return m_cells.cellAt(path);
}

std::vector<TableViewCell *> TableView::visibleCells() const
{
    return m_cells.cells();
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows() const
{
    return m_cells.paths();
}

void TableView::scrollToRow(const IndexPath &path, TableViewScrollPosition position, bool animated)
{
    if (!m_layout.contains(path))
        return;
    const QRectF r = rectForRow(path);
    const qreal h = height();
    qreal y = contentOffset().y();
    switch (position) {
    case TableViewScrollPosition::Top:
        y = r.top();
        break;
    case TableViewScrollPosition::Middle:
        y = r.center().y() - h / 2;
        break;
    case TableViewScrollPosition::Bottom:
        y = r.bottom() - h;
        break;
    case TableViewScrollPosition::None:
        if (r.top() < y)
            y = r.top();
        else if (r.bottom() > y + h)
            y = r.bottom() - h;
        break;
    }
    const qreal maxY = std::max<qreal>(0, m_layout.contentHeight() - h);
    setContentOffset(QPointF(contentOffset().x(), std::clamp<qreal>(y, 0, maxY)), animated);
}

// ---- selection and editing ------------------------------------------------------------------

bool TableView::showsCircle(const IndexPath &path) const
{
    if (!m_editing || !m_layout.contains(path))
        return false;
    if (m_dataSource && !m_dataSource->canEditRow(const_cast<TableView *>(this), path))
        return false;
    if (m_allowsMultipleEditing)
        return true;
    return m_delegate
        && m_delegate->editingStyleForRow(const_cast<TableView *>(this), path)
        == TableViewCellEditingStyle::MultipleSelection;
}

void TableView::selectRow(const IndexPath &path, bool animated, TableViewScrollPosition position)
{
    if (!m_layout.contains(path))
        return;
    // While editing, selection by code adds to the selection (select all); otherwise it
    // follows allowsMultipleSelection.
    const bool multiple = m_editing || m_allowsMultiple;
    if (!multiple) {
        for (const IndexPath &other : indexPathsForSelectedRows())
            if (other != path)
                deselectRow(other, false);
    }
    m_selected.insert(path);
    if (TableViewCell *cell = cellForRow(path))
        cell->setSelected(true, animated);
    if (position != TableViewScrollPosition::None)
        scrollToRow(path, position, animated);
}

void TableView::deselectRow(const IndexPath &path, bool animated)
{
    m_selected.erase(path);
    if (TableViewCell *cell = cellForRow(path))
        cell->setSelected(false, animated);
}

void TableView::clearSelection()
{
    for (const IndexPath &p : indexPathsForSelectedRows())
        deselectRow(p, false);
}

std::optional<IndexPath> TableView::indexPathForSelectedRow() const
{
    if (m_selected.empty())
        return std::nullopt;
    return *m_selected.begin();
}

std::vector<IndexPath> TableView::indexPathsForSelectedRows() const
{
    return {m_selected.begin(), m_selected.end()};
}

void TableView::setEditing(bool editing, bool animated)
{
    if (editing == m_editing)
        return;
    m_editing = editing;
    clearSelection();
    for (const auto &[path, cell] : m_cells.shown()) {
        configure(cell, path);
        cell->setEditing(editing, animated);
    }
}

void TableView::handleTap(const QPointF &contentPoint)
{
    if (auto path = indexPathForRowAtPoint(contentPoint))
        tapRow(*path);
}

void TableView::tapRow(const IndexPath &path)
{
    if (!m_layout.contains(path) || !m_allowsSelection)
        return;
    const bool circle = showsCircle(path);
    if (m_editing && !circle && !m_allowsSelectionEditing)
        return;
    const bool multiple = m_editing ? (circle || m_allowsMultipleEditing) : m_allowsMultiple;
    QPointer<TableView> self(this);
    if (multiple && m_selected.contains(path)) {
        deselectRow(path, false);
        if (m_delegate)
            m_delegate->didDeselectRow(this, path);
        return;
    }
    if (!multiple) {
        for (const IndexPath &other : indexPathsForSelectedRows()) {
            if (other == path)
                continue;
            deselectRow(other, false);
            if (m_delegate)
                m_delegate->didDeselectRow(this, other);
            if (!self)
                return;
        }
    }
    m_selected.insert(path);
    if (TableViewCell *cell = cellForRow(path))
        cell->setSelected(true, false);
    if (m_delegate)
        m_delegate->didSelectRow(this, path);
}

} // namespace platform
