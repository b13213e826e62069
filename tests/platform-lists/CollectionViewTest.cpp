/*
 * Checks the grid view's cell reuse while scrolling, tap selection, a non-scrolling grid used as a
 * table header, and appending items. Items is both the grid's data source and delegate: count sets
 * how many items it reports, and events records selects and deselects in order. GridFixture builds
 * each grid with a "tile" cell factory that bumps made on every call, so tests can compare made
 * with the grid's own created-cell count. Each test calls reloadData after showing the window.
 */
#include "platform/lists/CollectionView.h"
#include "platform/lists/TableView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Scheduler.h"
#include "platform/ui/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>

using namespace platform;

namespace {

struct Items : CollectionViewDataSource, CollectionViewDelegate
{
    int count = 0;
    std::vector<std::string> events;
    int numberOfItems(CollectionView *, int) override { return count; }
    CollectionViewCell *cellForItem(CollectionView *grid, const IndexPath &p) override
    {
        CollectionViewCell *cell = grid->dequeueReusableCell("tile", p);
        // The tag ties a cell to the item it was last configured for, e.g. item 4 gets 1004, so a
        // reused cell showing stale content fails the tag check.
        cell->setTag(1000 + p.item());
        return cell;
    }
    void didSelectItem(CollectionView *, const IndexPath &p) override
    {
        events.push_back("select " + std::to_string(p.item()));
    }
    void didDeselectItem(CollectionView *, const IndexPath &p) override
    {
        events.push_back("deselect " + std::to_string(p.item()));
    }
};

// Three tiles fit a line: (375 - 25) / 3 ≈ 116.67 wide, leaving 25 points for two 5-point insets
// and the gaps.
FlowLayout posterLayout(qreal width)
{
    FlowLayout layout;
    const qreal w = (width - 25) / 3;
    // The height goes through float, so it carries single-precision rounding; about 116.67 * 1.33
    // + 30 ≈ 185.17.
    layout.setItemSize({w, qreal(float(w * 1.33 + 30))});
    layout.setMinimumLineSpacing(10);
    layout.setMinimumInteritemSpacing(5);
    layout.setSectionInset({5, 5, 5, 5});
    return layout;
}

struct GridFixture : ::testing::Test
{
    VirtualClock clock;
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    Items items;
    // Counts calls of the registered factory, i.e. cells newly made rather than reused.
    int made = 0;

    // The window is a 375 by 667 phone-sized screen, matching the grid frames below.
    GridFixture() { window->resize(375, 667); }
    CollectionView *makeGrid(QWidget *parent, const QRectF &frame, const FlowLayout &layout)
    {
        auto *grid = new CollectionView(frame, layout, parent);
        grid->registerCell("tile", [this] {
            ++made;
            return new CollectionViewCell;
        });
        grid->setDataSource(&items);
        grid->setDelegate(&items);
        return grid;
    }
};

TEST_F(GridFixture, AScrolledGridReusesItsCells)
{
    items.count = 300;
    CollectionView *grid = makeGrid(window.get(), QRectF(0, 0, 375, 667), posterLayout(375));
    window->show();
    grid->reloadData();
    // Lines that can show at once: 667 / (185.17 + 10) ≈ 3.4, so 3, plus 2 for partly shown lines
    // at top and bottom; 5 lines of 3 bounds the first screen at 15 cells.
    const int lines = int(667 / (grid->collectionViewLayout().itemSize().height() + 10)) + 2;
    EXPECT_LE(made, lines * 3);
    const int firstScreen = made;
    // Scrolling in 73-point steps to the end may make at most three more cells, so all other cells
    // must come from reuse.
    for (qreal y = 0; y < grid->contentHeight() - 667; y += 73)
        grid->setContentOffset(QPointF(0, y));
    EXPECT_LE(made, firstScreen + 3);
    EXPECT_EQ(grid->createdCellCount(), made);
    for (const IndexPath &p : grid->indexPathsForVisibleItems()) {
        CollectionViewCell *cell = grid->cellForItem(p);
        EXPECT_EQ(cell->tag(), 1000 + p.item());
        EXPECT_EQ(cell->frame(), grid->frameForItem(p));
    }
}

TEST_F(GridFixture, TapsSelectItems)
{
    items.count = 7;
    CollectionView *grid = makeGrid(window.get(), QRectF(0, 0, 375, 667), posterLayout(375));
    window->show();
    grid->reloadData();
    platform::testing::tap(grid, grid->frameForItem({0, 4}).center());
    platform::testing::tap(grid, grid->frameForItem({0, 6}).center());
    // Two points up and left of item 6 lies in the gap between items, so the tap hits nothing and
    // adds no event.
    platform::testing::tap(grid, grid->frameForItem({0, 6}).topLeft() - QPointF(2, 2)); // the gap
    EXPECT_EQ(items.events, (std::vector<std::string> {"select 4", "deselect 4", "select 6"}));
    EXPECT_TRUE(grid->cellForItem({0, 6})->isSelected());
    EXPECT_EQ(grid->indexPathsForSelectedItems(), (std::vector<IndexPath> {{0, 6}}));
    // A reload drops the selection.
    grid->reloadData();
    EXPECT_TRUE(grid->indexPathsForSelectedItems().empty());
}

// The categories tab: a channel grid as the list's header, scrolling off, sized from its count.
struct EmptyList : TableViewDataSource
{
    int numberOfRows(TableView *, int) override { return 30; }
    TableViewCell *cellForRow(TableView *t, const IndexPath &) override
    {
        TableViewCell *c = t->dequeueReusableCell("cell");
        // When no cell is free to reuse, a new one is made under the same identifier.
        return c ? c : new TableViewCell(TableViewCellStyle::Default, "cell");
    }
};

TEST_F(GridFixture, AGridInsideAListShowsAllItemsAndLeavesDragsToTheList)
{
    items.count = 10;
    EmptyList rows;
    auto *table = new TableView(QRectF(0, 0, 375, 667), TableViewStyle::Plain, window.get());
    table->setDataSource(&rows);

    FlowLayout channels;
    // Three tiles plus two 1-point insets and two 1-point gaps fill 375 exactly.
    const qreal s = (375 - 4) / 3.0;
    channels.setItemSize({s, s});
    channels.setMinimumLineSpacing(1);
    channels.setMinimumInteritemSpacing(1);
    channels.setSectionInset({1, 1, 1, 1});
    auto *header = new View(QRectF(0, 0, 375, 10));
    CollectionView *grid = makeGrid(header, QRectF(0, 0, 375, 10), channels);
    grid->setScrollEnabled(false);
    // Ten items make four lines of three, the last with one: 4s plus three line gaps plus two
    // insets gives 4s + 5.
    const qreal h = grid->sizeThatFits({375, 0}).height();
    EXPECT_NEAR(h, 4 * s + 5, 1e-6) << "four lines of three, the last with one";
    grid->setFrame(QRectF(0, 0, 375, h));
    header->setFrame(QRectF(0, 0, 375, h));
    table->setTableHeaderView(header);
    window->show();
    table->reloadData();

    EXPECT_EQ(grid->visibleCells().size(), 10u) << "a grid that does not scroll shows every item";
    EXPECT_DOUBLE_EQ(grid->contentHeight(), h);
    EXPECT_DOUBLE_EQ(table->rectForRow({0, 0}).top(), h);

    // Scrolling is off on the grid, so a 300-point upward drag must move the table while the
    // grid's offset stays at zero.
    platform::testing::pan(grid, {180, 400}, {180, 100}, 300);
    clock.advance(1000);
    EXPECT_GT(table->contentOffset().y(), 200) << "the whole page scrolls as one list";
    EXPECT_EQ(grid->contentOffset(), QPointF(0, 0));

    // A tap on a channel still reaches the grid.
    table->setContentOffset(QPointF(0, 0));
    platform::testing::tap(grid, grid->frameForItem({0, 9}).center());
    EXPECT_EQ(items.events, (std::vector<std::string> {"select 9"}));
}

} // namespace

TEST_F(GridFixture, AppendingItemsKeepsTheShownCellsAndAsksOnlyForNewOnesInView)
{
    items.count = 3;
    CollectionView *grid = makeGrid(window.get(), QRectF(0, 0, 375, 667), posterLayout(375));
    window->show();
    grid->reloadData();
    // These cell objects must survive an insert at the end unchanged.
    const std::vector<CollectionViewCell *> before = grid->visibleCells();
    ASSERT_EQ(before.size(), 3u);

    items.count = 33;
    std::vector<IndexPath> added;
    // forItem takes the item first, then the section.
    for (int i = 3; i < 33; ++i)
        added.push_back(IndexPath::forItem(i, 0));
    grid->insertItems(added);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(grid->cellForItem(IndexPath::forItem(i, 0)), before[size_t(i)]);
    EXPECT_GT(grid->visibleCells().size(), 3u);
    EXPECT_EQ(grid->numberOfItems(0), 33);
    EXPECT_GT(grid->contentHeight(), 667);

    // Items that are not at the end make it a reload.
    items.count = 34;
    grid->insertItems({IndexPath::forItem(0, 0)});
    EXPECT_EQ(grid->numberOfItems(0), 34);
}
