#include "platform/lists/FlowLayout.h"
#include "platform/lists/TableLayout.h"

#include <gtest/gtest.h>

#include <cmath>

using platform::FlowLayout;
using platform::IndexPath;
using platform::TableLayout;
using platform::TableViewStyle;

namespace {

struct FlowCase
{
    const char *name;
    qreal width;
    QSizeF item;
    qreal lineSpacing;
    qreal itemSpacing;
    platform::EdgeInsets inset; // top, left, bottom, right
    std::vector<int> counts;
    int columns;
    qreal spacing; // the item spacing actually used
    qreal contentHeight;
    IndexPath probe; // an item whose frame is checked
    QPointF probeOrigin;
};

void PrintTo(const FlowCase &c, std::ostream *os)
{
    *os << c.name;
}

class FlowGeometry : public ::testing::TestWithParam<FlowCase>
{};

TEST_P(FlowGeometry, LinesSpacingAndHeight)
{
    const FlowCase &c = GetParam();
    FlowLayout layout;
    layout.setItemSize(c.item);
    layout.setMinimumLineSpacing(c.lineSpacing);
    layout.setMinimumInteritemSpacing(c.itemSpacing);
    layout.setSectionInset(c.inset);
    layout.prepare(c.width, c.counts);

    EXPECT_EQ(layout.itemsPerLine(), c.columns);
    EXPECT_NEAR(layout.interitemSpacing(), c.spacing, 1e-6);
    EXPECT_NEAR(layout.contentHeight(), c.contentHeight, 1e-6);
    const QRectF f = layout.frameForItem(c.probe);
    if (layout.contains(c.probe)) {
        EXPECT_NEAR(f.x(), c.probeOrigin.x(), 1e-6);
        EXPECT_NEAR(f.y(), c.probeOrigin.y(), 1e-6);
        EXPECT_EQ(f.size(), c.item);
    } else {
        EXPECT_TRUE(f.isNull()); // asking for an item that is not there gives no frame
    }

    // Every item lies inside the insets and no two items of a line overlap.
    for (int s = 0; s < layout.numberOfSections(); ++s) {
        for (int i = 0; i < layout.numberOfItems(s); ++i) {
            const QRectF r = layout.frameForItem({s, i});
            if (c.item.width() <= c.width - c.inset.left - c.inset.right) {
                EXPECT_GE(r.left(), c.inset.left - 1e-6) << s << "," << i;
                EXPECT_LE(r.right(), c.width - c.inset.right + 1e-6) << s << "," << i;
            }
            if (i + 1 < layout.numberOfItems(s) && (i + 1) % layout.itemsPerLine() != 0) {
                const QRectF next = layout.frameForItem({s, i + 1});
                EXPECT_GE(next.left() - r.right(), c.itemSpacing - 1e-6);
            }
        }
    }
}

const qreal W = 375;
const qreal tile = (W - 25) / 3; // poster tile width
const qreal tileH = qreal(float(tile * 1.33 + 30)); // its height, in single precision
const qreal channel = (W - 4) / 3; // channel grid: meant to fit exactly

INSTANTIATE_TEST_SUITE_P(
    Cases, FlowGeometry,
    ::testing::Values(
        // Three posters a line: 365 points of room, 350 of tiles, the other 15 shared by two gaps.
        FlowCase {"posters",
                  W,
                  {tile, tileH},
                  10,
                  5,
                  {5, 5, 5, 5},
                  {7},
                  3,
                  7.5,
                  5 + 3 * tileH + 2 * 10 + 5,
                  {0, 6},
                  {5, 5 + 2 * (tileH + 10)}},
        FlowCase {"posters_one_line",
                  W,
                  {tile, tileH},
                  5,
                  1,
                  {5, 5, 5, 5},
                  {3},
                  3,
                  7.5,
                  10 + tileH,
                  {0, 2},
                  {5 + 2 * (tile + 7.5), 5}},
        // Three channels fill the width exactly; rounding must not lose the third column.
        FlowCase {"channels_exact_fit",
                  W,
                  {channel, channel},
                  1,
                  1,
                  {1, 1, 1, 1},
                  {10},
                  3,
                  1,
                  2 + 4 * channel + 3,
                  {0, 9},
                  {1, 1 + 3 * (channel + 1)}},
        FlowCase {"two_word_columns",
                  W,
                  {(W - 3) / 2, 40},
                  1,
                  1,
                  {1, 1, 1, 1},
                  {5},
                  2,
                  1,
                  2 + 3 * 40 + 2,
                  {0, 3},
                  {1 + (W - 3) / 2 + 1, 1 + 41}},
        // One item per line shows centred; an item wider than the line starts at the inset.
        FlowCase {"one_column_centred", W, {200, 30}, 10, 10, {0, 0, 0, 0}, {2}, 1, 0, 70, {0, 1}, {87.5, 40}},
        FlowCase {"too_wide", W, {400, 30}, 10, 10, {0, 5, 0, 5}, {1}, 1, 0, 30, {0, 0}, {5, 0}},
        // Empty sections still take their insets; later sections follow earlier ones.
        FlowCase {"sections",
                  340,
                  {100, 50},
                  10,
                  10,
                  {10, 10, 10, 10},
                  {2, 0, 4},
                  3,
                  10,
                  70 + 20 + 130,
                  {2, 3},
                  {10, 90 + 10 + 60}},
        FlowCase {"empty", W, {100, 50}, 10, 10, {5, 5, 5, 5}, {0}, 3, (365 - 300) / 2.0, 10, {0, 0}, {0, 0}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(FlowGeometry, ItemsBetweenAndHitTesting)
{
    FlowLayout layout;
    layout.setItemSize({100, 50});
    layout.setMinimumLineSpacing(10);
    layout.setMinimumInteritemSpacing(10);
    layout.setSectionInset({10, 10, 10, 10});
    layout.prepare(340, {30});
    // Lines start at 10, 70, 130, ... A band from 65 to 135 meets lines 1 and 2 only.
    const auto items = layout.itemsBetween(65, 135);
    ASSERT_EQ(items.size(), 6u);
    EXPECT_EQ(items.front(), IndexPath(0, 3));
    EXPECT_EQ(items.back(), IndexPath(0, 8));
    EXPECT_EQ(layout.itemAt({15, 75}), IndexPath(0, 3));
    EXPECT_EQ(layout.itemAt({115, 75}), std::nullopt); // the gap between two items
    EXPECT_EQ(layout.itemAt({15, 65}), std::nullopt); // the gap between two lines
    EXPECT_TRUE(layout.itemsBetween(layout.contentHeight(), layout.contentHeight() + 100).empty());
}

TEST(TableGeometry, SectionSpacingByStyle)
{
    struct Case
    {
        TableViewStyle style;
        std::optional<qreal> asked;
        qreal expected;
    } cases[] = {
        {TableViewStyle::Plain, std::nullopt, 0},
        {TableViewStyle::Plain, 0, 0},
        {TableViewStyle::Plain, 10, 10},
        {TableViewStyle::Plain, -3, 0},
        {TableViewStyle::Grouped, std::nullopt, 18},
        {TableViewStyle::Grouped, 0, 18},
        {TableViewStyle::Grouped, 0.1, 0.1},
        {TableViewStyle::Grouped, 10, 10},
    };
    for (const Case &c : cases) {
        const qreal fallback = c.style == TableViewStyle::Grouped ? TableLayout::kGroupedSectionHeaderHeight : 0;
        EXPECT_DOUBLE_EQ(TableLayout::resolveSectionSpacing(c.style, c.asked, fallback), c.expected)
            << int(c.style) << " " << c.asked.value_or(-99);
    }
    EXPECT_EQ(TableLayout::resolveRowHeight(std::nullopt, 44), 44);
    EXPECT_EQ(TableLayout::resolveRowHeight(106, 44), 106);
}

TEST(TableGeometry, SectionsHeadersFootersAndRows)
{
    TableLayout t;
    // A 100-point table header, two sections and a 65-point table footer.
    t.build(100, {{0, 0, {44, 44, 44}}, {10, 5, {106, 0, 50}}}, 65);

    struct Pos
    {
        IndexPath row;
        qreal top, height;
    } rows[] = {{{0, 0}, 100, 44}, {{0, 2}, 188, 44}, {{1, 0}, 242, 106}, {{1, 1}, 348, 0}, {{1, 2}, 348, 50}};
    for (const Pos &p : rows) {
        EXPECT_DOUBLE_EQ(t.rowTop(p.row), p.top) << p.row.section << "," << p.row.row;
        EXPECT_DOUBLE_EQ(t.rowHeight(p.row), p.height);
    }
    EXPECT_DOUBLE_EQ(t.sectionTop(1), 232);
    EXPECT_DOUBLE_EQ(t.footerTop(1), 398);
    EXPECT_DOUBLE_EQ(t.sectionBottom(1), 403);
    EXPECT_DOUBLE_EQ(t.tableFooterTop(), 403);
    EXPECT_DOUBLE_EQ(t.contentHeight(), 468);

    // Rows met by a band, in order; a row of no height never shows.
    const std::vector<IndexPath> band = t.rowsBetween(150, 400);
    EXPECT_EQ(band, (std::vector<IndexPath> {{0, 1}, {0, 2}, {1, 0}, {1, 2}}));
    EXPECT_EQ(t.sectionsBetween(0, 233), (std::vector<int> {0, 1}));

    struct Hit
    {
        qreal y;
        std::optional<IndexPath> row;
    } hits[] = {{50, std::nullopt},     {120, IndexPath(0, 0)}, {236, std::nullopt},
                {348, IndexPath(1, 2)}, {400, std::nullopt},    {467, std::nullopt}};
    for (const Hit &h : hits)
        EXPECT_EQ(t.rowAt(h.y), h.row) << h.y;

    EXPECT_FALSE(t.contains({2, 0}));
    EXPECT_FALSE(t.contains({0, 3}));
}

TEST(TableGeometry, EmptyAndLargeLists)
{
    TableLayout empty;
    empty.build(30, {}, 40);
    EXPECT_DOUBLE_EQ(empty.contentHeight(), 70);
    EXPECT_TRUE(empty.rowsBetween(0, 1000).empty());

    // A long list answers a band without walking every row before it.
    TableLayout big;
    big.build(0, {{0, 0, std::vector<qreal>(100000, 60)}}, 0);
    const auto rows = big.rowsBetween(60 * 50000 + 1, 60 * 50000 + 667);
    ASSERT_EQ(rows.size(), 12u);
    EXPECT_EQ(rows.front(), IndexPath(0, 50000));
}

} // namespace
