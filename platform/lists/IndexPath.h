#pragma once

#ifndef Q_MOC_RUN // moc cannot read the standard library's concepts
#include <compare>
#include <cstddef>
#include <functional>
#endif

namespace platform {

// A position in a sectioned list or grid: a section and a row (a grid calls the row its item).
struct IndexPath
{
    int section = 0;
    int row = 0;

    constexpr IndexPath() = default;
    constexpr IndexPath(int section_, int row_)
        : section(section_)
        , row(row_)
    {}

    static constexpr IndexPath forRow(int row, int section) { return {section, row}; }
    static constexpr IndexPath forItem(int item, int section) { return {section, item}; }

    constexpr int item() const { return row; }

    friend constexpr auto operator<=>(const IndexPath &, const IndexPath &) = default;
};

} // namespace platform

template <> struct std::hash<platform::IndexPath>
{
    std::size_t operator()(const platform::IndexPath &p) const noexcept
    {
        return (static_cast<std::size_t>(static_cast<unsigned>(p.section)) << 32) ^ static_cast<unsigned>(p.row);
    }
};
