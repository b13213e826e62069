#pragma once

#include "platform/foundation/WeakDelegate.h"
#include "platform/lists/CellPool.h"
#include "platform/lists/IndexPath.h"
#include "platform/lists/TableLayout.h"
#include "platform/lists/TableViewCell.h"

#include "platform/ui/EdgeInsets.h"
#include "platform/ui/ScrollView.h"

#include <QPointer>

#include <functional>
#include <optional>
#include <set>
#include <vector>

namespace platform {

class TableView;
class TapGestureRecognizer;

enum class TableViewCellEditingStyle {
    None = 0,
    Delete = 1,
    Insert = 2,
    // Delete and insert together: the row shows a selection circle while the list is editing
    // and taps select and deselect it.
    MultipleSelection = Delete | Insert,
};

enum class TableViewScrollPosition { None, Top, Middle, Bottom };
enum class TableViewCellSeparatorStyle { None, SingleLine };

// What the list shows. numberOfRows and cellForRow must be answered.
class TableViewDataSource
{
public:
    virtual ~TableViewDataSource() = default;
    virtual int numberOfSections(TableView *) { return 1; }
    virtual int numberOfRows(TableView *tableView, int section) = 0;
    // A cell for the row, as a rule from tableView->dequeueReusableCell(identifier) or new.
    virtual TableViewCell *cellForRow(TableView *tableView, const IndexPath &indexPath) = 0;
    virtual bool canEditRow(TableView *, const IndexPath &) { return true; }
};

// How the list looks and what it tells. A missing answer (nullopt) takes the list's own value.
class TableViewDelegate : public ScrollViewDelegate
{
public:
    virtual std::optional<qreal> heightForRow(TableView *, const IndexPath &) { return std::nullopt; }
    virtual std::optional<qreal> heightForHeader(TableView *, int /*section*/) { return std::nullopt; }
    virtual std::optional<qreal> heightForFooter(TableView *, int /*section*/) { return std::nullopt; }
    // Section header and footer views; the list takes them over. Asked on every reload.
    virtual QWidget *viewForHeader(TableView *, int /*section*/) { return nullptr; }
    virtual QWidget *viewForFooter(TableView *, int /*section*/) { return nullptr; }
    virtual void willDisplayCell(TableView *, TableViewCell *, const IndexPath &) {}
    // A tap selected or deselected a row (not sent for selectRow / deselectRow calls).
    virtual void didSelectRow(TableView *, const IndexPath &) {}
    virtual void didDeselectRow(TableView *, const IndexPath &) {}
    virtual TableViewCellEditingStyle editingStyleForRow(TableView *, const IndexPath &)
    {
        return TableViewCellEditingStyle::Delete;
    }
};

// A vertical list of rows in sections, plain or grouped. Only the rows in view have cells;
// a cell that scrolls out goes back to the reuse queue of its identifier and comes out again
// through dequeueReusableCell. The list owns its cells, header and footer views.
class TableView : public ScrollView
{
    Q_OBJECT
public:
    explicit TableView(TableViewStyle style = TableViewStyle::Plain, QWidget *parent = nullptr);
    TableView(const QRectF &frame, TableViewStyle style, QWidget *parent = nullptr);
    ~TableView() override;

    TableViewStyle style() const { return m_style; }

    TableViewDataSource *dataSource() const { return m_dataSource.get(); }
    void setDataSource(TableViewDataSource *dataSource);
    TableViewDelegate *delegate() const { return m_delegate.get(); }
    void setDelegate(TableViewDelegate *delegate);

    qreal rowHeight() const { return m_rowHeight; }
    void setRowHeight(qreal height);
    qreal sectionHeaderHeight() const { return m_sectionHeaderHeight; }
    void setSectionHeaderHeight(qreal height);
    qreal sectionFooterHeight() const { return m_sectionFooterHeight; }
    void setSectionFooterHeight(qreal height);

    // Views above the first section and below the last, as wide as the list and as high as
    // their own frames. Set a view again after changing its height. A replaced view is hidden
    // and stays with the list.
    QWidget *tableHeaderView() const { return m_tableHeader; }
    void setTableHeaderView(QWidget *view);
    QWidget *tableFooterView() const { return m_tableFooter; }
    void setTableFooterView(QWidget *view);

    TableViewCellSeparatorStyle separatorStyle() const { return m_separatorStyle; }
    void setSeparatorStyle(TableViewCellSeparatorStyle style);
    QColor separatorColor() const { return m_separatorColor; }
    void setSeparatorColor(const QColor &color);
    // Only left and right count.
    EdgeInsets separatorInset() const { return m_separatorInset; }
    void setSeparatorInset(const EdgeInsets &inset);
    EdgeInsets layoutMargins() const { return m_layoutMargins; }
    void setLayoutMargins(const EdgeInsets &margins) { m_layoutMargins = margins; }

    // Asks the data source and delegate again; the selection is cleared.
    void reloadData();

    // A cell that left the view, or none.
    TableViewCell *dequeueReusableCell(const QString &identifier);
    // Cells made by `factory` when the queue of `identifier` is empty.
    void registerCell(const QString &identifier, std::function<TableViewCell *()> factory);
    // A queued cell or a new one from the registered factory (none when nothing is registered).
    TableViewCell *dequeueReusableCell(const QString &identifier, const IndexPath &indexPath);

    int numberOfSections() const { return m_layout.numberOfSections(); }
    int numberOfRows(int section) const { return m_layout.numberOfRows(section); }
    QRectF rectForRow(const IndexPath &indexPath) const;
    std::optional<IndexPath> indexPathForRowAtPoint(const QPointF &contentPoint) const;
    std::optional<IndexPath> indexPathForCell(const TableViewCell *cell) const;
    // The cell shown for a row, none when the row is out of view.
    TableViewCell *cellForRow(const IndexPath &indexPath) const;
    std::vector<TableViewCell *> visibleCells() const;
    std::vector<IndexPath> indexPathsForVisibleRows() const;
    const TableLayout &layout() const { return m_layout; }

    bool allowsSelection() const { return m_allowsSelection; }
    void setAllowsSelection(bool allows) { m_allowsSelection = allows; }
    bool allowsMultipleSelection() const { return m_allowsMultiple; }
    void setAllowsMultipleSelection(bool allows) { m_allowsMultiple = allows; }
    bool allowsSelectionDuringEditing() const { return m_allowsSelectionEditing; }
    void setAllowsSelectionDuringEditing(bool allows) { m_allowsSelectionEditing = allows; }
    bool allowsMultipleSelectionDuringEditing() const { return m_allowsMultipleEditing; }
    void setAllowsMultipleSelectionDuringEditing(bool allows);

    // Selection by code; the delegate is not told.
    void selectRow(const IndexPath &indexPath, bool animated, TableViewScrollPosition position);
    void deselectRow(const IndexPath &indexPath, bool animated);
    std::optional<IndexPath> indexPathForSelectedRow() const;
    std::vector<IndexPath> indexPathsForSelectedRows() const;

    // Editing shows selection circles on rows whose editing style is MultipleSelection; turning
    // it on or off clears the selection.
    bool isEditing() const { return m_editing; }
    void setEditing(bool editing, bool animated = false);

    void scrollToRow(const IndexPath &indexPath, TableViewScrollPosition position, bool animated);

    // A row was tapped (what a touch on the row does; also for tests and keyboard control).
    void tapRow(const IndexPath &indexPath);

    // Cells made by the data source so far (not taken from the reuse queue).
    int createdCellCount() const { return m_cells.createdCount(); }

protected:
    void layoutSubviews() override;

private:
    void init();
    void relayout();
    void placeVisibleContent();
    void configure(TableViewCell *cell, const IndexPath &indexPath);
    void configureVisible();
    bool showsCircle(const IndexPath &indexPath) const;
    void handleTap(const QPointF &contentPoint);
    void clearSelection();
    void takeOver(QWidget *view);
    void replaceTableView(QPointer<QWidget> &slot, QWidget *view);
    // Section header and footer views go; the next layout asks the delegate again.
    void dropSectionViews();

    TableViewStyle m_style;
    platform::WeakDelegate<TableViewDataSource> m_dataSource;
    platform::WeakDelegate<TableViewDelegate> m_delegate;
    qreal m_rowHeight = TableLayout::kDefaultRowHeight;
    qreal m_sectionHeaderHeight = 0;
    qreal m_sectionFooterHeight = 0;
    QPointer<QWidget> m_tableHeader;
    QPointer<QWidget> m_tableFooter;
    std::vector<QPointer<QWidget>> m_sectionHeaders;
    std::vector<QPointer<QWidget>> m_sectionFooters;
    TableViewCellSeparatorStyle m_separatorStyle = TableViewCellSeparatorStyle::SingleLine;
    QColor m_separatorColor = QColor(200, 199, 204);
    EdgeInsets m_separatorInset {0, 15, 0, 0};
    EdgeInsets m_layoutMargins {0, 15, 0, 15};

    TableLayout m_layout;
    CellPool<TableViewCell> m_cells {this};
    std::set<IndexPath> m_selected;
    bool m_allowsSelection = true;
    bool m_allowsMultiple = false;
    bool m_allowsSelectionEditing = false;
    bool m_allowsMultipleEditing = false;
    bool m_editing = false;
    bool m_loaded = false;
    bool m_placing = false;
    TapGestureRecognizer *m_tap = nullptr;
};

} // namespace platform
