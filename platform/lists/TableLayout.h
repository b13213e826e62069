#pragma once

#include "platform/lists/IndexPath.h"

#include <QtGlobal>

#include <optional>
#include <vector>

namespace platform {

enum class TableViewStyle {
    Plain, // rows run edge to edge; sections take no room unless asked for
    Grouped, // sections stand apart on a grey page, with a gap above and below each
};

// Heights of one section as the list's delegate answered them (already resolved to points).
struct TableSectionHeights
{
    qreal header = 0;
    qreal footer = 0;
    std::vector<qreal> rows;
};

// The vertical geometry of a sectioned list: table header, then per section its header, rows
// and footer, then the table footer. Positions are content coordinates in points (y grows down).
class TableLayout
{
public:
    static constexpr qreal kDefaultRowHeight = 44;
    static constexpr qreal kGroupedSectionHeaderHeight = 18;
    static constexpr qreal kGroupedSectionFooterHeight = 18;

    // The height a section header or footer gets. `asked` is the delegate's answer (none when it
    // does not answer). A grouped list reads 0 as "no answer" and keeps its gap, which is why
    // screens ask for 0.1 point to make a gap all but disappear. Negative answers count as 0.
    static qreal resolveSectionSpacing(TableViewStyle style, std::optional<qreal> asked, qreal fallback);
    // The height of a row: the delegate's answer or the list's row height; never negative.
    static qreal resolveRowHeight(std::optional<qreal> asked, qreal fallback);

    void build(qreal tableHeaderHeight, std::vector<TableSectionHeights> sections, qreal tableFooterHeight);

    int numberOfSections() const { return int(sections_.size()); }
    int numberOfRows(int section) const;
    bool contains(const IndexPath &path) const;

    qreal contentHeight() const { return contentHeight_; }
    qreal tableHeaderHeight() const { return tableHeaderHeight_; }
    qreal tableFooterTop() const;
    qreal tableFooterHeight() const { return tableFooterHeight_; }

    qreal sectionTop(int section) const; // top of the section's header
    qreal sectionBottom(int section) const; // bottom of the section's footer
    qreal headerHeight(int section) const;
    qreal footerTop(int section) const;
    qreal footerHeight(int section) const;
    qreal rowTop(const IndexPath &path) const;
    qreal rowHeight(const IndexPath &path) const;

    // Rows that show, wholly or in part, between top and bottom, in order.
    std::vector<IndexPath> rowsBetween(qreal top, qreal bottom) const;
    // Sections whose extent (header to footer) meets the band between top and bottom.
    std::vector<int> sectionsBetween(qreal top, qreal bottom) const;
    // The row under a content position, if any.
    std::optional<IndexPath> rowAt(qreal y) const;

private:
    struct Section
    {
        qreal top = 0;
        qreal header = 0;
        qreal footer = 0;
        std::vector<qreal> rowEdges; // rowEdges[i] = top of row i relative to the first row; size rows + 1
    };
    int firstSectionReaching(qreal y) const;

    qreal tableHeaderHeight_ = 0;
    qreal tableFooterHeight_ = 0;
    qreal contentHeight_ = 0;
    std::vector<Section> sections_;
};

} // namespace platform
