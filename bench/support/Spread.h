#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

// The figures a benchmark prints of its repetitions.
namespace benchwait {

struct Spread
{
    double min, median, max;
};

inline Spread spread(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return {values.front(), values[values.size() / 2], values.back()};
}

// The value below which `share` of the values lie (nearest rank).
inline double percentile(std::vector<double> values, double share)
{
    std::sort(values.begin(), values.end());
    const size_t rank = size_t(std::ceil(share * double(values.size())));
    return values[std::clamp<size_t>(rank, 1, values.size()) - 1];
}

} // namespace benchwait
