#include "platform/lists/FlowLayout.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {
// Sizes such as (W - 25) / 3 are meant to fit exactly; floating-point rounding must not drop a column.
constexpr qreal kFitTolerance = 1e-6;
} // namespace

int FlowLayout::itemsPerLine(qreal width) const
{
    const qreal available = width - inset_.left - inset_.right;
    const qreal step = itemSize_.width() + std::max<qreal>(0, itemSpacing_);
    if (step <= 0)
        return 1;
    const int n = int(std::floor((available + std::max<qreal>(0, itemSpacing_) + kFitTolerance) / step));
    return std::max(1, n);
}

int FlowLayout::lines(int count) const
{
    return count <= 0 ? 0 : (count + columns_ - 1) / columns_;
}

void FlowLayout::prepare(qreal width, std::vector<int> itemCounts)
{
    width_ = width;
    columns_ = itemsPerLine(width);
    const qreal available = width - inset_.left - inset_.right;
    spacing_ = columns_ > 1 ? (available - columns_ * itemSize_.width()) / (columns_ - 1) : 0;

    sections_.clear();
    qreal y = 0;
    for (int count : itemCounts) {
        Section s;
        s.top = y;
        s.count = std::max(0, count);
        const int n = lines(s.count);
        s.height = inset_.top + inset_.bottom + n * itemSize_.height() + std::max(0, n - 1) * lineSpacing_;
        y += s.height;
        sections_.push_back(s);
    }
    contentHeight_ = y;
}

int FlowLayout::numberOfItems(int section) const
{
    return section >= 0 && section < numberOfSections() ? sections_[section].count : 0;
}

bool FlowLayout::contains(const IndexPath &path) const
{
    return path.item() >= 0 && path.item() < numberOfItems(path.section);
}

QRectF FlowLayout::frameForItem(const IndexPath &path) const
{
    if (!contains(path))
        return {};
    const Section &s = sections_[path.section];
    const int line = path.item() / columns_;
    const int column = path.item() % columns_;
    qreal x = inset_.left + column * (itemSize_.width() + spacing_);
    if (columns_ == 1) {
        const qreal available = width_ - inset_.left - inset_.right;
        x = inset_.left + std::max<qreal>(0, (available - itemSize_.width()) / 2);
    }
    const qreal y = s.top + inset_.top + line * (itemSize_.height() + lineSpacing_);
    return {QPointF(x, y), itemSize_};
}

std::vector<IndexPath> FlowLayout::itemsBetween(qreal top, qreal bottom) const
{
    std::vector<IndexPath> out;
    if (bottom <= top || itemSize_.height() <= 0)
        return out;
    const qreal pitch = itemSize_.height() + lineSpacing_;
    for (int si = 0; si < numberOfSections(); ++si) {
        const Section &s = sections_[si];
        if (s.top >= bottom)
            break;
        if (s.top + s.height <= top || s.count == 0)
            continue;
        const qreal first = s.top + inset_.top;
        int line = pitch > 0 ? std::max(0, int(std::floor((top - first) / pitch))) : 0;
        for (; line < lines(s.count); ++line) {
            const qreal y = first + line * pitch;
            if (y >= bottom)
                break;
            if (y + itemSize_.height() <= top)
                continue;
            for (int c = 0; c < columns_; ++c) {
                const int item = line * columns_ + c;
                if (item >= s.count)
                    break;
                out.emplace_back(si, item);
            }
        }
    }
    return out;
}

std::optional<IndexPath> FlowLayout::itemAt(QPointF point) const
{
    for (const IndexPath &p : itemsBetween(point.y(), point.y() + 1e-6)) {
        if (frameForItem(p).contains(point))
            return p;
    }
    return std::nullopt;
}

} // namespace platform
