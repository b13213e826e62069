#include "platform/lists/TableLayout.h"

#include <algorithm>

namespace platform {

qreal TableLayout::resolveSectionSpacing(TableViewStyle style, std::optional<qreal> asked, qreal fallback)
{
    if (!asked)
        return std::max<qreal>(0, fallback);
    if (style == TableViewStyle::Grouped && *asked == 0)
        return std::max<qreal>(0, fallback);
    return std::max<qreal>(0, *asked);
}

qreal TableLayout::resolveRowHeight(std::optional<qreal> asked, qreal fallback)
{
    return std::max<qreal>(0, asked.value_or(fallback));
}

void TableLayout::build(qreal tableHeaderHeight, std::vector<TableSectionHeights> sections, qreal tableFooterHeight)
{
    tableHeaderHeight_ = std::max<qreal>(0, tableHeaderHeight);
    tableFooterHeight_ = std::max<qreal>(0, tableFooterHeight);
    sections_.clear();
    sections_.reserve(sections.size());
    qreal y = tableHeaderHeight_;
    for (auto &in : sections) {
        Section s;
        s.top = y;
        s.header = std::max<qreal>(0, in.header);
        s.footer = std::max<qreal>(0, in.footer);
        s.rowEdges.reserve(in.rows.size() + 1);
        qreal r = 0;
        s.rowEdges.push_back(0);
        for (qreal h : in.rows) {
            r += std::max<qreal>(0, h);
            s.rowEdges.push_back(r);
        }
        y += s.header + r + s.footer;
        sections_.push_back(std::move(s));
    }
    contentHeight_ = y + tableFooterHeight_;
}

int TableLayout::numberOfRows(int section) const
{
    if (section < 0 || section >= numberOfSections())
        return 0;
    return int(sections_[section].rowEdges.size()) - 1;
}

bool TableLayout::contains(const IndexPath &path) const
{
    return path.row >= 0 && path.row < numberOfRows(path.section);
}

qreal TableLayout::tableFooterTop() const
{
    return contentHeight_ - tableFooterHeight_;
}

qreal TableLayout::sectionTop(int section) const
{
    if (section < 0 || section >= numberOfSections())
        return tableFooterTop();
    return sections_[section].top;
}

qreal TableLayout::sectionBottom(int section) const
{
    if (section < 0 || section >= numberOfSections())
        return tableFooterTop();
    return footerTop(section) + sections_[section].footer;
}

qreal TableLayout::headerHeight(int section) const
{
    return section >= 0 && section < numberOfSections() ? sections_[section].header : 0;
}

qreal TableLayout::footerTop(int section) const
{
    if (section < 0 || section >= numberOfSections())
        return tableFooterTop();
    const Section &s = sections_[section];
    return s.top + s.header + s.rowEdges.back();
}

qreal TableLayout::footerHeight(int section) const
{
    return section >= 0 && section < numberOfSections() ? sections_[section].footer : 0;
}

qreal TableLayout::rowTop(const IndexPath &path) const
{
    if (!contains(path))
        return 0;
    const Section &s = sections_[path.section];
    return s.top + s.header + s.rowEdges[path.row];
}

qreal TableLayout::rowHeight(const IndexPath &path) const
{
    if (!contains(path))
        return 0;
    const Section &s = sections_[path.section];
    return s.rowEdges[path.row + 1] - s.rowEdges[path.row];
}

int TableLayout::firstSectionReaching(qreal y) const
{
    // First section whose bottom lies below y.
    auto it = std::partition_point(sections_.begin(), sections_.end(), [&](const Section &s) {
        return s.top + s.header + s.rowEdges.back() + s.footer <= y;
    });
    return int(it - sections_.begin());
}

std::vector<IndexPath> TableLayout::rowsBetween(qreal top, qreal bottom) const
{
    std::vector<IndexPath> out;
    if (bottom <= top)
        return out;
    for (int si = firstSectionReaching(top); si < numberOfSections(); ++si) {
        const Section &s = sections_[si];
        if (s.top >= bottom)
            break;
        const qreal rowsTop = s.top + s.header;
        const auto &e = s.rowEdges;
        // First row whose bottom edge is below top.
        auto first = std::upper_bound(e.begin() + 1, e.end(), top - rowsTop);
        for (auto it = first; it != e.end(); ++it) {
            const int row = int(it - e.begin()) - 1;
            if (rowsTop + e[row] >= bottom)
                break;
            if (e[row + 1] > e[row]) // rows of no height never show
                out.emplace_back(si, row);
        }
    }
    return out;
}

std::vector<int> TableLayout::sectionsBetween(qreal top, qreal bottom) const
{
    std::vector<int> out;
    for (int si = firstSectionReaching(top); si < numberOfSections(); ++si) {
        if (sections_[si].top >= bottom)
            break;
        out.push_back(si);
    }
    return out;
}

std::optional<IndexPath> TableLayout::rowAt(qreal y) const
{
    auto rows = rowsBetween(y, y + 1e-6);
    if (rows.empty())
        return std::nullopt;
    const IndexPath &p = rows.front();
    if (rowTop(p) > y)
        return std::nullopt;
    return p;
}

} // namespace platform
